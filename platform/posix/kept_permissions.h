#pragma once
// The permissions of a file that is replaced, given to the file that takes
// its place, never more widely than before.

#include <sys/stat.h>

#include "platform/posix/extras.h"

namespace segdur {

class KeptPermissions {
 public:
  // Reads the mode, owner and group of the regular file `name` in `folder`,
  // without following a symlink there and without opening it (so that no
  // lease on it is broken and no read permission is needed), and its access
  // ACL where the system keeps one. False, with errno set, when it cannot be
  // looked at or is no regular file (ELOOP for a symlink that took its
  // place); an ACL that cannot be read leaves the replacement readable by
  // its owner alone.
  bool read(int folder, const char* name);

  // Gives `descriptor` (a new file the process owns, readable by nothing
  // else) what was read: the group when the process may set it (else the
  // group gets no permission, and the others no more than the old group
  // had), the permission bits and the access ACL or none (an ACL inherited
  // from a folder's default ACL is removed), then the owner when the
  // process may set it (else the group class and the others get no more
  // than the old owner had); the set-user-ID bit only when the owner is
  // kept, the set-group-ID bit only when both are. Whatever cannot be set
  // leaves the file narrower than the one replaced, never wider; no failure
  // is reported.
  void give_to(int descriptor) const;

 private:
  struct stat info_ {};
  extras::AccessAcl acl_;
};

}  // namespace segdur
