// Inputs saved on Windows, run through segdur2 on the small corpus under the
// frozen clock: a UTF-8 byte-order mark in front of an input changes
// nothing, a UTF-16 list ends the run before anything is created, and a
// start that only resembles a mark is read as it stands.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "program_runner.h"
#include "test_support.h"

namespace segdur {
namespace {

using testing_support::ChildResult;
using testing_support::TempDir;

enum class Outcome {
  kSkipped,  // the run equals the run on the unmarked corpus
  kKept,     // the prefix stays part of the label list's first path, "a.lab"
  kUtf16,    // the run ends with the UTF-16 message, creating nothing
  kAlone,    // the file holds the prefix alone: an empty list
};

// The small corpus with `prefix` put in front of the input `file`.
struct MarkedInput {
  const char* name;
  const char* file;
  std::string prefix;
  Outcome outcome;
};

void PrintTo(const MarkedInput& c, std::ostream* os) { *os << c.name; }

class WindowsText : public ::testing::TestWithParam<MarkedInput> {};

TEST_P(WindowsText, MarkIsSkippedUtf16IsRefusedLookalikesReadAsTheyStand) {
  const MarkedInput& c = GetParam();
  const bool refused = c.outcome == Outcome::kUtf16 || c.outcome == Outcome::kAlone;
#ifndef _WIN32
  if (!refused && !testing_support::has_faketime()) GTEST_SKIP() << "no faketime";
#endif
  TempDir dir;
  testing_support::copy_small_corpus(dir);
  dir.write(c.file, c.prefix + (c.outcome == Outcome::kAlone ? "" : dir.read(c.file)));
  const testing_support::Program segdur2 = testing_support::programs().front();
  std::string expected_stdout = testing_support::expected_stdout(segdur2);
  std::string expected_report = testing_support::expected_report(segdur2);
#ifdef _WIN32
  // The expected files hold a split of glibc's generator: here the unmarked
  // corpus, run with the same split, gives what is expected.
  TempDir unmarked;
  testing_support::copy_small_corpus(unmarked);
  const auto [r, reference] =
      testing_support::run_with_one_split(SEGDUR2_PATH, dir, unmarked, {"labels.txt", "out.txt"});
  expected_stdout = reference.out;
  expected_report = unmarked.read(testing_support::kReport);
  if (c.outcome == Outcome::kKept) {
    // A name that is no UTF-8 names no file on Windows: the run ends at it.
    const std::string::size_type line = expected_stdout.find(" a.lab\n");
    ASSERT_NE(line, std::string::npos) << expected_stdout;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, expected_stdout.substr(0, line) + " " + c.prefix + "a.lab\n");
    EXPECT_EQ(r.err, "Could not open file " + c.prefix + "a.lab to read\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file(testing_support::kReport)));
    return;
  }
#else
  if (c.outcome == Outcome::kKept) {
    dir.write(c.prefix + "a.lab", dir.read("a.lab"));
    expected_stdout.replace(expected_stdout.find(" a.lab\n"), 7, " " + c.prefix + "a.lab\n");
  }

  const ChildResult r =
      testing_support::run_program(SEGDUR2_PATH, dir, {"labels.txt", "out.txt"}, !refused);
#endif
  if (refused) {
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.outcome == Outcome::kAlone
                         ? "No triphone in list hepsi.txt\n"
                         : std::string("Could not read file ") + c.file + ": it is UTF-16 text\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file(testing_support::kReport)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    return;
  }
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected_stdout);
  EXPECT_EQ(dir.read(testing_support::kReport), expected_report);
}

// A corpus in a folder of Turkish names, listed by Notepad (UTF-8 with a
// mark), and an output of a Turkish name: each is found by its name.
TEST(WindowsText, TurkishNamesInTheListAndTheArgumentsAreFound) {
  TempDir dir;
  testing_support::copy_small_corpus(dir);
  const std::string folder = "Çalışma";
  const char* const files[] = {"a.lab", "b.lab", "c.lab"};
  const char* const names[] = {"çay.lab", "şeker.lab", "ığdır.lab"};
  std::string list = "\xEF\xBB\xBF";
  for (int k = 0; k < 3; ++k) {
    dir.write(folder + "/" + names[k], dir.read(files[k]));
    list += folder + "/" + names[k] + "\n";
  }
  dir.write("etiketler.txt", list);
  const ChildResult r = testing_support::run_program(SEGDUR2_PATH, dir, {"etiketler.txt", "çıktı.txt"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(" Çalışma/ığdır.lab\n"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir.file("çıktı.txt"))));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir.file(testing_support::kReport))));
}

INSTANTIATE_TEST_SUITE_P(
    Segdur2, WindowsText,
    ::testing::Values(
        MarkedInput{"MarkOnLabelList", "labels.txt", "\xEF\xBB\xBF", Outcome::kSkipped},
        MarkedInput{"MarkOnTriphoneList", "hepsi.txt", "\xEF\xBB\xBF", Outcome::kSkipped},
        // The header up to the first '#' is discarded, the mark with it.
        MarkedInput{"MarkOnLabeledFile", "a.lab", "\xEF\xBB\xBF", Outcome::kSkipped},
        // Read as bytes: Ctrl-Z ends no file.
        MarkedInput{"CtrlZInLabeledFileHeader", "a.lab", "\x1A", Outcome::kSkipped},
        MarkedInput{"TriphoneListOfTheMarkAlone", "hepsi.txt", "\xEF\xBB\xBF", Outcome::kAlone},
        MarkedInput{"HalfMarkOnLabelList", "labels.txt", "\xEF\xBB", Outcome::kKept},
        MarkedInput{"HalfUtf16MarkOnLabelList", "labels.txt", "\xFE", Outcome::kKept},
        MarkedInput{"LittleEndianLabelList", "labels.txt", "\xFF\xFE", Outcome::kUtf16},
        MarkedInput{"BigEndianLabelList", "labels.txt", "\xFE\xFF", Outcome::kUtf16},
        MarkedInput{"LittleEndianTriphoneList", "hepsi.txt", "\xFF\xFE", Outcome::kUtf16},
        MarkedInput{"BigEndianTriphoneList", "hepsi.txt", "\xFE\xFF", Outcome::kUtf16}),
    [](const ::testing::TestParamInfo<MarkedInput>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace segdur
