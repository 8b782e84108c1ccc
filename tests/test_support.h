#pragma once
// Helpers shared by the tests: running code that may end the process in a
// child and capturing what it printed, and temporary working directories.
// On Windows, where there is no fork, a child is the test binary started
// again for the current test (see run_in_child).

#include <functional>
#include <string>
#include <vector>

// A build under the sanitizers: their runtime is not replaced by a preloaded
// malloc, and it misreports a process short of descriptors.
#if defined(__SANITIZE_ADDRESS__)
#define SEGDUR_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEGDUR_TESTS_SANITIZED 1
#endif
#endif

namespace segdur::testing_support {

#ifdef SEGDUR_TESTS_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A child's preparation that cannot be made here (no ACL, no mount, no
// capability) ends it with this status; the case is then skipped.
constexpr int kUnsupported = 77;

// What a child process printed and how it ended.
struct ChildResult {
  int exit_status = -1;  // exit code, or -1 when the child was killed by a signal (on
                         // Windows: ended by an exception)
  std::string out;       // everything written to standard output, as text (see text_of)
  std::string err;       // everything written to standard error, as text
};

// Runs `body` in a forked child with standard output and standard error
// captured. A body that returns ends the child with status 0. The child's
// TMPDIR is a fresh folder, removed with everything in it once the child has
// ended.
//
// On Windows the child is this test binary started again for the current
// test alone, with TMP and TEMP the fresh folder. It runs the test from its
// start up to this call: its TempDir objects take the folders they had here
// (so it finds what the test and earlier bodies wrote), and the calls of
// run_in_child before this one return what they returned here without
// running their bodies again; at this call it runs the body. So the test
// must take the same path up to the call, and what it does before the call
// must bear being done twice (a child that ends its test before the call
// fails the test here).
ChildResult run_in_child(const std::function<void()>& body);

// Runs `body` in the current process and returns what it wrote to standard output.
std::string capture_stdout(const std::function<void()>& body);

// `bytes` of a file written as text, as a POSIX system writes it: on Windows,
// whose text streams write every "\n" as "\r\n", with each "\r\n" read back
// as "\n" (as a text-mode read does); elsewhere `bytes` as they are.
std::string text_of(std::string bytes);

// A negative NaN as the platform's streams print it: "-nan" on Linux.
std::string negative_nan_text();

// Makes `link` a symbolic link to the file `target`. False where the system
// does not let this user make one (Windows without the privilege or the
// developer mode); elsewhere a failure throws.
bool make_symlink(const std::string& target, const std::string& link);

#ifdef _WIN32
// The main of the Windows test binary: every test, or in a child of
// run_in_child the one test up to its call, silently.
int run_all_tests(int argc, char** argv);

// Runs `program` (a path, or a name Windows looks up) with `args` in the
// folder `dir`, standard input the null device, and waits for it to end:
// what it printed and its exit code (127 when it could not be started).
ChildResult spawn_program(const std::string& program, const std::string& dir,
                          const std::vector<std::string>& args);

// The last part of the short (8.3) name Windows keeps for the file at
// `path`; its long name where it keeps none.
std::string short_name(const std::string& path);
#else

// How a write past a file-size limit ends in the child: the write fails
// (SIGXFSZ ignored, as library code needs), or the signal's default action
// kills the process unless the code started ignores SIGXFSZ itself.
enum class SizeLimitSignal { kIgnored, kDefault };

// In a child: no file written from now on may grow beyond `bytes`.
// Standard output and standard error captured by run_in_child count too.
void limit_file_size(long bytes, SizeLimitSignal signal = SizeLimitSignal::kIgnored);

// In a child: standard output goes to the file at `path` from now on.
void redirect_standard_output(const char* path);

// In a child: the child gets mount points of its own, and `source` is
// mounted over `target` (a file over a file), read-only when asked. False
// when that cannot be done here (it needs root).
bool bind_mount_privately(const std::string& source, const std::string& target, bool read_only = false);

// In a child: /proc is hidden under an empty file system, as where it is
// not mounted. False when that cannot be done here (it needs root).
bool hide_proc();

// In a child: every descriptor above standard error is closed.
void close_inherited_descriptors();

// True when reading /proc/self/mem from its start fails with an I/O error,
// as it does on Linux (nothing is mapped at address 0): a file on which
// every read fails.
bool proc_mem_fails_reads();
#endif

// A fresh empty directory under the system's temporary directory, removed
// with its contents when the object is destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;
  // Writes `contents` to file(name) and returns that path.
  std::string write(const std::string& name, const std::string& contents) const;
  // The whole contents of file(name); empty when it does not exist.
  std::string read(const std::string& name) const;
  // text_of(read(name)): a file the code under test wrote as text.
  std::string read_text(const std::string& name) const { return text_of(read(name)); }

 private:
  std::string path_;
};

// Makes `dir` the working directory for the object's lifetime.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& dir);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace segdur::testing_support
