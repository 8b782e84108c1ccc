// The plain POSIX means where a system's extras are not used: folders opened
// for searching (or reading), no links of the kernel's own, no random source
// but the clock, and no ACL beyond the permission bits.

#include <fcntl.h>

#include "platform/posix/extras.h"

namespace segdur::extras {

int folder_open_flags() {
#ifdef O_SEARCH
  return O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
  return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
}

bool is_kernel_link(const struct stat&) { return false; }

bool random_bytes(unsigned char*, std::size_t) { return false; }

void AccessAcl::read(int, const char*, struct stat&) {
  stored_.clear();
  known_ = true;
}

unsigned AccessAcl::owning_group_rights(unsigned mode) const { return (mode >> 3) & 07; }

void AccessAcl::limit(unsigned, unsigned) {}

void AccessAcl::remove_from(int) {}

void AccessAcl::give_to(int descriptor, mode_t mode) const { (void)!::fchmod(descriptor, mode); }

}  // namespace segdur::extras
