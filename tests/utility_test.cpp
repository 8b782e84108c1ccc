/*
 * Tests of the text utilities: the writers that put one value per line in a file, the integer
 * reader, the decimal-point converter, the string helpers, the vector printer, the index shuffle,
 * and mean and standard deviation. Cases that end the process with status 1 and a message on
 * standard error run inside run_in_child, so the test itself survives to check that message.
 * Written files are compared through read_text, so Windows line ends read back as "\n". The
 * shuffle tests seed rand with srand so its draws can be replayed by hand.
 */
#include "text/utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "test_support.h"

namespace segdur {
namespace {

using testing_support::capture_stdout;
using testing_support::run_in_child;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

TEST(UtilityWriters, OneValuePerLineInTheStreamsDefaultFormat) {
  TempDir dir;
  // 1234567 prints as 1.23457e+06 and 1e-7 as 1e-07, because the stream's default format keeps six
  // significant digits.
  write_float_vector_to_file({0.5f, 0.0625f, 1234567.0f, 1e-7f}, dir.file("fv").c_str());
  EXPECT_EQ(dir.read_text("fv"), "0.5\n0.0625\n1.23457e+06\n1e-07\n");
  const float floats[] = {2.5f, -3.0f};
  write_float_array_to_file(floats, 2, dir.file("fa").c_str());
  EXPECT_EQ(dir.read_text("fa"), "2.5\n-3\n");
  write_int_vector_to_file({3, -1, 0}, dir.file("iv").c_str());
  EXPECT_EQ(dir.read_text("iv"), "3\n-1\n0\n");
  const int ints[] = {7, 8, 9};
  // A count of 2 for a three-element array writes only its first two values.
  write_int_array_to_file(ints, 2, dir.file("ia").c_str());
  EXPECT_EQ(dir.read_text("ia"), "7\n8\n");
}

TEST(UtilityWriters, NothingToWriteTruncatesToAnEmptyFile) {
  TempDir dir;
  const int ints[] = {1};
  for (const char* name : {"a", "b", "c"}) dir.write(name, "old contents\n");
  write_int_array_to_file(ints, 0, dir.file("a").c_str());
  // A negative count writes nothing either, yet the old file is still truncated.
  write_int_array_to_file(ints, -2, dir.file("b").c_str());
  write_float_vector_to_file({}, dir.file("c").c_str());
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(dir.read(name), "") << name;
}

TEST(UtilityWriters, AFileThatCannotBeOpenedEndsTheRun) {
  TempDir dir;
  const std::string path = dir.file("no/such/dir/out.txt");
  auto r = run_in_child([&] { write_float_vector_to_file({1.0f}, path.c_str()); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Could not open file " + path + " to write\n");
  // An empty path cannot be opened; the message then shows two spaces where the name would be.
  r = run_in_child([&] { write_int_array_to_file(nullptr, 0, ""); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Could not open file  to write\n");
}

TEST(UtilityReader, ReadsIntegersUpToTheFirstTextThatIsNotOne) {
  TempDir dir;
  // "3x" yields 3 and then reading stops at 'x', so the 4 after it is never read.
  EXPECT_EQ(read_int_vector_from_file(dir.write("a", "1 2\n3x 4\n").c_str()),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(read_int_vector_from_file(dir.write("b", "\n  -5\n\t6").c_str()),
            (std::vector<int>{-5, 6}));
  EXPECT_EQ(read_int_vector_from_file(dir.write("c", "").c_str()), std::vector<int>{});
  // 99999999999 does not fit in an int, so reading stops there and the 8 after it is lost.
  EXPECT_EQ(read_int_vector_from_file(dir.write("d", "7 99999999999 8").c_str()),
            std::vector<int>{7});
  const std::string missing = dir.file("missing");
  auto r = run_in_child([&] { read_int_vector_from_file(missing.c_str()); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Could not open file " + missing + " to read\n");
}

TEST(UtilityDecimalPoints, OneWordPerLineWithCommasForPointsAndNotgivenPutsAPInFront) {
  TempDir dir;
  std::string in = dir.write("in.txt", "a 1.5\n\n  2.25.1\t\n");
  convert_decimal_points(in.c_str(), dir.file("out.txt").c_str());
  // Whitespace of any kind splits words, blank lines give nothing, and every '.' becomes ',', even
  // a second one in a word.
  EXPECT_EQ(dir.read_text("out.txt"), "a\n1,5\n2,25,1\n");

  // Relative paths from here on resolve inside dir, so the derived "P" path lands there too.
  ScopedWorkingDirectory cwd(dir.path());
  dir.write("dir/f.txt", "0.5\n");
  dir.write("Pdir/.keep", "");
  // "notgiven" derives the output path by putting P in front of the input path: dir/f.txt becomes
  // Pdir/f.txt. That folder must already exist, which is why .keep was written into it.
  convert_decimal_points("dir/f.txt", "notgiven");
  EXPECT_EQ(dir.read_text("Pdir/f.txt"), "0,5\n");
  // Only the exact, case-sensitive word "notgiven" is special; "notgiven2" and "Notgiven" are
  // ordinary output names.
  convert_decimal_points("dir/f.txt", "notgiven2");
  EXPECT_EQ(dir.read_text("notgiven2"), "0,5\n");
  convert_decimal_points("dir/f.txt", "Notgiven");
  EXPECT_EQ(dir.read_text("Notgiven"), "0,5\n");
}

TEST(UtilityDecimalPoints, OpenFailuresEndTheRunAndTheInputIsCheckedFirst) {
  TempDir dir;
  const std::string missing = dir.file("missing.txt");
  const std::string out = dir.file("out.txt");
  auto r = run_in_child([&] { convert_decimal_points(missing.c_str(), out.c_str()); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Could not open file " + missing + " to read\n");
  // The input is opened first, so a missing input ends the run before any output file is created.
  EXPECT_FALSE(std::ifstream(out).is_open());

  const std::string in = dir.write("in.txt", "1.5\n");
  const std::string bad_out = dir.file("no/dir/out.txt");
  r = run_in_child([&] { convert_decimal_points(in.c_str(), bad_out.c_str()); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Could not open file " + bad_out + " to write\n");
  // "notgiven" names the derived path in the message.
  r = run_in_child([&] { convert_decimal_points(in.c_str(), "notgiven"); });
  EXPECT_EQ(r.exit_status, 1);
  // The P is put in front of the whole input path as given, here an absolute path.
  EXPECT_EQ(r.err, "Could not open file P" + in + " to write\n");
}

// A directory opens as a stream that reads as empty; every reader refuses it
// like a missing file, and convert_decimal_points creates no output for it.
TEST(UtilityReaders, ADirectoryIsRefusedWithTheReadMessage) {
  TempDir dir;
  const std::string folder = dir.file("folder");
  dir.write("folder/.keep", "");
  const std::string out = dir.file("out.txt");
  auto r = run_in_child([&] { read_int_vector_from_file(folder.c_str()); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + folder + " to read\n");
  r = run_in_child([&] { convert_decimal_points(folder.c_str(), out.c_str()); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not open file " + folder + " to read\n");
  EXPECT_FALSE(std::ifstream(out).is_open());
  // A directory as the output is refused with the write message.
  const std::string in = dir.write("in.txt", "1.5\n");
  r = run_in_child([&] { convert_decimal_points(in.c_str(), folder.c_str()); });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Could not open file " + folder + " to write\n");
}

TEST(UtilityStrings, CharArrayCopiesEveryByteAndEndsWithNul) {
  char* empty = string_to_char_array("");
  EXPECT_EQ(empty[0], '\0');
  delete[] empty;
  // The string holds an embedded NUL and a high byte. Comparing five characters checks all four
  // bytes plus the terminator.
  const std::string s("a\0\xE7Z", 4);
  char* copy = string_to_char_array(s);
  EXPECT_EQ(std::string(copy, 5), s + std::string(1, '\0'));
  delete[] copy;
}

TEST(UtilityStrings, FindCharPositionsListsEveryMatchAscending) {
  EXPECT_EQ(find_char_positions("abca", 'a'), (std::vector<int>{0, 3}));
  EXPECT_EQ(find_char_positions("", 'a'), std::vector<int>{});
  // Positions count bytes, so a high byte between the matches still occupies index 2.
  EXPECT_EQ(find_char_positions("ZZ\xFFZ", 'Z'), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(find_char_positions("a\xFF", '\xFF'), std::vector<int>{1});
}

TEST(UtilityPrint, DumpsAnEmptyLineThenTheElements) {
  // Every element is followed by a space, and one newline ends the dump.
  EXPECT_EQ(capture_stdout([] { print_vector({3, 1}); }), "\nVector Contents : 3 1 \n");
  EXPECT_EQ(capture_stdout([] { print_vector({}); }), "\nVector Contents : \n");
}

TEST(UtilityShuffle, ResultIsAlwaysAPermutation) {
  // The fixed seed makes the drawn permutations the same on every run.
  std::srand(12345);
  for (int n : {1, 2, 7, 100}) {
    std::vector<int> v = make_shuffled_index_vector(n);
    std::sort(v.begin(), v.end());
    std::vector<int> expected(static_cast<std::size_t>(n));
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(v, expected) << n;
  }
}

TEST(UtilityShuffle, CallsRandOncePerPositionAndSwapsWithTheWholeRange) {
  std::srand(99);
  // These are the first four draws after seed 99; they let the shuffle be predicted and let its
  // number of draws be counted.
  const int r0 = std::rand(), r1 = std::rand(), r2 = std::rand(), after = std::rand();
  // By hand: start 0 1 2; swap position 0, then 1, then 2 with rand() % 3.
  std::vector<int> expected{0, 1, 2};
  std::swap(expected[0], expected[static_cast<std::size_t>(r0 % 3)]);
  std::swap(expected[1], expected[static_cast<std::size_t>(r1 % 3)]);
  std::swap(expected[2], expected[static_cast<std::size_t>(r2 % 3)]);
  std::srand(99);
  EXPECT_EQ(make_shuffled_index_vector(3), expected);
  // After three draws, the next rand is the fourth value drawn above.
  EXPECT_EQ(std::rand(), after);  // exactly three calls

  std::srand(99);
  EXPECT_EQ(make_shuffled_index_vector(1), std::vector<int>{0});
  // n = 1 takes one draw, so the next rand is the second value, r1.
  EXPECT_EQ(std::rand(), r1);  // one call

  for (int n : {0, -4}) {
    std::srand(99);
    EXPECT_TRUE(make_shuffled_index_vector(n).empty());
    // For n of 0 or below nothing is drawn, so the next rand is still the first value, r0.
    EXPECT_EQ(std::rand(), r0) << n;  // no call
  }
}

TEST(UtilityMean, AccumulatesInDoubleAndGivesNaNWhenEmpty) {
  EXPECT_EQ(mean({1.0f, 2.0f}), 1.5f);
  EXPECT_TRUE(std::isnan(mean({})));
  // Summed in float, both 1s would be lost next to 2^24.
  EXPECT_EQ(mean({16777216.0f, 1.0f, 1.0f}), 5592406.0f);
}

TEST(UtilityStandardDeviation, SampleDeviationWithFloatRoundedSums) {
  EXPECT_EQ(standard_deviation({}), 0.0f);
  EXPECT_EQ(standard_deviation({5.0f}), 0.0f);
  // The mean is 2.5 and the squared deviations sum to 2.25 + 0.25 + 0.25 + 2.25 = 5. Dividing by n
  // - 1 = 3 gives this sample deviation.
  EXPECT_FLOAT_EQ(standard_deviation({1.0f, 2.0f, 3.0f, 4.0f}), std::sqrt(5.0f / 3.0f));
  EXPECT_EQ(standard_deviation({2.0f, 2.0f, 2.0f}), 0.0f);

  // The sum of squares is rounded to float after every addition: next to
  // 2^25 each added 1 is lost, so the 200 small deviations count for nothing.
  std::vector<float> values{4096.0f, -4096.0f};
  // The mean is 0, and 4096² twice is 2^25. Floats near 2^25 are spaced 4 apart, so each added 1
  // rounds away. The 202 values divide by n - 1 = 201.
  for (int i = 0; i < 100; ++i) {
    values.push_back(1.0f);
    values.push_back(-1.0f);
  }
  const float expected = static_cast<float>(
      static_cast<double>(std::sqrt(33554432.0f)) / std::sqrt(201.0));
  // Exact double arithmetic would keep the 200 ones: 33554432 + 200 = 33554632.
  const float unrounded = static_cast<float>(std::sqrt(33554632.0) / std::sqrt(201.0));
  // The two results must differ in float; otherwise the next check could not tell float-rounded
  // sums from exact ones.
  ASSERT_NE(expected, unrounded);
  EXPECT_EQ(standard_deviation(values), expected);
}

}  // namespace
}  // namespace segdur
