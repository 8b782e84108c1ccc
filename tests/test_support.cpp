#include "test_support.h"

#ifdef _WIN32
#include <gtest/gtest.h>
#include <fcntl.h>
#include <io.h>

#include "platform/windows/handle.h"
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace segdur::testing_support {

// What both systems share.

std::string capture_stdout(const std::function<void()>& body) {
  std::ostringstream sink;
  std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
  body();
  std::cout.rdbuf(old);
  return sink.str();
}

std::string text_of(std::string bytes) {
#ifdef _WIN32
  std::string::size_type kept = 0;
  for (std::string::size_type k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
    bytes[kept++] = bytes[k];
  }
  bytes.resize(kept);
#endif
  return bytes;
}

std::string negative_nan_text() {
  std::ostringstream text;
  text << std::copysign(std::numeric_limits<float>::quiet_NaN(), -1.0f);
  return text.str();
}

namespace {

// The file system's name for `path`, a name in UTF-8.
std::filesystem::path native(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::u8path(path);
#else
  return path;
#endif
}

}  // namespace

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(native(path_), ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::write(const std::string& name, const std::string& contents) const {
  std::string p = file(name);
  std::filesystem::create_directories(native(p).parent_path());
  std::ofstream f(native(p), std::ios::binary);
  f << contents;
  return p;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream f(native(file(name)), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& dir)
    : previous_(std::filesystem::current_path().u8string()) {
  std::filesystem::current_path(native(dir));
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(native(previous_), ignored);
}

#ifndef _WIN32

// POSIX systems: a child is a fork.

namespace {

std::string slurp_fd(int fd) {
  std::string data;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  return data;
}

std::string temp_file_template() {
  return (std::filesystem::temp_directory_path() / "segdur-test-XXXXXX").string();
}

}  // namespace

ChildResult run_in_child(const std::function<void()>& body) {
  // The child's temporary folder: whatever the child leaves there when it
  // ends the process (its own TempDir objects are never destroyed then) goes
  // with it.
  const TempDir child_temporary;
  std::cout.flush();
  std::fflush(nullptr);
  // Files rather than pipes: a child that writes a lot cannot block.
  std::string out_name = temp_file_template();
  std::string err_name = temp_file_template();
  int out_fd = mkstemp(out_name.data());
  int err_fd = mkstemp(err_name.data());
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("mkstemp failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setenv("TMPDIR", child_temporary.path().c_str(), 1);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    body();
    std::cout.flush();
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  lseek(out_fd, 0, SEEK_SET);
  lseek(err_fd, 0, SEEK_SET);
  result.out = slurp_fd(out_fd);
  result.err = slurp_fd(err_fd);
  close(out_fd);
  close(err_fd);
  unlink(out_name.c_str());
  unlink(err_name.c_str());
  return result;
}

void limit_file_size(long bytes, SizeLimitSignal signal) {
  std::signal(SIGXFSZ, signal == SizeLimitSignal::kIgnored ? SIG_IGN : SIG_DFL);
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
}

void redirect_standard_output(const char* path) {
  std::cout.flush();
  std::fflush(stdout);
  const int fd = open(path, O_WRONLY);
  if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(125);
  close(fd);
}

namespace {

// The child's mount points become its own, changes to them seen nowhere else.
bool own_mount_points() {
  return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

bool bind_mount_privately(const std::string& source, const std::string& target, bool read_only) {
  return own_mount_points() && mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         (!read_only ||
          mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0);
}

bool hide_proc() { return own_mount_points() && mount("none", "/proc", "tmpfs", 0, nullptr) == 0; }

void close_inherited_descriptors() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  close_range(3, ~0u, 0);
#else
  for (int fd = 3; fd < 1024; ++fd) close(fd);  // a C library without close_range
#endif
}

bool proc_mem_fails_reads() {
  const int fd = open("/proc/self/mem", O_RDONLY);
  if (fd < 0) return false;
  char byte;
  const bool failed = ::read(fd, &byte, 1) < 0;
  close(fd);
  return failed;
}

bool make_symlink(const std::string& target, const std::string& link) {
  std::filesystem::create_symlink(target, link);
  return true;
}

TempDir::TempDir() {
  std::string name = temp_file_template();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

#else  // _WIN32

// Windows: a child is this binary started again for the current test.

namespace {

std::wstring wide(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

// The environment variable `name` in UTF-8; `set` tells whether it is set.
std::string variable(const wchar_t* name, bool* set) {
  std::wstring value(32768, L'\0');
  ::SetLastError(ERROR_SUCCESS);
  const DWORD size = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  *set = size > 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  value.resize(size < value.size() ? size : 0);
  return std::filesystem::path(value).u8string();
}

// `argument` quoted as the C runtime and CommandLineToArgvW take it apart.
std::wstring command_word(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

// An inheritable handle on `path`: the null device to read, or a new file
// to write.
HANDLE inheritable(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts `command_line` in the folder `dir` (empty: this process's) with
// standard output and error going to the files `out` and `err` (empty: the
// null device), and waits for it to end. Its exit code; -1 when an
// exception ended it, 127 when it could not be started.
// Starts of a program tried before its failure counts, and the pause
// between two.
constexpr int kStartAttempts = 5;
constexpr DWORD kStartRetryMilliseconds = 200;

int start_and_wait(std::wstring command_line, const std::string& dir, const std::string& out,
                   const std::string& err) {
  const HANDLE handles[] = {inheritable(L"NUL", false), inheritable(out.empty() ? L"NUL" : wide(out), true),
                            inheritable(err.empty() ? L"NUL" : wide(err), true)};
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  PROCESS_INFORMATION process{};
  const std::wstring folder = dir.empty() ? L"" : wide(dir);
  std::cout.flush();
  std::fflush(nullptr);
  // Wine, busy with many tests at once, now and then fails a start that
  // succeeds when tried again.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
    if (attempt > 0) ::Sleep(kStartRetryMilliseconds);
    started = ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               folder.empty() ? nullptr : folder.c_str(), &startup, &process) != 0;
    error = started ? 0 : ::GetLastError();
  }
  for (const HANDLE handle : handles) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  if (!started) {
    if (!err.empty()) std::ofstream(native(err), std::ios::app) << "could not start: error " << error << "\n";
    return 127;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Codes of the error severity are exceptions (an access violation ...).
  return code >= 0xC0000000u ? -1 : static_cast<int>(code);
}

// The status of a child that ended its test before the call it was started
// for, and the variable that tells a child its call:
// "call|out|err|plan", '|' being in no Windows name.
constexpr int kChildMissedItsCall = 117;
constexpr wchar_t kChildVariable[] = L"SEGDUR_TEST_CHILD";

// What a child of run_in_child is handed: the folders of TempDir the test
// made before the call, in order (the child's TempDir objects take them
// over, so that what the test wrote is where the child looks), and what the
// calls before this one returned.
struct Plan {
  std::vector<std::string> folders;
  std::vector<ChildResult> results;
};

// As a file: the number of folders, one per line, then per result its
// status and the sizes of its outputs on a line and both outputs.
void write_plan(const std::string& path, const Plan& plan) {
  std::ofstream file(std::filesystem::u8path(path), std::ios::binary);
  file << plan.folders.size() << '\n';
  for (const std::string& folder : plan.folders) file << folder << '\n';
  for (const ChildResult& r : plan.results) {
    file << r.exit_status << ' ' << r.out.size() << ' ' << r.err.size() << '\n' << r.out << r.err;
  }
}

Plan read_plan(const std::string& path) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  Plan plan;
  std::size_t folders = 0;
  file >> folders;
  file.ignore(1);
  plan.folders.resize(folders);
  for (std::string& folder : plan.folders) std::getline(file, folder);
  ChildResult r;
  std::size_t out_size = 0;
  std::size_t err_size = 0;
  while (file >> r.exit_status >> out_size >> err_size && file.get() == '\n') {
    r.out.assign(out_size, '\0');
    r.err.assign(err_size, '\0');
    file.read(r.out.data(), static_cast<std::streamsize>(out_size));
    file.read(r.err.data(), static_cast<std::streamsize>(err_size));
    plan.results.push_back(r);
  }
  return plan;
}

// In a child of run_in_child: the call it runs, the files its outputs go
// to, and its plan. Inactive in the process ctest starts.
struct ChildRole {
  bool active = false;
  int call = 0;
  std::string out, err;
  Plan plan;
};

const ChildRole& child_role() {
  static const ChildRole role = [] {
    ChildRole r;
    const std::string value = variable(kChildVariable, &r.active);
    if (!r.active) return r;
    ::SetEnvironmentVariableW(kChildVariable, nullptr);  // not for what the child starts
    std::istringstream fields(value);
    std::string call, plan;
    std::getline(fields, call, '|');
    std::getline(fields, r.out, '|');
    std::getline(fields, r.err, '|');
    std::getline(fields, plan);
    r.call = std::stoi(call);
    r.plan = read_plan(plan);
    return r;
  }();
  return role;
}

// The current test: its calls of run_in_child so far, the folders of its
// TempDir objects, and (in the process ctest starts) the calls' results.
struct TestState {
  int calls = 0;
  std::size_t folders_made = 0;
  Plan plan;
};

TestState& test_state() {
  static TestState state;
  return state;
}

class EachTestStartsAfresh : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { test_state() = TestState(); }
};

// TempDir objects made while one lives are this file's own: no test's.
int& own_folders() {
  static int depth = 0;
  return depth;
}

// A folder of this file's own.
TempDir own_folder() {
  struct Own {
    Own() { ++own_folders(); }
    ~Own() { --own_folders(); }
  } own;
  return TempDir();
}

// Makes standard stream `fd` (1 or 2) of this process, the C runtime's and
// the system's, the new file `path`, written as text.
void redirect(int fd, const std::string& path) {
  const HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::_Exit(126);
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_TEXT);
  if (opened < 0 || _dup2(opened, fd) != 0) std::_Exit(126);
  _close(opened);
  ::SetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                 reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

}  // namespace

ChildResult run_in_child(const std::function<void()>& body) {
  TestState& state = test_state();
  const int call = state.calls++;
  const ChildRole& role = child_role();
  if (role.active) {
    if (call < role.call) {
      const std::vector<ChildResult>& earlier = role.plan.results;
      return static_cast<std::size_t>(call) < earlier.size() ? earlier[call] : ChildResult();
    }
    std::cout.flush();
    std::fflush(nullptr);
    redirect(1, role.out);
    redirect(2, role.err);
    body();
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(0);
  }

  // The child's temporary folder, its TMP and TEMP: whatever the child
  // leaves there goes with it.
  const TempDir child_temporary = own_folder();
  const TempDir exchange = own_folder();
  const std::string plan = exchange.file("plan");
  write_plan(plan, state.plan);

  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::wstring binary(32768, L'\0');
  binary.resize(::GetModuleFileNameW(nullptr, binary.data(), static_cast<DWORD>(binary.size())));
  const std::wstring command_line = command_word(binary) + L" " + command_word(wide(filter)) +
                                    L" --gtest_also_run_disabled_tests --gtest_catch_exceptions=0";

  const wchar_t* const temporaries[] = {L"TMP", L"TEMP"};
  std::string saved[2];
  bool was_set[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    saved[k] = variable(temporaries[k], &was_set[k]);
    ::SetEnvironmentVariableW(temporaries[k], wide(child_temporary.path()).c_str());
  }
  ::SetEnvironmentVariableW(kChildVariable,
                            wide(std::to_string(call) + "|" + exchange.file("out") + "|" +
                                 exchange.file("err") + "|" + plan)
                                .c_str());
  ChildResult result;
  result.exit_status = start_and_wait(command_line, "", "", "");
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  for (int k = 0; k < 2; ++k) {
    ::SetEnvironmentVariableW(temporaries[k], was_set[k] ? wide(saved[k]).c_str() : nullptr);
  }

  result.out = text_of(exchange.read("out"));
  result.err = text_of(exchange.read("err"));
  if (result.exit_status == kChildMissedItsCall) {
    ADD_FAILURE() << "the child of call " << call << " of run_in_child in this test did not reach it: "
                  << result.err;
  }
  state.plan.results.push_back(result);
  return result;
}

std::string short_name(const std::string& path) {
  const std::filesystem::path long_path = std::filesystem::u8path(path);
  wchar_t buffer[MAX_PATH];
  const DWORD size = ::GetShortPathNameW(long_path.c_str(), buffer, MAX_PATH);
  if (size == 0 || size >= MAX_PATH) return long_path.filename().u8string();
  return std::filesystem::path(std::wstring(buffer, size)).filename().u8string();
}

ChildResult spawn_program(const std::string& program, const std::string& dir,
                          const std::vector<std::string>& args) {
  std::wstring command_line = command_word(wide(program));
  for (const std::string& argument : args) command_line += L" " + command_word(wide(argument));
  const TempDir exchange = own_folder();
  ChildResult result;
  result.exit_status = start_and_wait(command_line, dir, exchange.file("out"), exchange.file("err"));
  result.out = text_of(exchange.read("out"));
  result.err = text_of(exchange.read("err"));
  return result;
}

bool make_symlink(const std::string& target, const std::string& link) {
  // A child of run_in_child finds the links the test made before the call.
  std::error_code ignored;
  if (std::filesystem::is_symlink(native(link), ignored)) return true;
  // Wine's call succeeds and makes nothing: the link must be there.
  return ::CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
         std::filesystem::is_symlink(native(link), ignored);
}

TempDir::TempDir() {
  TestState& state = test_state();
  const bool of_the_test = own_folders() == 0;
  const std::size_t index = of_the_test ? state.folders_made++ : 0;
  const ChildRole& role = child_role();
  if (of_the_test && role.active && index < role.plan.folders.size()) {
    path_ = role.plan.folders[index];
    std::filesystem::create_directories(native(path_));
    return;
  }
  static unsigned count = 0;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string prefix = "segdur-test-" + std::to_string(::GetCurrentProcessId()) + "-";
  std::filesystem::path made;
  do {
    made = folder / (prefix + std::to_string(++count));
  } while (!std::filesystem::create_directory(made));
  path_ = made.u8string();
  if (of_the_test && !role.active) state.plan.folders.push_back(path_);
}

int run_all_tests(int argc, char** argv) {
  // A program that ends by an exception, this one or one it starts, ends
  // without a dialog or a debugger.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new EachTestStartsAfresh);
  const ChildRole& role = child_role();
  if (!role.active) return RUN_ALL_TESTS();
  // A child prints nothing of its own; it reaches its call and ends there,
  // or tells its parent how its test ended without it.
  delete listeners.Release(listeners.default_result_printer());
  delete listeners.Release(listeners.default_xml_generator());
  const bool passed = RUN_ALL_TESTS() == 0;
  std::ofstream(native(role.err), std::ios::binary)
      << "its test " << (passed ? "passed or skipped" : "failed") << " before call " << role.call
      << " of run_in_child\n";
  return kChildMissedItsCall;
}

#endif  // _WIN32

}  // namespace segdur::testing_support
