#pragma once
// A file the run writes, held open from its create to the end of the run.
//
//   OutputFile out;
//   out.open_run_output_or_die("fine.txt", "performance_triphone.txt");
//   out << ...;  flush_output_or_die(out, "fine.txt");
//
// Errors end the run (status 1) with "Could not open file <path> to write"
// ("Out of memory" when that was the cause), or "... to write: it is the
// report of the run".

#include <memory>
#include <ostream>

namespace segdur {

class OutputFile : public std::ostream {
 public:
  OutputFile();
  ~OutputFile() override;
  // Takes what `other` holds, its state included; `other` then holds none.
  OutputFile(OutputFile&& other);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates `path`, through its symlinks, as a plain open for
  // writing does. A null path, a file already open here or a failed open
  // end the run.
  void open_or_die(const char* path);

  // The second argument of a run, created once: its symlinks are followed
  // link by link as the report's are, and the file is created (or
  // truncated) in the folder the links led to, never through a symlink
  // that took the last name's place since; the stream writes through that
  // one open. Before anything is created, the run ends when the links of
  // `path` or of `report` cannot be followed (the open message naming
  // that one) or when `path` stands for the report (see FileIdentity),
  // whether or not the report exists yet; when it did not, the report's
  // name finding the file just created tells the same, and the file is
  // removed before the run ends.
  void open_run_output_or_die(const char* path, const char* report);

  // True while a file is held.
  bool is_open() const;

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace segdur
