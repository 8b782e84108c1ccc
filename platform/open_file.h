#pragma once
// Opening a file, or ending the run when it cannot be opened; closing a file
// that was written, or ending the run when a write to it failed; the
// process set up for a run.
//
// Every error ends the run (status 1) through fatal.h with a message that
// names the file: "Could not open file <path> to read", "... to write",
// "Could not read file <path>", "Could not write file <path>", or "Out of
// memory" when an open failed for want of memory.

#include <filesystem>
#include <fstream>
#include <ios>
#include <istream>
#include <ostream>

namespace segdur {

// The file `path` names, a name in UTF-8, as the system's calls take it:
// the same bytes on POSIX systems, UTF-16 on Windows (where a name that is
// no valid UTF-8 is read in the ANSI code page). `path` is not null.
std::filesystem::path native_path(const char* path);

// Opens `stream` on `path` for reading with `mode`, as bytes: a file saved
// on Windows reads as it does elsewhere (CR LF as two bytes, Ctrl-Z as a
// byte). A null path, a stream
// that is already open, a directory (which opens as a stream but reads as
// nothing) or a failed open print "Could not open file <path> to read\n" on
// standard error and end the run (status 1); an open that failed for want of
// memory prints "Out of memory\n" instead.
void open_input_or_die(std::ifstream& stream, const char* path,
                       std::ios::openmode mode = std::ios::in);

// Ends the run when a read from `stream`, opened on `path`, failed with an
// I/O error (the stream's badbit): prints "Could not read file <path>\n" on
// standard error (status 1). The end of the file and a field that does not
// parse are no errors here; they end the data as each reader defines.
void check_read_or_die(const std::istream& stream, const char* path);

// Opens `stream` on `path` for writing with `mode` (created or truncated by
// default). A null path, a stream that is already open or a failed open
// print "Could not open file <path> to write\n" on standard error and end
// the run (status 1); an open that failed for want of memory prints "Out of
// memory\n" instead.
void open_output_or_die(std::ofstream& stream, const char* path,
                        std::ios::openmode mode = std::ios::out | std::ios::trunc);

// Closes `stream`, opened on `path` by open_output_or_die, after its last
// line. When a write to it or the close failed (a full disk, a size limit,
// /dev/full), prints "Could not write file <path>\n" on standard error and
// ends the run (status 1); before that the incomplete file is removed when
// `path` itself names a regular file. A device, a FIFO, a symlink and the
// file a symlink points to are never removed.
void close_output_or_die(std::ofstream& stream, const char* path);

// The same check for a stream that stays open: flushes `stream` and, when a
// write to it failed, handles it as close_output_or_die does.
void flush_output_or_die(std::ostream& stream, const char* path);

// Ends the run after an open of `path` failed, as errno tells: "Out of
// memory\n" when memory ran out, else the open message for reading or
// writing (status 1).
[[noreturn]] void fail_open(const char* path, bool for_writing);

// What a run does before anything else: each of standard input, output and
// error that is closed is taken by the null device (standard input for
// writing only, the others for reading only), so that no file of the run
// gets its number and a write to a closed standard stream still fails; a
// reader of standard output that quits and a file-size limit fail the
// writes they hit, reported like a full disk, instead of ending the
// process; an allocation that fails ends the run with "Out of memory"
// (status 1, a pending temporary removed) instead of aborting it. A null
// device that cannot be opened ends the run (status 1).
void prepare_process();

// The program's arguments as UTF-8: on Windows taken from the wide command
// line (the narrow ones come in the ANSI code page, with look-alikes for
// what it lacks), elsewhere `argv` itself. Call once, at the start.
char** program_arguments(int argc, char** argv);

// Flushes standard output; when anything written to it was lost, prints
// "Could not write to standard output\n" on standard error and ends the run
// (status 1).
void flush_standard_output_or_die();

}  // namespace segdur
