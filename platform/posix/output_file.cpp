/*
 * OutputFile is an output stream whose buffer writes through a descriptor, both kept in a
 * heap-held `Held` that a move hands over whole. A file must be opened, by a plain truncating open
 * or by the run-output open, before writes reach anything. The run-output open resolves the path
 * and the report's path first and ends the run when both are one file. It also checks, after
 * creating the file, that the file did not become the report under another spelling. The
 * destructor flushes what is buffered.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fatal.h"
#include "platform/open_file.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/link_walk.h"
#include "platform/same_file.h"

namespace segdur {

struct OutputFile::Held {
  Descriptor file;
  DescriptorBuffer buffer;
};

OutputFile::OutputFile() : std::ostream(nullptr), held_(std::make_unique<Held>()) {
  rdbuf(&held_->buffer);
}

OutputFile::OutputFile(OutputFile&& other)
    : std::ostream(std::move(other)), held_(std::exchange(other.held_, std::make_unique<Held>())) {
  // Moving a `std::ostream` leaves this stream with no buffer and `other` with its old one, so
  // each is pointed at the buffer of the `Held` it now owns.
  set_rdbuf(&held_->buffer);
  other.set_rdbuf(&other.held_->buffer);
}

OutputFile::~OutputFile() {
  flush();
  // Detached after the flush, so the buffer refers to no descriptor once `Held` goes.
  held_->buffer.attach(-1);
}

bool OutputFile::is_open() const { return held_->file.is_open(); }

void OutputFile::open_or_die(const char* path) {
  if (path == nullptr || is_open()) fatal_open_write(path);
  errno = 0;
  held_->file.reset(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, kNewFileMode));
  if (!is_open()) fail_open(path, true);
  held_->buffer.attach(held_->file.get());
  // Clears any failure flags left by writes made before a file was open.
  clear();
}

void OutputFile::open_run_output_or_die(const char* path, const char* report) {
  if (path == nullptr || is_open()) fatal_open_write(path);
  const Destination found = find_destination_or_die(path);
  const Destination report_found = find_destination_or_die(report);
  // Both are resolved before anything is created or truncated, so writing onto the report ends the
  // run untouched.
  if (identity_of(found).is_same_file(identity_of(report_found))) fatal_output_is_report(path);
  held_->file.reset(open_destination(found, O_WRONLY | O_CREAT | O_TRUNC, kNewFileMode));
  if (!is_open()) fail_open(path, true);
  // Only a name that nothing or a dangling link held is new; only then can a different spelling of
  // the report now lead to it.
  const bool created = found.kind == DestinationKind::kNothing || found.kind == DestinationKind::kDanglingLink;
  if (created && report_found.kind != DestinationKind::kRegularFile && report_found.kind != DestinationKind::kOther) {
    // A report-to-be that the new file answers to (another spelling on a
    // volume that folds case).
    FileIdentity::forget_listings();
    struct stat made {};
    const Destination now = find_destination(report);
    if (now.kind == DestinationKind::kRegularFile && ::fstat(held_->file.get(), &made) == 0 &&
        identity_of(now).is_same_file(FileIdentity(found.folder_path, found.name, true, made.st_dev,
                                                   made.st_ino))) {
      // Closed before the new file is unlinked, so that no report-named file is left behind.
      held_->file.reset();
      (void)::unlinkat(found.folder.get(), found.name.c_str(), 0);
      fatal_output_is_report(path);
    }
  }
  held_->buffer.attach(held_->file.get());
  clear();
}

}  // namespace segdur
