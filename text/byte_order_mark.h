#pragma once
// The mark a text file saved on Windows may open with.

#include <istream>

namespace segdur {

// Looks at the start of `stream`, just opened on `path`, before anything of
// it is read:
// - a UTF-8 byte-order mark (EF BB BF) is skipped, so that the stream reads
//   as if the file began after it (a file of the mark alone then reads as
//   empty);
// - a UTF-16 mark (FF FE or FE FF as the first two bytes) ends the run with
//   "Could not read file <path>: it is UTF-16 text\n" on standard error
//   (status 1);
// - any other start, a shorter mark's beginning (EF BB followed by something
//   else, a file of "EF BB") and an empty stream included, is left as it
//   was: the stream then reads exactly as if this had not been called.
// Only the bytes the stream holds after its first read are looked at (all
// of a regular file's first bytes; what a pipe's first write delivered), and
// nothing is taken that is not skipped, so no seek or putback that a pipe
// could refuse is needed; a mark that a pipe delivers split over its first
// writes is therefore left in the stream. A failing first read ends the run
// with "Could not read file <path>\n" (status 1).
void skip_byte_order_mark(std::istream& stream, const char* path);

}  // namespace segdur
