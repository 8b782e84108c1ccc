/*
 * Converts names between narrow encodings and UTF-16, reads a disk file's volume serial and 64-bit
 * index, and writes a WriteBuffer's bytes to a handle with each newline written as CR LF.
 */
#include "platform/windows/handle.h"

namespace segdur {

std::wstring to_wide(const char* name) {
  if (name == nullptr || *name == '\0') return std::wstring();
  // UTF-8 where it is valid; else what a file saved in the ANSI code page holds.
  UINT page = CP_UTF8;
  DWORD flags = MB_ERR_INVALID_CHARS;
  int size = ::MultiByteToWideChar(page, flags, name, -1, nullptr, 0);
  // Invalid UTF-8 makes the strict call return 0, so the name is measured again in the ANSI code
  // page without the strict flag, and that page and flag are used for the conversion below.
  if (size <= 0) {
    page = CP_ACP;
    flags = 0;
    size = ::MultiByteToWideChar(page, flags, name, -1, nullptr, 0);
  }
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(page, flags, name, -1, wide.data(), size);
  // Counts taken with -1 include the null terminator: 4 for "abc", cut back to 3.
  wide.resize(static_cast<std::size_t>(size) - 1);
  return wide;
}

std::string to_utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(size) - 1);
  return utf8;
}

bool identify(HANDLE file, unsigned long long& volume, unsigned long long& index) {
  BY_HANDLE_FILE_INFORMATION info {};
  if (::GetFileType(file) != FILE_TYPE_DISK || ::GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  volume = info.dwVolumeSerialNumber;
  // A high half of 1 and a low half of 2 give the index 0x100000002.
  index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool HandleBuffer::write_out(const char* data, std::size_t size) {
  std::string text;
  text.reserve(size + size / 8);
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == '\n') text += '\r';
    text += data[k];
  }
  // WriteFile may write less than asked, so the loop resumes at `done`; a call that writes nothing
  // counts as a failure, so the loop cannot spin.
  for (std::size_t done = 0; done < text.size();) {
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(text.size() - done);
    if (::WriteFile(handle_, text.data() + done, part, &written, nullptr) == 0 || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace segdur
