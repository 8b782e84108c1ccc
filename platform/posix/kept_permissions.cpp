#include "platform/posix/kept_permissions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace segdur {

namespace {

// The permission bits of one class (read, write, search).
constexpr unsigned kAllRights = 07;

using Acl = extras::AccessAcl;

}  // namespace

bool KeptPermissions::read(int folder, const char* name) {
  if (::fstatat(folder, name, &info_, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A symlink (or anything else) that took the file's place since it was
  // found is not looked at as the file.
  if (!S_ISREG(info_.st_mode)) {
    errno = S_ISLNK(info_.st_mode) ? ELOOP : EINVAL;
    return false;
  }
  acl_.read(folder, name, info_);
  return true;
}

void KeptPermissions::give_to(int descriptor) const {
  // The group first, while the process owns the file and may still set
  // everything else.
  const bool group_kept = ::fchown(descriptor, static_cast<uid_t>(-1), info_.st_gid) == 0;
  mode_t permissions = info_.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  Acl acl = acl_;
  // The old group's members, who now count among the others, gain nothing
  // by it.
  unsigned others_limit = kAllRights;
  if (!group_kept) {
    others_limit &= acl.owning_group_rights(info_.st_mode);
    permissions &= ~static_cast<mode_t>(S_IRWXG);
    acl.limit(Acl::kOwningGroup, 0);
  }
  // An ACL inherited from the folder goes; the previous one, if any, comes.
  Acl::remove_from(descriptor);
  if (!acl_.known()) permissions &= S_IRWXU;
  // The permission bits and the ACL with the others' rights (bits and ACL
  // entry) within `others_limit`, and the group class's (the group bits,
  // and the owning group's and the mask's entries, which bound every named
  // one) within `group_limit`.
  const auto limited = [&](unsigned others_limit, unsigned group_limit) {
    std::pair<mode_t, Acl> given(permissions, acl);
    given.first &= ~((S_IRWXO & ~others_limit) | (S_IRWXG & ~(group_limit << 3)));
    given.second.limit(Acl::kOther, others_limit);
    given.second.limit(Acl::kOwningGroup, group_limit);
    given.second.limit(Acl::kMask, group_limit);
    return given;
  };
  const auto wanted = limited(others_limit, kAllRights);
  // Until the owner is kept, as if it were not: the old owner, who then
  // counts among the group or the others, gains nothing either.
  const unsigned owner_rights = (info_.st_mode >> 6) & kAllRights;
  const bool owner_changes = info_.st_uid != ::geteuid();
  const auto meanwhile = owner_changes ? limited(others_limit & owner_rights, owner_rights) : wanted;
  meanwhile.second.give_to(descriptor, meanwhile.first);
  const bool owner_kept = ::fchown(descriptor, info_.st_uid, static_cast<gid_t>(-1)) == 0;
  if (owner_kept && meanwhile != wanted) wanted.second.give_to(descriptor, wanted.first);
  // A change of owner clears the set-ID bits, so they come last, and only
  // to whom they belonged.
  mode_t special = info_.st_mode & S_ISVTX;
  if (owner_kept) special |= info_.st_mode & (group_kept ? (S_ISUID | S_ISGID) : S_ISUID);
  struct stat now {};
  if (special != 0 && ::fstat(descriptor, &now) == 0) {
    (void)!::fchmod(descriptor, (now.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) | special);
  }
}

}  // namespace segdur
