// End-to-end runs on an exFAT volume read through FUSE. Such a volume folds
// the case of names but gives every spelling of a name an inode number of its
// own, so an output spelt otherwise than an input is still that input.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "program_runner.h"
#include "test_support.h"

namespace segdur {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;
using testing_support::kReport;
using testing_support::read_file;
using testing_support::TempDir;

// Runs `command` with sh, adding what it prints to `log`; true when it ends with status 0.
bool shell(const std::string& command, std::string& log) {
  FILE* pipe = popen(("PATH=$PATH:/usr/sbin:/sbin; " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) log += buffer;
  return pclose(pipe) == 0;
}

// A fresh exFAT volume mounted through FUSE over the folder `at`, from an
// image on a loop device that goes with the mount; unmounted when destroyed.
class ExfatVolume {
 public:
  explicit ExfatVolume(const std::string& at) : at_(at), missing_(mount()) {}
  ~ExfatVolume() {
    if (mounted_ && umount2(at_.c_str(), 0) != 0) umount2(at_.c_str(), MNT_DETACH);
  }

  // What this system lacks for the volume; empty when it is mounted.
  const std::string& missing() const { return missing_; }

  // Mounts the volume again, nothing of it cached.
  void remount() {
    std::string log;
    mounted_ = umount2(at_.c_str(), 0) != 0 || shell(mount_command_, log);
  }

 private:
  TempDir image_folder_;
  std::string at_;
  bool mounted_ = false;
  std::string mount_command_;
  std::string missing_;

  // Makes and mounts the volume; returns what this system lacks for it.
  std::string mount() {
    if (geteuid() != 0) return "root (to mount)";
    for (const char* device : {"/dev/fuse", "/dev/loop-control"}) {
      if (!fs::exists(device)) return device;
    }
    std::string log;
    if (!shell("command -v mkfs.exfat && command -v mount.exfat-fuse", log)) {
      return "mkfs.exfat or mount.exfat-fuse (packages exfatprogs, exfat-fuse)";
    }
    const std::string image = image_folder_.file("volume.img");
    log.clear();
    if (!shell("truncate -s 64M '" + image + "' && mkfs.exfat '" + image + "'", log)) {
      return "a volume made by mkfs.exfat: " + log;
    }
    mount_command_ = "mount -t exfat-fuse -o loop '" + image + "' '" + at_ + "'";
    log.clear();
    mounted_ = shell(mount_command_, log);
    if (!mounted_) return "a volume mounted by mount.exfat-fuse: " + log;
    // mount.exfat-fuse returns once the volume is mounted.
    struct statfs volume {};
    constexpr long kFuseMagic = 0x65735546;
    return statfs(at_.c_str(), &volume) == 0 && volume.f_type == kFuseMagic ? "" : "a FUSE mount by exfat-fuse";
  }
};

// The run's inputs by their paths in its working folder: the small corpus,
// its labelled files in a folder, the third under a Turkish name.
std::map<std::string, std::string> inputs() {
  const std::string corpus = testing_support::test_data() + "segdur2_small/";
  return {{"labels.txt", "corpus/a.lab\ncorpus/b.lab\ncorpus/çay.lab\n"},
          {"hepsi.txt", read_file(corpus + "hepsi.txt")},
          {"corpus/a.lab", read_file(corpus + "a.lab")},
          {"corpus/b.lab", read_file(corpus + "b.lab")},
          {"corpus/çay.lab", read_file(corpus + "c.lab")}};
}

// `contents` as a failure's message shows it: a long one by its size and hash.
std::string shown(const std::string& contents) {
  if (contents.size() <= 40) return contents;
  return std::to_string(contents.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(contents));
}

// Every file under `folder` by its path there, with its contents shown.
std::map<std::string, std::string> files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files[fs::relative(it->path(), folder)] = shown(read_file(it->path()));
  }
  if (error) files["(unreadable)"] = error.message();
  return files;
}

TEST(ExfatVolume, AnOutputSpeltOtherwiseThanAnInputOrTheReportIsRefused) {
  const std::string input = " to write: it is an input of the run\n";
  const std::string report = " to write: it is the report of the run\n";
  struct Case {
    const char* name;
    bool on_volume;
    bool with_report;  // a previous report is in the working folder
    std::string output;
    std::string refusal;  // the message's end; "": a complete run that creates the output
  };
  const Case cases[] = {
      {"the triphone list", true, false, "HEPSI.TXT", input},
      {"the label list", true, false, "LABELS.TXT", input},
      {"a labelled file", true, false, "CORPUS/A.LAB", input},
      {"a labelled file's folder", true, false, "CORPUS/a.lab", input},
      {"Turkish letters", true, false, "corpus/ÇAY.LAB", input},
      {"the report", true, true, "PERFORMANCE_TRIPHONE.TXT", report},
      {"the report before there is one", true, false, "PERFORMANCE_TRIPHONE.TXT", report},
      // exFAT folds i to I alone: the dotted capital is a letter of its own.
      {"a dotted capital I", true, false, "HEPSİ.TXT", ""},
      {"a volume that tells case apart", false, false, "HEPSI.TXT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The working folder, on a volume of its own: a run may end the daemon.
    const TempDir folder;
    std::optional<ExfatVolume> volume;
    if (c.on_volume && !volume.emplace(folder.path()).missing().empty()) {
      GTEST_SKIP() << "this system lacks " << volume->missing();
    }
    auto files = inputs();
    if (c.with_report) files[kReport] = "previous report\n";
    std::map<std::string, std::string> expected;  // a refused run changes and creates nothing
    for (const auto& [name, contents] : files) expected[name] = shown(contents);
    for (const auto& [name, contents] : files) folder.write(name, contents);
    const ChildResult r = testing_support::run_program(SEGDUR2_PATH, folder, {"labels.txt", c.output});
    EXPECT_EQ(r.exit_status, c.refusal.empty() ? 0 : 1);
    EXPECT_EQ(r.err, c.refusal.empty() ? "" : "Could not open file " + c.output + c.refusal);
    // Read back past the kernel's caches, which keep what a run changed through another spelling.
    if (volume) volume->remount();
    const auto after = files_under(folder.path());
    if (c.refusal.empty()) {
      expected[c.output] = "";
      expected[kReport] = after.count(kReport) == 1 ? after.at(kReport) : "missing";
    }
    EXPECT_EQ(after, expected);
  }
}

}  // namespace
}  // namespace segdur
