/*
 * Writes the collected duration statistics to disk: one duration file per vowel and per consonant,
 * one placement-vector file per letter, and a general report with a converted copy. The plain
 * duration files and the report are named from a prefix plus parts chosen by the three selectors
 * syllable_type, syllable_number and desired_word_position, so objects with different selectors
 * write separate files. Each directory is made under the working directory before its files are
 * written. write_general_statistics turns the sums into means in place before printing them, so
 * the sums are lost afterwards and a second call divides again.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "platform/fatal.h"
#include "platform/open_file.h"
#include "stats/duration_statistics.h"
#include "stats/letter_table.h"
#include "text/utility.h"

namespace segdur {

namespace {

// Parts of the export file names, indexed by the selector value.
constexpr const char* kSyllableTypeParts[] = {"_closedsyllables_", "_opensyllables_",
                                              "_allsyllables_"};
// Index 0 covers words of any syllable count and indices 1 to 7 give one to seven syllables; any
// other value, such as 8, adds nothing to the name.
constexpr const char* kSyllableNumberParts[] = {
    "all#syllables_", "in_1_syllable_", "in_2_syllable_", "in_3_syllable_",
    "in_4_syllable_", "in_5_syllable_", "in_6_syllable_", "in_7_syllable_"};
// Positions 3 and 4 name nothing.
constexpr const char* kWordPositionParts[] = {"word_init.txt", "word_mid.txt", "word_final.txt",
                                              "", "", "word_all.txt"};

// Headings of the context blocks of the general statistics file, by context.
constexpr const char* kContextHeadings[kVowelContextCount] = {
    "Vowel Means In Open Syllables\n",
    "Vowel Means In Closed Syllables\n",
    "Vowel Means Before Nasals\n",
    "Vowel Means Before NOT Nasals\n",
    "Vowel Means Before Before Voiced Fricative\n",
    "Vowel Means Before Before NOT Voiced Fricative\n",
    "Vowel Means Before Unvoiced Fricative\n",
    "Vowel Means Before NOT Unvoiced Fricative\n",
    "Vowel Means Before Voiced Stop vowels\n",
    "Vowel Means Before NOT Voiced Stop vowels\n",
    "Vowel Means Before Unvoiced Stop  vowels\n",
    "Vowel Means Before Before Not Unvoiced Stop vowels\n",
    "Vowel Means Before Semi-vowels\n",
    "Vowel Means Before NOT Semi-vowels\n"};

// parts[value] when value indexes the table, else "".
template <int count>
const char* part_of(const char* const (&parts)[count], int32_t value) {
  // A negative or too large selector yields "", so the name just skips that segment: syllable_type
  // 3 with the defaults gives "vowela" + "" + "all#syllables_" + "word_all.txt".
  return value >= 0 && value < count ? parts[value] : "";
}

// Creates the directory below the working directory; an existing one, or one
// that cannot be made, is passed over silently.
void make_directory(const char* name) {
  // The error_code overload reports failure instead of throwing, and the code ignores it, so an
  // existing directory is reused and a blocked one only shows when its file cannot be opened.
  std::error_code ignored;
  std::filesystem::create_directory(name, ignored);
}

// The path as a character array owned by the result.
std::unique_ptr<char[]> char_array(const std::string& path) {
  // Takes ownership of the array string_to_char_array returns, so it is freed when the result
  // leaves scope even if the write that uses it ends early.
  return std::unique_ptr<char[]>(string_to_char_array(path));
}

// A heading line, then each value on a line of its own, flushed after each.
void write_block(std::ofstream& out, const char* heading, const float* values, int count) {
  out << heading;
  // Flushing after each value leaves everything written so far in the file if a later step ends
  // the run.
  for (int k = 0; k < count; ++k) out << values[k] << '\n' << std::flush;
}

// sum / count in double precision, rounded to float once.
float divided(float sum, int32_t count) {
  // A zero count divides a zero sum as 0/0 and gives NaN instead of trapping, which is how a
  // letter with no tokens appears in the report. Example: sum 1.125 over count 2 gives 0.5625.
  return static_cast<float>(static_cast<double>(sum) / count);
}

}  // namespace

// Example: prefix "vowela" with selectors 0, 1, 0 gives
// "vowela_closedsyllables_in_1_syllable_word_init.txt".
std::string DurationStatistics::make_file_name(std::string prefix) {
  std::string name = std::move(prefix);
  name += part_of(kSyllableTypeParts, syllable_type);
  name += part_of(kSyllableNumberParts, syllable_number);
  // Positions 3 and 4, and any value outside 0 to 5, add nothing, so that name has no ".txt"
  // ending.
  name += part_of(kWordPositionParts, desired_word_position);
  return name;
}

void DurationStatistics::write_vector_files() {
  write_vowel_files();
  write_consonant_files();
}

void DurationStatistics::write_vowel_files() {
  make_directory("vowel_vectors");
  // Each letter is looked up again by write_vowel_vector, which returns without writing when the
  // letter has no vowel row.
  for (int v = 0; v < kVowelCount; ++v) write_vowel_vector(kVowelsInCodeOrder[v]);
  make_directory("vowel_piv_d_vectors");
  for (int v = 0; v < kVowelCount; ++v) write_vowel_PIVD_vector(kVowelsInCodeOrder[v]);
}

void DurationStatistics::write_consonant_files() {
  make_directory("consonant_vectors");
  for (int c = 0; c < kConsonantCount; ++c) write_consonant_vector(kConsonantsInCodeOrder[c]);
  make_directory("consonant_pivd_vectors");
  for (int c = 0; c < kConsonantCount; ++c) write_consonant_PIVD_vector(kConsonantsInCodeOrder[c]);
}

void DurationStatistics::write_vowel_vector(char letter) {
  const int v = vowel_row(letter);
  // vowel_row gives a negative value for a letter outside the vowel table; nothing is written
  // then.
  if (v < 0) return;
  const auto path =
      char_array("vowel_vectors/" + make_file_name(std::string("vowel") + kVowelTags[v]));
  write_float_vector_to_file(vowel_durations[v], path.get());
}

void DurationStatistics::write_vowel_PIVD_vector(char letter) {
  const int v = vowel_row(letter);
  if (v < 0) return;
  // The placement-vector name does not use the selectors, so objects with other selectors write to
  // the same file.
  const auto path = char_array(std::string("vowel_piv_d_vectors/piv_d_vowel_") + kVowelTags[v]);
  write_PID_V_vector_to_file(vowel_PIVD_vectors[v], path.get(), vector_mode);
}

void DurationStatistics::write_consonant_vector(char letter) {
  const int c = consonant_row(letter);
  if (c < 0) return;
  const auto path = char_array("consonant_vectors/" +
                               make_file_name(std::string("consonant") + kConsonantTags[c]));
  write_float_vector_to_file(consonant_durations[c], path.get());
}

void DurationStatistics::write_consonant_PIVD_vector(char letter) {
  const int c = consonant_row(letter);
  // Unlike the other three writers, an unknown letter ends the run here rather than being skipped.
  if (c < 0) fatal("illegal consonant\n error in consonant writing");
  const auto path =
      char_array(std::string("consonant_pivd_vectors/consonant_pivd_") + kConsonantTags[c]);
  write_PID_V_vector_to_file(consonant_PIVD_vectors[c], path.get(), vector_mode);
}

// Overwrites each sum with its mean and keeps the counts, so every later call divides the means
// again.
void DurationStatistics::compute_means() {
  for (int v = 0; v < kVowelCount; ++v) {
    vowel_sum[v] = divided(vowel_sum[v], vowel_count[v]);
    for (vowel_context_struct& context : contexts) {
      context.sum[v] = divided(context.sum[v], context.count[v]);
    }
  }
  for (int c = 0; c < kConsonantCount; ++c) {
    vowel_before_consonant_sum[c] =
        divided(vowel_before_consonant_sum[c], vowel_before_consonant_count[c]);
  }
}

void DurationStatistics::write_general_statistics() {
  make_directory("general");
  const std::string name = make_file_name("general");
  const std::string path = "general/" + name;
  std::ofstream out;
  // The file is opened before compute_means, so a report that cannot be opened ends the run while
  // the sums are still intact.
  open_output_or_die(out, path.c_str());

  compute_means();
  out << "General Statistical Information\n\n";
  out << " Syllable type syllable_number desired_word_position\n";
  out << syllable_type << "   " << syllable_number << "   " << desired_word_position << '\n'
      << std::flush;
  // The report has 161 lines: 4 heading lines, 1 + 8 for the vowel means, 1 + 21 before
  // consonants, and 14 context blocks of 1 + 8.
  write_block(out, "Vowel Means\n", vowel_sum, kVowelCount);
  write_block(out, "Vowel Means Before Consonants\n", vowel_before_consonant_sum,
              kConsonantCount);
  for (int k = 0; k < kVowelContextCount; ++k) {
    write_block(out, kContextHeadings[k], contexts[k].sum, kVowelCount);
  }
  // Closed before the conversion so that the converted copy reads the complete report.
  close_output_or_die(out, path.c_str());

  const auto in_path = char_array(path);
  const auto copy_path = char_array("general/C" + name);
  // The copy is written beside the report, its name being the report's name with a leading "C".
  convert_decimal_points(in_path.get(), copy_path.get());
}

}  // namespace segdur
