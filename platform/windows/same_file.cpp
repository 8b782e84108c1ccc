#include "platform/same_file.h"

#include <utility>

#include "platform/windows/handle.h"

namespace segdur {

FileIdentity::FileIdentity(const char* path) {
  const std::wstring wide = to_wide(path);
  if (wide.empty()) return;
  // Opened for no access at all, only to ask what it is: a directory too.
  const Handle file(::CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  unsigned long long volume = 0;
  unsigned long long index = 0;
  if (!file.is_open() || !identify(file.get(), volume, index)) return;
  kind_ = Kind::kFile;
  device_ = volume;
  file_ = index;
  name_ = path;
}

// Windows tells one file under any spelling by its volume and file index.
bool FileIdentity::is_same_file(const FileIdentity& other) const {
  return kind_ == Kind::kFile && other.kind_ == Kind::kFile && device_ == other.device_ &&
         file_ == other.file_;
}

void FileIdentity::forget_listings() {}

}  // namespace segdur
