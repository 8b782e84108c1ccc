// What Windows alone does to a report: another process holding it open, two
// runs placing theirs at once, Ctrl-C while the temporary is pending.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/windows/handle.h"
#include "program_runner.h"
#include "test_support.h"

namespace segdur {
namespace {

using testing_support::ChildResult;
using testing_support::kReport;
using testing_support::TempDir;

// The number of lines of a file.
std::size_t lines_of(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The names in `dir` that start with the report's name and a dot: temporaries.
std::vector<std::string> temporaries(const TempDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : testing_support::file_names(dir)) {
    if (name.rfind(std::string(kReport) + ".", 0) == 0) found.push_back(name);
  }
  return found;
}

// The previous report opened as an editor without delete sharing holds it,
// for `milliseconds` (or the whole run when negative).
TEST(WindowsReport, AHeldReportIsTriedAgainThenKeptBesideItAndNamed) {
  const std::string complete = testing_support::text_of(
      testing_support::expected_report(testing_support::programs().front()));
  for (const int milliseconds : {-1, 1000}) {
    SCOPED_TRACE(milliseconds);
    TempDir dir;
    testing_support::copy_small_corpus(dir);
    dir.write(kReport, "previous\n");
    HANDLE held = ::CreateFileW(std::filesystem::u8path(dir.file(kReport)).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([&] {
      if (milliseconds < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      ::CloseHandle(held);
    });
    const ChildResult r = testing_support::run_program(SEGDUR2_PATH, dir, {"labels.txt", "out.txt"});
    release.join();
    if (milliseconds < 0) ::CloseHandle(held);
    const std::vector<std::string> kept = temporaries(dir);
    if (milliseconds < 0) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.err, "Could not write file performance_triphone.txt: the complete report is in " + kept[0] + "\n");
      EXPECT_EQ(dir.read(kReport), "previous\n");
      EXPECT_EQ(lines_of(dir.read_text(kept[0])), lines_of(complete));
    } else {
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_TRUE(kept.empty());
      EXPECT_EQ(lines_of(dir.read_text(kReport)), lines_of(complete));
    }
  }
}

TEST(WindowsReport, TwoRunsAtOnceInOneFolderBothPlaceAWholeReport) {
  const std::vector<testing_support::Program> both = testing_support::programs();
  TempDir dir;
  testing_support::copy_small_corpus(dir);
  for (int pair = 0; pair < 10; ++pair) {
    SCOPED_TRACE(pair);
    ChildResult first;
    std::thread other([&] { first = testing_support::run_program(both[0].path, dir, {"labels.txt", "out2.txt"}); });
    const ChildResult second = testing_support::run_program(both[1].path, dir, {"labels.txt", "out1.txt"});
    other.join();
    EXPECT_EQ(first.exit_status, 0) << first.err;
    EXPECT_EQ(second.exit_status, 0) << second.err;
    const std::size_t lines = lines_of(dir.read_text(kReport));
    EXPECT_TRUE(lines == lines_of(testing_support::expected_report(both[0])) ||
                lines == lines_of(testing_support::expected_report(both[1])))
        << lines;
    EXPECT_EQ(testing_support::file_names(dir), testing_support::small_corpus_names_and({"out1.txt", "out2.txt", kReport}));
  }
}

// Ctrl-C reaches every process of a console: this test's own console, made
// for it, in which the test itself then ignores Ctrl-C.
TEST(WindowsReport, CtrlCRemovesThePendingTemporaryAndKeepsThePreviousReport) {
  ::FreeConsole();
  if (::AllocConsole() == 0) GTEST_SKIP() << "no console of its own to send Ctrl-C in";
  TempDir dir;
  dir.write(kReport, "previous\n");
  std::wstring command = L"\"" + std::filesystem::u8path(SEGDUR_INTERRUPTED_REPORT_PATH).wstring() +
                         L"\" " + std::filesystem::path(kReport).wstring() + L" waiting.txt";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_NE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             std::filesystem::u8path(dir.path()).c_str(), &startup, &child),
            0);
  for (int k = 0; k < 200 && !std::filesystem::exists(std::filesystem::u8path(dir.file("waiting.txt"))); ++k) {
    ::Sleep(50);
  }
  EXPECT_EQ(temporaries(dir).size(), 1u);
  // Ignored here from now on; a child inherits it, so not before.
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  EXPECT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0);
  const DWORD waited = ::WaitForSingleObject(child.hProcess, 10000);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(child.hProcess, 9);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "Ctrl-C did not end the run";
  EXPECT_TRUE(temporaries(dir).empty());
  EXPECT_EQ(dir.read(kReport), "previous\n");
}

}  // namespace
}  // namespace segdur
