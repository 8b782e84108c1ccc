#pragma once
// What one POSIX system offers beyond POSIX.1-2008, behind one promise each:
// Linux's means in platform/linux/, and for every other system (and the
// portable build) the plain ones in without_extras.cpp.

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace segdur::extras {

// The flags that open a folder to name files in with the *at calls: one
// that may be searched but not read opens too where the system allows it.
int folder_open_flags();

// True when `info`, the status of a symlink, is that of a link the kernel
// follows to an open file of a process (/proc/self/fd/N, where /dev/stdout
// leads): it has no name to walk to, so the kernel is left to follow it.
bool is_kernel_link(const struct stat& info);

// Fills `bytes` from the system's random source; false when it has none or
// it failed (the caller then mixes the clock and the process id).
bool random_bytes(unsigned char* bytes, std::size_t size);

// The access ACL of a file, as the file system stores it: a 4-byte version,
// then entries of 8 bytes (a 16-bit tag, 16-bit permissions, a 32-bit id),
// little-endian. Where the system keeps no such ACL it is always empty and
// known.
class AccessAcl {
 public:
  // Entry tags of the stored form.
  static constexpr unsigned kOwningGroup = 0x04;
  static constexpr unsigned kMask = 0x10;
  static constexpr unsigned kOther = 0x20;

  // Reads the ACL of `name` in `folder`, the regular file whose status is
  // `info`, without opening it for reading or writing where the system
  // allows it (a lease on it stays unbroken). Where the ACL is read through
  // a descriptor of its own, `info` becomes that file's status, so that
  // both belong to one file even when another took the name since. One
  // that cannot be read is unknown.
  void read(int folder, const char* name, struct stat& info);
  // False when the ACL could not be read: the replacement is then given to
  // its owner alone.
  bool known() const { return known_; }
  bool empty() const { return stored_.empty(); }
  // The rights of the owning group: its entry within the mask (the group
  // bits of `mode` when there is no ACL).
  unsigned owning_group_rights(unsigned mode) const;
  // Takes from every entry tagged `tag` the rights not in `kept`.
  void limit(unsigned tag, unsigned kept);
  // Removes from `descriptor` an ACL inherited from its folder's default.
  static void remove_from(int descriptor);
  // Gives `descriptor` the permission bits `mode` and this ACL (none when
  // empty); an ACL that cannot be set leaves the owner's bits alone.
  void give_to(int descriptor, mode_t mode) const;

  bool operator==(const AccessAcl& other) const { return stored_ == other.stored_; }

 private:
  std::string stored_;
  bool known_ = true;
};

}  // namespace segdur::extras
