/*
 * Creates or truncates an output file on Windows and streams to it through a HandleBuffer, which
 * is kept with the Handle in a heap Held so that a move can hand both on. The run's output is
 * checked against the report before and after it is created, so that neither one overwrites the
 * other.
 */
#include "platform/output_file.h"

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/fatal.h"
#include "platform/open_file.h"
#include "platform/same_file.h"
#include "platform/windows/handle.h"

namespace segdur {

namespace {

// Creates or truncates `path` for writing, shared with everybody; ends the
// run when it cannot.
Handle create_or_die(const char* path) {
  const std::wstring wide = to_wide(path);
  Handle file(wide.empty() ? INVALID_HANDLE_VALUE
                           : ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
  // errno is set to ENOMEM only when Windows reports that memory ran out, and is cleared
  // otherwise, before fail_open is reached.
  errno = ::GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? ENOMEM : 0;
  if (!file.is_open()) fail_open(path, true);
  return file;
}

}  // namespace

struct OutputFile::Held {
  Handle file;
  HandleBuffer buffer;
};

OutputFile::OutputFile() : std::ostream(nullptr), held_(std::make_unique<Held>()) {
  rdbuf(&held_->buffer);
}

// The moved-from stream gets a fresh Held, and each stream's buffer pointer is set to its own
// Held, because std::ostream's move constructor does not take the buffer.
OutputFile::OutputFile(OutputFile&& other)
    : std::ostream(std::move(other)), held_(std::exchange(other.held_, std::make_unique<Held>())) {
  set_rdbuf(&held_->buffer);
  other.set_rdbuf(&other.held_->buffer);
}

OutputFile::~OutputFile() {
  flush();
  held_->buffer.attach(INVALID_HANDLE_VALUE);
}

bool OutputFile::is_open() const { return held_->file.is_open(); }

void OutputFile::open_or_die(const char* path) {
  if (path == nullptr || is_open()) fatal_open_write(path);
  held_->file = create_or_die(path);
  held_->buffer.attach(held_->file.get());
  clear();
}

void OutputFile::open_run_output_or_die(const char* path, const char* report) {
  if (path == nullptr || is_open()) fatal_open_write(path);
  const FileIdentity existing_report(report);
  // Both identities are read before the create truncates anything, so an existing file that is the
  // report ends the run untouched.
  const FileIdentity existing(path);
  if (existing.is_same_file(existing_report)) fatal_output_is_report(path);
  held_->file = create_or_die(path);
  unsigned long long volume = 0;
  unsigned long long index = 0;
  // A report-to-be that the new file answers to (the same name spelt
  // otherwise): the new file goes again.
  if (!existing.names_a_file() && !existing_report.names_a_file() && identify(held_->file.get(), volume, index) &&
      FileIdentity(report).is_same_file(FileIdentity("", path, true, volume, index))) {
    held_->file.reset();
    ::DeleteFileW(to_wide(path).c_str());
    fatal_output_is_report(path);
  }
  held_->buffer.attach(held_->file.get());
  clear();
}

}  // namespace segdur
