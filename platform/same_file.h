#pragma once
// Whether two names are one file, however each is spelt.
//
//   FileIdentity report("performance_triphone.txt");
//   if (report.is_same_file("HEPSI.TXT")) ...
//
// Two names are one file when they lead to the same file: through
// symlinks, hard links, relative or absolute paths, and on a volume that
// folds case under another spelling of any part of the path, also where the
// file system gives each spelling its own file number (a FAT or exFAT volume
// read through a user-space driver). A spelling that its folder does not
// list exactly stands for the entry the folder lists that differs from it in
// case alone (Turkish letters included); on a volume that does not fold
// case, every existing name is listed exactly, so `HEPSI.TXT` beside
// `hepsi.txt` stays a file of its own.

#include <cstdint>
#include <string>

namespace segdur {

class FileIdentity {
 public:
  // The identity of the regular file `path` names, taken once, through its
  // symlinks. A path that names no existing regular file (nothing, a device
  // such as /dev/null, a FIFO, a directory, a null path) has no identity and
  // matches nothing.
  explicit FileIdentity(const char* path);

  // An entry `name` of the folder named `folder` (relative to the working
  // folder, empty for the working folder itself, or absolute): the regular
  // file numbered `device` and `file` when `exists`, else a name not taken
  // (yet) in the folder numbered `device` and `file`, which is the same file
  // as an entry of the same name in the same folder alone.
  FileIdentity(std::string folder, std::string name, bool exists, std::uint64_t device,
               std::uint64_t file);

  // True when the path named an existing regular file.
  bool names_a_file() const { return kind_ == Kind::kFile; }
  // True when both stand for the same file; false when either has no
  // identity.
  bool is_same_file(const FileIdentity& other) const;
  // The same against the identity of the path `other`.
  bool is_same_file(const char* other) const;

  // Folders are listed once in a run; after this, names created since are
  // seen too.
  static void forget_listings();

 private:
  enum class Kind { kNone, kNotTaken, kFile };

  // The folder's absolute name and the entry's, each part spelt as its
  // folder lists it; empty when the folder cannot be named. Found once,
  // and only for names that differ in case alone.
  const std::string& listed_name() const;
  // fold_case(name_), found once (a name is never empty).
  const std::string& folded_name() const;

  Kind kind_ = Kind::kNone;
  std::uint64_t device_ = 0;
  std::uint64_t file_ = 0;
  std::string folder_;
  std::string name_;
  mutable std::string listed_;
  mutable bool listed_known_ = false;
  mutable std::string folded_;  // empty until found
};

// `name` with every letter folded to its capital (UTF-8; ASCII, Latin-1,
// Latin Extended-A with the Turkish dotted and dotless i both to I, Greek
// and Cyrillic); bytes that are no valid UTF-8 stand as they are.
std::string fold_case(const std::string& name);

}  // namespace segdur
