#include "platform/posix/link_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/open_file.h"
#include "platform/posix/extras.h"

namespace segdur {

namespace {

// The folder part of `name`: "/" for a name right below the root, empty for
// a name without a slash.
std::string folder_part(const std::string& name) {
  const std::string::size_type slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, std::max<std::size_t>(slash, 1));
}

// Moves `folder` to the folder of `name` (relative to `folder`, whose own
// name is `folder_path`) and leaves only the last part of the name in
// `name`. A name without a slash is in `folder` itself, which stays. False
// (errno set, all unchanged) when the folder cannot be opened.
bool enter_folder_of(Folder& folder, std::string& folder_path, std::string& name) {
  const std::string part = folder_part(name);
  if (part.empty()) return true;
  Folder opened(Descriptor(::openat(folder.get(), part.c_str(), extras::folder_open_flags())));
  if (!opened.exists()) return false;
  folder = std::move(opened);
  folder_path = folder_path.empty() || part[0] == '/' ? part : folder_path + "/" + part;
  name.erase(0, name.rfind('/') + 1);
  return true;
}

// `folder_path` with its links resolved, so that it does not grow with a
// chain of links; unchanged where that cannot be done.
void resolve_folder_path(std::string& folder_path) {
  std::string resolved = resolved_path(folder_path);
  if (!resolved.empty()) folder_path = std::move(resolved);
}

// True when the link whose status is `link`, at `name` relative to
// `folder`, must not be followed, as the kernel refuses to follow it for an
// open: it lies in a sticky folder that anyone may write to (such as /tmp)
// and belongs neither to this process's user nor to the folder's owner. A
// folder that cannot be looked at refuses too (errno tells why).
bool is_protected_link(int folder, const std::string& name, const struct stat& link) {
  const std::string part = folder_part(name);
  struct stat shared {};
  if (::fstatat(folder, part.empty() ? "." : part.c_str(), &shared, 0) != 0) return true;
  errno = EACCES;
  return (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0 &&
         link.st_uid != ::geteuid() && link.st_uid != shared.st_uid;
}

Destination failed(int error) {
  Destination walk;
  walk.error = error != 0 ? error : EIO;
  return walk;
}

}  // namespace

std::string resolved_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      ::realpath(path.empty() ? "." : path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

Destination find_destination(const char* path) {
  if (path == nullptr || path[0] == '\0') return failed(ENOENT);
  Destination found;
  Folder folder = Folder::working();
  std::string name = path;
  for (int links = 0;; ++links) {
    if (::fstatat(folder.get(), name.c_str(), &found.info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && links == 0) {
        found.kind = DestinationKind::kNothing;
        break;
      }
      if ((errno == ENOENT || errno == ENOTDIR) && links > 0) {
        found.kind = DestinationKind::kDanglingLink;
        break;
      }
      if (errno == ENOTDIR) {
        found.kind = DestinationKind::kOther;
        return found;
      }
      return failed(errno);
    }
    if (S_ISREG(found.info.st_mode)) {
      found.kind = DestinationKind::kRegularFile;
      break;
    }
    if (!S_ISLNK(found.info.st_mode)) {
      found.kind = DestinationKind::kOther;
      break;
    }
    if (extras::is_kernel_link(found.info)) {
      found.kind = DestinationKind::kOther;
      found.through_kernel_link = true;
      break;
    }
    if (links == kMaxSymlinks) return failed(ELOOP);
    if (is_protected_link(folder.get(), name, found.info)) return failed(errno);
    char target[kMaxPathBytes];
    const ssize_t length = ::readlinkat(folder.get(), name.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
      return failed(length < 0 ? errno : ENAMETOOLONG);
    }
    found.through_links = true;
    if (target[0] == '/') {
      folder = Folder::working();
      found.folder_path.clear();
    } else if (!enter_folder_of(folder, found.folder_path, name)) {
      return failed(errno);
    } else {
      resolve_folder_path(found.folder_path);
    }
    name.assign(target, static_cast<std::size_t>(length));
  }
  if (!enter_folder_of(folder, found.folder_path, name)) {
    // Links that end in a folder that does not exist either: there is no
    // entry to name.
    if (found.kind == DestinationKind::kDanglingLink) return found;
    return failed(errno);
  }
  if (found.through_links) resolve_folder_path(found.folder_path);
  found.folder = std::move(folder);
  found.name = std::move(name);
  return found;
}

Destination find_destination_or_die(const char* path) {
  Destination found = find_destination(path);
  if (found.error != 0) {
    errno = found.error;
    fail_open(path, true);
  }
  return found;
}

FileIdentity identity_of(const Destination& found) {
  if (!found.folder.exists() || found.kind == DestinationKind::kOther) return FileIdentity(nullptr);
  const bool exists = found.kind == DestinationKind::kRegularFile;
  // A name not taken is known by its folder's numbers.
  struct stat folder {};
  if (!exists && ::fstatat(found.folder.get(), ".", &folder, 0) != 0) return FileIdentity(nullptr);
  const struct stat& numbered = exists ? found.info : folder;
  return FileIdentity(found.folder_path, found.name, exists, numbered.st_dev, numbered.st_ino);
}

int open_destination(const Destination& found, int flags, mode_t mode) {
  if (!found.folder.exists()) {
    errno = ENOENT;
    return -1;
  }
  const int follow = found.through_kernel_link ? 0 : O_NOFOLLOW;
  return ::openat(found.folder.get(), found.name.c_str(), flags | follow | O_NOCTTY | O_CLOEXEC, mode);
}

}  // namespace segdur
