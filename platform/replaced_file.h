#pragma once
// A file written whole before it takes the place of the file a path names.
//
//   ReplacedFile report("performance_triphone.txt");
//   report.stream() << ...;
//   report.commit_or_die();
//
// Errors end the run (status 1): "Could not open file <path> to write" (or
// "Out of memory") when it cannot be made, "Could not write file <path>"
// when a write, flush, close or the final rename fails, and "Could not write
// file <path>: the complete report is in <temporary>" when the copy into a
// file that cannot be renamed onto fails.

#include <memory>
#include <ostream>

namespace segdur {

// A file written whole before it takes the place of `path`, so that `path`
// holds either what it held before or the complete new contents, also when
// two runs write it at once or a run ends half way.
//
// When `path` names a regular file or nothing (its symlinks followed link by
// link, the links staying), the stream writes a new temporary file in the
// folder of the file it replaces, and commit_or_die() puts it in that
// file's place; the folder must be writable. The temporary is named after
// that file with "." and six random characters, the name shortened where it
// would exceed the system's longest name. A new file gets what a plain
// create in its folder gives. The temporary of a file that existed is
// readable by the process alone while it is written, and then gets that
// file's permissions, never readable or writable more widely than before.
// A temporary not yet in place is removed when the run ends or is
// interrupted.
//
// A file that cannot be renamed onto (a file mounted over its name) gets the
// complete temporary copied into it in place, with the interruptions held
// from the truncation until the copy is on disk; when that copy fails the
// temporary stays beside the file, as the only complete copy, and is named
// in the message.
//
// Only a path that ends in nothing after a symlink or in no regular file (a
// device such as /dev/full, a FIFO, a directory) is opened in place at
// once, never through a symlink that took the last name's place since. Links
// that cannot be followed end the run with the open message before anything
// is created or truncated.
//
// One ReplacedFile at a time may hold a temporary: a second one while the
// first holds its temporary ends the run with the open message.
class ReplacedFile {
 public:
  // Opens the stream, or ends the run with the open message.
  explicit ReplacedFile(const char* path);
  // Removes a temporary that was not committed.
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // The stream to write the new contents to.
  std::ostream& stream();

  // Flushes the stream and the file to disk, gives it the kept permissions,
  // closes it and puts it in place of the file it replaces. A failure
  // removes the temporary, prints "Could not write file <path>\n" with
  // `path` as it was given and ends the run (status 1); the previous file
  // then stays as it was. A failed copy into a file mounted over its name
  // keeps the temporary and names it (status 1).
  void commit_or_die();

 private:
  class Writer;
  std::unique_ptr<Writer> writer_;
};

}  // namespace segdur
