#pragma once
// Owned Windows handles, UTF-8 names made wide for the wide calls, and a
// stream buffer that writes Windows text to a handle.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <utility>

#include "platform/write_buffer.h"

namespace segdur {

// Every open of an output or of the report lets others read, write and
// delete it meanwhile, so that a scanner's or another run's open does not
// stop this one.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Owns one open handle, or none. Moves hand the handle on.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes what is held (errors ignored) and takes `handle`.
  void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (is_open()) ::CloseHandle(handle_);
    handle_ = handle;
  }
  // Closes what is held now; false when the close failed. Holds none after.
  bool close() {
    const HANDLE held = release();
    return held == INVALID_HANDLE_VALUE || held == nullptr || ::CloseHandle(held) != 0;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// `name` as UTF-16 for the wide calls: read as UTF-8, or where it is no
// valid UTF-8 in the ANSI code page; empty for a null or empty name.
std::wstring to_wide(const char* name);
// `wide` as UTF-8.
std::string to_utf8(const std::wstring& wide);

// The identity of the open file `file` (its volume's serial number and its
// file index) in `volume` and `index`; false when it is no file on a disk
// or a directory.
bool identify(HANDLE file, unsigned long long& volume, unsigned long long& index);

// A stream buffer that writes Windows text to a handle it does not own:
// every "\n" as "\r\n", as a text-mode stream writes it.
class HandleBuffer : public WriteBuffer {
 public:
  // The handle written to from now on; none writes nothing and fails.
  void attach(HANDLE handle) { handle_ = handle; }

 protected:
  bool write_out(const char* data, std::size_t size) override;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace segdur
