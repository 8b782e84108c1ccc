#include "platform/same_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "platform/posix/link_walk.h"

namespace segdur {

namespace {

// Splits `path` into its folder part (empty for none, "/" below the root)
// and its last part.
std::pair<std::string, std::string> split(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// The names a folder lists, and each by its folded form.
struct Listing {
  std::set<std::string> names;
  std::multimap<std::string, std::string> by_fold;
};

// The listing of each folder (by its absolute name), read once.
std::map<std::string, Listing> listings;

// The listing of the folder `folder` (absolute).
const Listing& listing_of(const std::string& folder) {
  const auto found = listings.find(folder);
  if (found != listings.end()) return found->second;
  Listing& listing = listings[folder];
  if (DIR* opened = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(opened)) {
      listing.names.insert(entry->d_name);
      listing.by_fold.emplace(fold_case(entry->d_name), entry->d_name);
    }
    ::closedir(opened);
  }
  return listing;
}

// `name` as the folder `folder` (absolute) lists it: itself when listed,
// else the one listed name that differs from it in case alone, else itself.
std::string as_listed(const std::string& folder, const std::string& name) {
  const Listing& listing = listing_of(folder);
  if (listing.names.count(name) != 0) return name;
  const auto [first, last] = listing.by_fold.equal_range(fold_case(name));
  return first != last && std::next(first) == last ? first->second : name;
}

// `folder` + "/" + `name`, without a doubled slash below the root.
std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

}  // namespace

FileIdentity::FileIdentity(const char* path) {
  struct stat info {};
  if (path == nullptr || ::lstat(path, &info) != 0) return;
  std::string named = path;
  // A symlink stands for the file at the end of its chain, by that name.
  if (S_ISLNK(info.st_mode)) {
    named = resolved_path(named);
    if (named.empty() || ::stat(named.c_str(), &info) != 0) return;
  }
  if (!S_ISREG(info.st_mode)) return;
  kind_ = Kind::kFile;
  device_ = static_cast<std::uint64_t>(info.st_dev);
  file_ = static_cast<std::uint64_t>(info.st_ino);
  std::tie(folder_, name_) = split(named);
}

bool FileIdentity::is_same_file(const FileIdentity& other) const {
  if (kind_ == Kind::kNone || other.kind_ == Kind::kNone) return false;
  if (kind_ == other.kind_ && device_ == other.device_ && file_ == other.file_ &&
      (kind_ == Kind::kFile || name_ == other.name_)) {
    return true;
  }
  // A name not taken is the same as another only by the same name; an
  // existing file also by a spelling its folder does not list.
  const bool both_exist = kind_ == Kind::kFile && other.kind_ == Kind::kFile;
  if (both_exist ? folded_name() != other.folded_name() : name_ != other.name_) return false;
  return !listed_name().empty() && listed_name() == other.listed_name();
}

const std::string& FileIdentity::folded_name() const {
  if (folded_.empty()) folded_ = fold_case(name_);
  return folded_;
}

void FileIdentity::forget_listings() { listings.clear(); }

const std::string& FileIdentity::listed_name() const {
  if (listed_known_) return listed_;
  listed_known_ = true;
  const std::string folder = resolved_path(folder_);
  if (folder.empty()) return listed_;
  std::string listed = "/";
  for (std::string::size_type at = 1; at < folder.size();) {
    std::string::size_type end = folder.find('/', at);
    if (end == std::string::npos) end = folder.size();
    listed = joined(listed, as_listed(listed, folder.substr(at, end - at)));
    at = end + 1;
  }
  listed_ = joined(listed, kind_ == Kind::kFile ? as_listed(listed, name_) : name_);
  return listed_;
}

}  // namespace segdur
