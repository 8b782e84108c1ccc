#include "platform/replaced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/fatal.h"
#include "platform/open_file.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/extras.h"
#include "platform/posix/kept_permissions.h"
#include "platform/posix/link_walk.h"
#include "platform/posix/pending_temporary.h"
#include "platform/temporary_name.h"

namespace segdur {

namespace {

// The mode the temporary of a file that existed is created with: readable
// by the process alone. That of a new one is what a plain create gives.
constexpr mode_t kPrivateMode = 0600;

// A temporary's suffix from the system's random bytes, else from the clock
// and the process number.
std::string random_suffix() {
  unsigned long long entropy = 0;
  if (!extras::random_bytes(reinterpret_cast<unsigned char*>(&entropy), sizeof entropy)) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    entropy = static_cast<unsigned long long>(now.tv_nsec) ^
              (static_cast<unsigned long long>(now.tv_sec) << 30) ^
              (static_cast<unsigned long long>(::getpid()) << 12);
  }
  return temporary_suffix(entropy);
}

}  // namespace

// What a ReplacedFile writes through: the file replaced (its folder and
// name), the file written (a temporary, or the file itself in place) and
// the stream over it. The temporary's state is the pending temporary's
// (pending_temporary.h): this holds one while it named one in `temporary_`
// and one is pending.
class ReplacedFile::Writer {
 public:
  explicit Writer(const char* path);
  ~Writer() { close_and_discard(); }

  std::ostream& stream() { return stream_; }
  void commit_or_die();

 private:
  bool holds_temporary() const { return temporary_[0] != '\0' && temporary_pending(); }
  // Creates the temporary beside the file replaced; `existed`: readable by
  // the process alone.
  void create_temporary(bool existed);
  // Copies the whole temporary, read through `source`, into the file
  // replaced, in place, and removes it; when the copy fails (or `source`
  // holds nothing), keeps it and ends the run.
  void copy_into_place(Descriptor source);
  // The temporary's path as a user finds it: beside `path` as given, or by
  // its folder's absolute name when links led there.
  std::string temporary_path() const;
  // Closes what is open and removes an uncommitted temporary.
  void close_and_discard();
  // close_and_discard, then end the run with the open message ("Out of
  // memory" when that was the cause) or the write message.
  [[noreturn]] void open_failed();
  [[noreturn]] void write_failed();

  DescriptorBuffer buffer_;
  std::ostream stream_{&buffer_};
  std::string path_;         // as given
  Destination found_;        // the file replaced: its folder, name and folder's name
  Descriptor file_;          // the file written
  char temporary_[kMaxNameBytes + 1] = "";  // the temporary's name in found_.folder; empty: none
  bool replaces_existing_ = false;          // then permissions_ are given at the commit
  KeptPermissions permissions_;
};

ReplacedFile::ReplacedFile(const char* path) : writer_(std::make_unique<Writer>(path)) {}

ReplacedFile::~ReplacedFile() = default;

std::ostream& ReplacedFile::stream() { return writer_->stream(); }

void ReplacedFile::commit_or_die() { writer_->commit_or_die(); }

ReplacedFile::Writer::Writer(const char* path)
    : path_(path != nullptr ? path : ""), found_(find_destination_or_die(path)) {
  if (found_.kind == DestinationKind::kNothing || found_.kind == DestinationKind::kRegularFile) {
    replaces_existing_ = found_.kind == DestinationKind::kRegularFile;
    if (replaces_existing_ && !permissions_.read(found_.folder.get(), found_.name.c_str())) open_failed();
    create_temporary(replaces_existing_);
  } else {
    file_.reset(open_destination(found_, O_WRONLY | O_CREAT | O_TRUNC, kNewFileMode));
    if (!file_.is_open()) fail_open(path, true);
  }
  buffer_.attach(file_.get());
}

void ReplacedFile::Writer::create_temporary(bool existed) {
  const std::string& name = found_.name;
  const std::size_t kept = std::min<std::size_t>(name.size(), kMaxNameBytes - kTemporarySuffixLength);
  std::memcpy(temporary_, name.data(), kept);
  for (int attempt = 0; attempt < kTemporaryCreateAttempts && !file_.is_open(); ++attempt) {
    const std::string suffix = random_suffix();
    std::memcpy(temporary_ + kept, suffix.c_str(), suffix.size() + 1);
    file_.reset(create_pending_temporary(found_.folder.get(), temporary_, O_RDWR | O_CLOEXEC,
                                         existed ? kPrivateMode : kNewFileMode));
    if (!file_.is_open() && errno != EEXIST) break;
  }
  if (!file_.is_open()) {
    // Another's pending temporary, if any, is not this one's to remove.
    temporary_[0] = '\0';
    open_failed();
  }
}

void ReplacedFile::Writer::commit_or_die() {
  stream_.flush();
  if (stream_.fail()) write_failed();
  buffer_.attach(-1);
  if (!holds_temporary()) {
    // Written in place.
    if (!file_.close()) write_failed();
    close_and_discard();
    return;
  }
  // After the writes, which would clear a set-user-ID bit.
  if (replaces_existing_) permissions_.give_to(file_.get());
  if (::fsync(file_.get()) != 0) write_failed();
  // What a copy into a mount point reads: the temporary itself, whatever
  // its name and permissions have become (none when no descriptor is left).
  Descriptor source(::fcntl(file_.get(), F_DUPFD_CLOEXEC, 0));
  // Closed before the temporary takes the file's place, so that a close
  // that fails leaves the file as it was.
  if (!file_.close()) write_failed();
  const int folder = found_.folder.get();
  if (::renameat(folder, temporary_, folder, found_.name.c_str()) == 0) {
    forget_pending_temporary();
  } else if (errno == EBUSY) {
    copy_into_place(std::move(source));
  } else {
    write_failed();
  }
  close_and_discard();
}

void ReplacedFile::Writer::copy_into_place(Descriptor source) {
  // From the truncation until the copy is on disk no interruption ends the
  // run; one that came meanwhile ends it once the copy is complete and the
  // temporary gone. Nothing is truncated without a source.
  const InterruptionsBlocked blocked;
  Descriptor target(source.is_open() ? ::openat(found_.folder.get(), found_.name.c_str(),
                                                O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)
                                     : -1);
  bool copied = target.is_open();
  char bytes[kWriteBufferBytes];
  for (off_t offset = 0; copied;) {
    const ssize_t got = ::pread(source.get(), bytes, sizeof bytes, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    copied = got > 0 && write_all(target.get(), bytes, static_cast<std::size_t>(got));
    offset += got;
  }
  if (!copied || ::fsync(target.get()) != 0 || !target.close()) {
    // The temporary is the only complete copy: it stays, and is named.
    forget_pending_temporary();
    fatal_write_kept(path_.c_str(), temporary_path());
  }
  discard_pending_temporary();
}

std::string ReplacedFile::Writer::temporary_path() const {
  const std::string& folder = found_.folder_path;
  if (folder.empty()) return temporary_;
  if (!found_.through_links) return path_.substr(0, path_.rfind('/') + 1) + temporary_;
  return folder + (folder == "/" ? "" : "/") + temporary_;
}

void ReplacedFile::Writer::close_and_discard() {
  file_.reset();
  buffer_.attach(-1);
  if (holds_temporary()) discard_pending_temporary();
  temporary_[0] = '\0';
}

void ReplacedFile::Writer::open_failed() {
  const int error = errno;
  close_and_discard();
  errno = error;
  fail_open(path_.c_str(), true);
}

void ReplacedFile::Writer::write_failed() {
  close_and_discard();
  fatal_write(path_.c_str());
}

}  // namespace segdur
