#pragma once
// Where a path leads through its symlinks, followed link by link.

#include <sys/stat.h>

#include <string>

#include "platform/posix/descriptor.h"
#include "platform/same_file.h"

namespace segdur {

// The most symlinks followed from a path.
constexpr int kMaxSymlinks = 40;
// The mode of a file created as a plain create makes it, before the umask
// (or the folder's default ACL) takes from it.
constexpr mode_t kNewFileMode = 0666;

// What a path leads to.
enum class DestinationKind {
  kNothing,       // nothing at the path itself: a new file would take its name
  kRegularFile,   // a regular file, at the path or at the end of its links
  kDanglingLink,  // links that end in nothing
  kOther,         // a device, FIFO, directory or socket, a name under a non-folder,
                  // or a link of the kernel's (see Destination::through_kernel_link)
};

// The end of a path: the folder and name of the file it leads to.
struct Destination {
  DestinationKind kind = DestinationKind::kNothing;
  // The folder of `name`: there for kNothing and kRegularFile; for
  // kDanglingLink when that folder exists; for kOther unless the path runs
  // through a non-folder.
  Folder folder;
  std::string name;   // the last part of the name, in `folder`
  // The folder's own name: relative to the working folder (empty: the
  // working folder itself) as the path gave it, or, once a symlink was
  // followed, absolute with every link resolved where that could be done.
  std::string folder_path;
  struct stat info{}; // kRegularFile and kOther: its status
  bool through_links = false;  // true when a symlink was followed
  // True when `name` is a link the kernel follows to an open file of a
  // process (see extras::is_kernel_link): it has no name to walk to.
  bool through_kernel_link = false;
  int error = 0;      // nonzero: the errno of a walk that failed; nothing else is set
};

// `path` (empty: the working folder) with its links, "." and ".."
// resolved, as an absolute name; empty when that cannot be done.
std::string resolved_path(const std::string& path);

// Follows `path` link by link, each relative target from its own link's
// folder, so that no joined name grows with the chain and no absolute path
// of the working folder is needed. The walk fails (error set) on more than
// kMaxSymlinks links, on a link that the kernel would not follow for an
// open either (one another user owns in a sticky folder that anyone may
// write to, such as /tmp, when it is not the folder owner's), on a folder
// that cannot be searched or opened, on a name too long, and on a null or
// empty path. The runner's own links are followed wherever they are. A
// link of the kernel's ends the walk (kOther, through_kernel_link).
Destination find_destination(const char* path);

// find_destination, but a walk that fails ends the run as a failed open of
// `path` for writing does (see fail_open).
Destination find_destination_or_die(const char* path);

// The identity of what the walk `found` reached: an entry of its folder,
// a regular file or a name not taken; none for anything else (kOther, a
// failed walk, links that end in no folder).
FileIdentity identity_of(const Destination& found);

// Opens the entry `found` reached, `name` in `folder`, with `flags` (and
// `mode` when they create), never following a symlink there but a link of
// /proc: one that took the name's place since the walk fails the open
// (ELOOP), as does a destination without a folder (ENOENT). Returns the descriptor, or -1 with
// errno set. O_NOCTTY and O_CLOEXEC are always added.
int open_destination(const Destination& found, int flags, mode_t mode = 0);

}  // namespace segdur
