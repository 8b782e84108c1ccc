// Where a path leads, link by link: which kind of end, which name in which
// folder, and which walks fail.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/link_walk.h"
#include "test_support.h"

namespace segdur {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

TEST(LinkWalk, FindsTheEndOfEachPathOrFails) {
  TempDir dir;
  ScopedWorkingDirectory here(dir.path());
  fs::create_directory("sub");
  std::ofstream("sub/file") << "x";
  fs::create_symlink("sub/../sub/file", "link");
  fs::create_symlink("missing", "dangling");
  fs::create_symlink("nodir/x", "dangling_folder");
  // A chain of kMaxSymlinks links to sub/file, and one of a link more.
  fs::create_symlink("sub/file", "chain0");
  for (int k = 1; k <= kMaxSymlinks; ++k) {
    fs::create_symlink("chain" + std::to_string(k - 1), "chain" + std::to_string(k));
  }
  // The runner's own link in a folder anyone may write to, sticky as /tmp.
  fs::create_directory("shared");
  fs::permissions("shared", fs::perms::all | fs::perms::sticky_bit);
  fs::create_symlink("../sub/file", "shared/own");
  // A relative target is found from its own link's folder.
  fs::create_symlink("./file", "sub/dot");

  struct Case {
    const char* path;
    DestinationKind kind;
    const char* name;  // in the folder found; "" when there is none
    int error = 0;
  };
  const std::string last_chain = "chain" + std::to_string(kMaxSymlinks - 1);
  const std::string too_long_chain = "chain" + std::to_string(kMaxSymlinks);
  const Case cases[] = {
      {"new", DestinationKind::kNothing, "new"},
      {"sub/new", DestinationKind::kNothing, "new"},
      {"sub/file", DestinationKind::kRegularFile, "file"},
      {"link", DestinationKind::kRegularFile, "file"},
      {"sub/dot", DestinationKind::kRegularFile, "file"},
      {last_chain.c_str(), DestinationKind::kRegularFile, "file"},
      {"shared/own", DestinationKind::kRegularFile, "file"},
      {"dangling", DestinationKind::kDanglingLink, "missing"},
      {"dangling_folder", DestinationKind::kDanglingLink, ""},
      {"/dev/null", DestinationKind::kOther, "null"},
      {"sub", DestinationKind::kOther, "sub"},
      {"sub/file/x", DestinationKind::kOther, ""},
      {too_long_chain.c_str(), DestinationKind::kNothing, "", ELOOP},
      {"nodir/new", DestinationKind::kNothing, "", ENOENT},
      {"", DestinationKind::kNothing, "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Destination found = find_destination(c.path);
    EXPECT_EQ(found.error, c.error);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(found.name, c.name);
    EXPECT_EQ(found.folder.exists(), c.name[0] != '\0');
  }
  // The same entry however the path is spelt, found or not.
  const auto same = [](const char* one, const char* other) {
    return identity_of(find_destination(one)).is_same_file(identity_of(find_destination(other)));
  };
  EXPECT_TRUE(same("new", "sub/../new"));
  EXPECT_TRUE(same("link", (dir.path() + "/sub/file").c_str()));
  EXPECT_TRUE(same("sub/dot", "link"));
  EXPECT_FALSE(same("new", "sub/new"));
  EXPECT_FALSE(same("/dev/null", "/dev/null"));
}

// A name not taken is one with a link to it by its folder, also in a folder
// deeper than any path can name.
TEST(LinkWalk, ANameNotTakenIsKnownByItsFolderWhereNoPathNamesIt) {
  TempDir dir;
  ScopedWorkingDirectory here(dir.path());
  const std::string level(200, 'd');
  constexpr int kLevels = 25;  // 5 000 bytes below dir
  for (int k = 0; k < kLevels; ++k) {
    ASSERT_EQ(mkdir(level.c_str(), 0700), 0);
    ASSERT_EQ(chdir(level.c_str()), 0);
  }
  ASSERT_EQ(symlink("out.txt", "report"), 0);
  EXPECT_TRUE(identity_of(find_destination("out.txt")).is_same_file(identity_of(find_destination("report"))));
  EXPECT_FALSE(identity_of(find_destination("other.txt")).is_same_file(identity_of(find_destination("report"))));
  unlink("report");
  for (int k = 0; k < kLevels; ++k) {
    ASSERT_EQ(chdir(".."), 0);
    rmdir(level.c_str());
  }
}

// Linux's extra: a link of /proc, such as /dev/stdout leads to, is the
// kernel's to follow.
TEST(LinkWalk, LinuxExtrasLeaveAKernelLinkToTheKernel) {
  if (!SEGDUR_LINUX_EXTRAS) GTEST_SKIP() << "built without Linux's extras";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string written_end = std::to_string(ends[1]);
  const std::string proc_link = "/proc/self/fd/" + written_end;
  const Destination found = find_destination(proc_link.c_str());
  EXPECT_EQ(found.kind, DestinationKind::kOther);
  EXPECT_EQ(found.name, written_end);
  Descriptor written(open_destination(find_destination(proc_link.c_str()), O_WRONLY));
  close(ends[1]);  // the pipe then ends with `written`
  char byte = 0;
  EXPECT_EQ(write(written.get(), "x", 1), 1);
  written.reset();
  EXPECT_EQ(read(ends[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  close(ends[0]);
}

}  // namespace
}  // namespace segdur
