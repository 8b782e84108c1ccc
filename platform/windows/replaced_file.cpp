#include "platform/replaced_file.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/fatal.h"
#include "platform/open_file.h"
#include "platform/temporary_name.h"
#include "platform/windows/handle.h"

namespace segdur {

namespace {

// A report held by another process (a scanner, another run placing its own)
// is tried again this many times, kRetryMilliseconds apart: about two
// seconds. Counted, not timed, so that a frozen clock cannot stretch it.
constexpr int kPlaceAttempts = 40;
constexpr DWORD kRetryMilliseconds = 50;
// The longest full path the wide calls take.
constexpr std::size_t kMaxPath = 32768;

// The pending temporary, in fixed storage, since the console's handler runs
// on a thread of its own and may only delete it. The lock is held while the
// temporary is made and recorded, and while it is put in place, so that the
// handler neither misses one nor deletes one half placed.
wchar_t pending_path[kMaxPath] = L"";
bool pending = false;
SRWLOCK pending_lock = SRWLOCK_INIT;

// Holds pending_lock for its lifetime.
class PendingLocked {
 public:
  PendingLocked() { ::AcquireSRWLockExclusive(&pending_lock); }
  ~PendingLocked() { ::ReleaseSRWLockExclusive(&pending_lock); }
  PendingLocked(const PendingLocked&) = delete;
  PendingLocked& operator=(const PendingLocked&) = delete;
};

// Deletes the pending temporary, if any, and forgets it: when the run ends
// and when Ctrl-C, Ctrl-Break or closing the console ends it (the handler
// then lets the process end as it would have).
void delete_pending_temporary() {
  const PendingLocked locked;
  if (pending) ::DeleteFileW(pending_path);
  pending = false;
}
BOOL WINAPI delete_on_interruption(DWORD) {
  delete_pending_temporary();
  return FALSE;
}

// Records `path` as the pending temporary, with pending_lock held; false
// when another one is.
bool hold_pending_temporary(const std::wstring& path) {
  static const bool registered =
      std::atexit(delete_pending_temporary) == 0 && ::SetConsoleCtrlHandler(delete_on_interruption, TRUE) != 0;
  if (!registered || pending || path.size() >= kMaxPath) return false;
  std::wmemcpy(pending_path, path.c_str(), path.size() + 1);
  pending = true;
  return true;
}

// A temporary's suffix from the performance counter and the process number.
std::string random_suffix() {
  LARGE_INTEGER counter {};
  ::QueryPerformanceCounter(&counter);
  return temporary_suffix(static_cast<unsigned long long>(counter.QuadPart) ^
                          (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32));
}

// The full path of `path`, as ReplaceFileW needs it; empty when it has none.
std::wstring full_path(const std::wstring& path) {
  wchar_t full[kMaxPath];
  const DWORD size = ::GetFullPathNameW(path.c_str(), kMaxPath, full, nullptr);
  return size == 0 || size >= kMaxPath ? std::wstring() : std::wstring(full, size);
}

// True when `error` says another process holds the file for now.
bool is_held(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
}

// Serialises the placing of one report among the runs of this session, as
// some implementations of ReplaceFileW take several steps.
class PlacingLock {
 public:
  explicit PlacingLock(const std::wstring& target) {
    std::wstring name = L"Local\\segdur-report-";
    for (wchar_t c : target) name += c == L'\\' ? L'/' : static_cast<wchar_t>(::towlower(c));
    if (name.size() > MAX_PATH) name.resize(MAX_PATH);
    mutex_.reset(::CreateMutexW(nullptr, FALSE, name.c_str()));
    held_ = mutex_.is_open() && ::WaitForSingleObject(mutex_.get(), INFINITE) != WAIT_FAILED;
  }
  ~PlacingLock() {
    if (held_) ::ReleaseMutex(mutex_.get());
  }

 private:
  Handle mutex_;
  bool held_ = false;
};

}  // namespace

// What a ReplacedFile writes through: the file replaced, the temporary (or
// the file itself when it is a device) and the stream over it.
class ReplacedFile::Writer {
 public:
  explicit Writer(const char* path);
  ~Writer();

  std::ostream& stream() { return stream_; }
  void commit_or_die();

 private:
  // Puts the closed temporary in the report's place, trying again while
  // another process holds the report; the last error, or 0.
  DWORD place();
  [[noreturn]] void open_failed();
  [[noreturn]] void write_failed();

  HandleBuffer buffer_;
  std::ostream stream_{&buffer_};
  std::string path_;          // as given
  std::wstring target_;       // its full path
  std::wstring temporary_;    // the temporary's full path; empty when written in place
  std::string shown_;         // the temporary as a message names it: beside `path_`
  Handle file_;
};

ReplacedFile::ReplacedFile(const char* path) : writer_(std::make_unique<Writer>(path)) {}

ReplacedFile::~ReplacedFile() = default;

std::ostream& ReplacedFile::stream() { return writer_->stream(); }

void ReplacedFile::commit_or_die() { writer_->commit_or_die(); }

ReplacedFile::Writer::Writer(const char* path) : path_(path != nullptr ? path : "") {
  target_ = full_path(to_wide(path));
  if (target_.empty()) open_failed();
  // A device (NUL, CON) is written in place; a directory is refused.
  const DWORD attributes = ::GetFileAttributesW(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) open_failed();
  Handle existing(::CreateFileW(target_.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (existing.is_open() && ::GetFileType(existing.get()) != FILE_TYPE_DISK) {
    file_.reset(::CreateFileW(target_.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file_.is_open()) open_failed();
  } else {
    // Made and recorded before an interruption can end the run.
    const PendingLocked locked;
    for (int attempt = 0; attempt < kTemporaryCreateAttempts && !file_.is_open(); ++attempt) {
      const std::string suffix = random_suffix();
      temporary_ = target_ + to_wide(suffix.c_str());
      file_.reset(::CreateFileW(temporary_.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file_.is_open() && ::GetLastError() != ERROR_FILE_EXISTS) break;
      shown_ = path_ + suffix;
    }
    const bool held = file_.is_open() && hold_pending_temporary(temporary_);
    if (file_.is_open() && !held) {
      file_.reset();
      ::DeleteFileW(temporary_.c_str());
    }
    if (!held) temporary_.clear();
  }
  if (!file_.is_open()) open_failed();
  buffer_.attach(file_.get());
}

ReplacedFile::Writer::~Writer() {
  file_.reset();
  if (!temporary_.empty()) delete_pending_temporary();
}

void ReplacedFile::Writer::commit_or_die() {
  stream_.flush();
  if (stream_.fail()) write_failed();
  buffer_.attach(INVALID_HANDLE_VALUE);
  if (temporary_.empty()) {
    if (!file_.close()) write_failed();
    return;
  }
  if (::FlushFileBuffers(file_.get()) == 0 || !file_.close()) write_failed();
  DWORD error = 0;
  {
    // Neither deleted half placed nor left once placed.
    const PendingLocked locked;
    error = place();
    if (error == 0 || is_held(error)) pending = false;
  }
  if (error != 0 && !is_held(error)) write_failed();
  temporary_.clear();
  // The report stays held: the temporary is the only complete copy.
  if (error != 0) fatal_write_kept(path_.c_str(), shown_);
}

DWORD ReplacedFile::Writer::place() {
  const PlacingLock lock(target_);
  DWORD error = 0;
  for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
    if (attempt > 0) ::Sleep(kRetryMilliseconds);
    if (::GetFileAttributesW(target_.c_str()) == INVALID_FILE_ATTRIBUTES) {
      if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return 0;
      }
    } else {
      // Held without delete sharing: asked first, so that a replacement
      // that cannot succeed leaves nothing of its own behind.
      Handle probe(::CreateFileW(target_.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
      if (!probe.is_open()) {
        error = ::GetLastError();
        if (is_held(error)) continue;
        return error;
      }
      probe.reset();
      // A read-only report is replaced as a POSIX folder lets it be, and
      // stays read-only.
      const DWORD attributes = ::GetFileAttributesW(target_.c_str());
      const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
      if (read_only) ::SetFileAttributesW(target_.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      // No merge error is ignored: a report whose security descriptor
      // cannot be kept is not replaced (never wider).
      const bool replaced = ::ReplaceFileW(target_.c_str(), temporary_.c_str(), nullptr, 0, nullptr,
                                           nullptr) != 0;
      error = ::GetLastError();
      if (read_only) ::SetFileAttributesW(target_.c_str(), attributes);
      if (replaced) return 0;
      if (!is_held(error) && error != ERROR_FILE_NOT_FOUND) return error;
      continue;
    }
    error = ::GetLastError();
    if (!is_held(error) && error != ERROR_FILE_NOT_FOUND) return error;
  }
  return error;
}

void ReplacedFile::Writer::open_failed() {
  errno = ::GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? ENOMEM : 0;
  fail_open(path_.c_str(), true);
}

void ReplacedFile::Writer::write_failed() {
  file_.reset();
  if (!temporary_.empty()) delete_pending_temporary();
  temporary_.clear();
  fatal_write(path_.c_str());
}

}  // namespace segdur
