/*
 * Builds an identity from numbers taken elsewhere, and compares against a path only when this
 * identity is an existing file.
 */
#include "platform/same_file.h"

#include <utility>

namespace segdur {

FileIdentity::FileIdentity(std::string folder, std::string name, bool exists, std::uint64_t device,
                           std::uint64_t file)
    : kind_(exists ? Kind::kFile : Kind::kNotTaken),
      device_(device),
      file_(file),
      folder_(std::move(folder)),
      name_(std::move(name)) {}

bool FileIdentity::is_same_file(const char* other) const {
  return kind_ == Kind::kFile && is_same_file(FileIdentity(other));
}

}  // namespace segdur
