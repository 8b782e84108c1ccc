// Linux's means beyond POSIX: folders opened as paths alone, the links of
// /proc, getrandom and the access ACL in its extended attribute.

#include "platform/posix/extras.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/descriptor.h"

namespace segdur::extras {

namespace {

constexpr char kAccessAclName[] = "system.posix_acl_access";
constexpr std::size_t kAclHeaderBytes = 4;
constexpr std::size_t kAclEntryBytes = 8;
constexpr unsigned kAllRights = 07;
// Reads of an ACL that another process keeps changing in between.
constexpr int kAclReadAttempts = 3;
// Where a process reaches its open descriptors by name.
constexpr char kProcDescriptors[] = "/proc/self/fd";

// True when `error` of an ACL read says there is none.
bool means_no_acl(int error) { return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP; }

// Calls visit(tag, rights) for each entry of the stored ACL `acl`, with a
// reference to its rights, which it may change.
template <class Acl, class Visit>
void for_each_entry(Acl& acl, Visit visit) {
  for (std::size_t at = kAclHeaderBytes; at + kAclEntryBytes <= acl.size(); at += kAclEntryBytes) {
    const unsigned tag = static_cast<unsigned char>(acl[at]) |
                         static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
    unsigned rights = static_cast<unsigned char>(acl[at + 2]);
    visit(tag, rights);
    acl[at + 2] = static_cast<char>(rights);
  }
}

// The ACL of `descriptor` into `acl` (resized to what was read): through
// its name in /proc when it was opened as a path alone, as the *xattr calls
// refuse such a descriptor. -1 with errno set when it could not be read.
ssize_t get_acl(int descriptor, bool as_path, std::string& acl) {
  char name[sizeof kProcDescriptors + 12];
  std::snprintf(name, sizeof name, "%s/%d", kProcDescriptors, descriptor);
  const auto get = [&](char* buffer, std::size_t size) {
    return as_path ? ::getxattr(name, kAccessAclName, buffer, size)
                   : ::fgetxattr(descriptor, kAccessAclName, buffer, size);
  };
  ssize_t size = get(nullptr, 0);
  for (int attempt = 0; size >= 0 && attempt < kAclReadAttempts; ++attempt) {
    acl.resize(static_cast<std::size_t>(size));
    const ssize_t got = get(acl.data(), acl.size());
    if (got >= 0) {
      acl.resize(static_cast<std::size_t>(got));
      return got;
    }
    if (errno != ERANGE) return -1;
    size = get(nullptr, 0);
  }
  if (size >= 0) errno = ERANGE;
  return -1;
}

}  // namespace

int folder_open_flags() { return O_PATH | O_DIRECTORY | O_CLOEXEC; }

bool is_kernel_link(const struct stat& info) {
  static const dev_t proc_device = [] {
    struct stat proc {};
    return ::stat("/proc/self", &proc) == 0 ? proc.st_dev : 0;
  }();
  return proc_device != 0 && info.st_dev == proc_device;
}

bool random_bytes(unsigned char* bytes, std::size_t size) {
  return ::getrandom(bytes, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

void AccessAcl::read(int folder, const char* name, struct stat& info) {
  stored_.clear();
  known_ = false;
  // Looked at as a path alone, so that no lease is broken and no read
  // permission is needed; without /proc, read through an open for reading.
  bool as_path = ::access(kProcDescriptors, X_OK) == 0;
  const Descriptor file(::openat(folder, name, (as_path ? O_PATH : O_RDONLY | O_NONBLOCK | O_NOCTTY) |
                                                   O_NOFOLLOW | O_CLOEXEC));
  struct stat now {};
  if (!file.is_open() || ::fstat(file.get(), &now) != 0 || !S_ISREG(now.st_mode)) return;
  info = now;
  if (get_acl(file.get(), as_path, stored_) >= 0) {
    known_ = true;
  } else {
    stored_.clear();
    known_ = means_no_acl(errno);
  }
}

unsigned AccessAcl::owning_group_rights(unsigned mode) const {
  if (stored_.empty()) return (mode >> 3) & kAllRights;
  unsigned group = 0;
  unsigned mask = kAllRights;
  std::string acl = stored_;
  for_each_entry(acl, [&](unsigned tag, unsigned& rights) {
    if (tag == kOwningGroup) group = rights;
    if (tag == kMask) mask = rights;
  });
  return group & mask;
}

void AccessAcl::limit(unsigned tag, unsigned kept) {
  for_each_entry(stored_, [&](unsigned entry_tag, unsigned& rights) {
    if (entry_tag == tag) rights &= kept;
  });
}

void AccessAcl::remove_from(int descriptor) { (void)::fremovexattr(descriptor, kAccessAclName); }

void AccessAcl::give_to(int descriptor, mode_t mode) const {
  if (stored_.empty() ||
      ::fsetxattr(descriptor, kAccessAclName, stored_.data(), stored_.size(), 0) != 0) {
    (void)!::fchmod(descriptor, stored_.empty() ? mode : mode & S_IRWXU);
  }
}

}  // namespace segdur::extras
