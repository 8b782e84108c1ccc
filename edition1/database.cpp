/*
 * Holds the triphone records read from a list, trains them on sentence tokens, tests them, and
 * writes a report on the error. Database is a TriphoneTable of triphone_struct records plus
 * run-wide and per-letter statistics. The calls run in this order: read clears the statistics and
 * loads the list. train adds each listed token to its record. compute_means turns the record
 * totals and letter totals into means. test estimates every listed token and adds up its error.
 * finalize_statistics divides those sums. write_performance prints them.
 */
#include "edition1/database.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <ostream>
#include <utility>

#include "model/record_totals.h"
#include "model/table_values.h"
#include "platform/replaced_file.h"

namespace segdur::edition1 {

// TriphoneTable's list reading calls this once on its working record before copying each key into
// it.
void triphone_struct::init() { init_record_totals(*this); }

namespace {

// Sets every entry of `values` to 0.
template <class T, std::size_t N>
void zero(T (&values)[N]) {
  // T{} is zero for arithmetic types. N comes from the array's own type, so every entry is
  // covered.
  std::fill(values, values + N, T{});
}

}  // namespace

// Clears every sum and count that train, compute_means, test and finalize_statistics add into or
// divide.
void Database::zero_statistics() {
  mean_abs_error = 0;
  mean_rel_error = 0;
  predicted_count = 0;
  zero(test_count_vowel);
  zero(test_count_consonant);
  zero(train_count_vowel);
  zero(train_count_consonant);
  zero(mean_duration_vowel);
  zero(mean_duration_consonant);
  zero(rel_error_vowel);
  zero(rel_error_consonant);
}

void Database::read(const char* path, int max_entries) {
  // opened_list ends the run when the list cannot be opened, so read never sees a closed stream.
  read(opened_list(path), path, max_entries);
}

void Database::read(std::ifstream&& list, const char* path, int max_entries) {
  // The statistics are cleared before the list is read. The records are not: a second read appends
  // to the ones already held.
  zero_statistics();
  TriphoneTable::read(std::move(list), path, max_entries);
}

void Database::train(SentenceVectors sentence) {
  // for_each_listed skips tokens whose triphone has no record, so they add nothing to training.
  for_each_listed(sentence, [this](int index, const triphone_PIVD_struct& element) {
    update_database(index, element.duration, element.place_info_struct);
  });
}

void Database::update_database(int index, float duration, place_info_struct place) {
  add_training_token(record(index), duration, place);
}

void Database::compute_means() {
  for (triphone_struct& r : all_records()) {
    // Until here mean_duration holds training totals, and afterwards it holds what mean_of gives.
    // Running compute_means again would apply mean_of to values that are already means.
    r.mean_duration = mean_of(r.mean_duration, r.count);
    divide_cells(r.cells);
  }
  add_letter_durations(get_records(), mean_duration_vowel, train_count_vowel,
                       mean_duration_consonant, train_count_consonant);
  int tokens = 0;
  // tokens collects a count that both calls add to. Nothing here reads it afterwards.
  per_letter_means(mean_duration_vowel, train_count_vowel, kVowelCount, &tokens);
  per_letter_means(mean_duration_consonant, train_count_consonant, kConsonantCount, &tokens);
}

void Database::test(SentenceVectors sentence) {
  for_each_listed(sentence, [this](int index, const triphone_PIVD_struct& element) {
    evaluate(index, element.duration, element.place_info_struct);
  });
}

void Database::evaluate(int index, float actual, place_info_struct /*place*/) {
  triphone_struct& r = record(index);
  // Index kNameCentreCopy holds the copy of the centre letter that read_list stores.
  CentreLetter letter = classify_centre_letter(r.name[kNameCentreCopy]);
  // A record with no usable mean falls back on the mean duration of its centre letter, kept
  // separately for vowels and consonants.
  float estimate = is_set(r.mean_duration)
                       ? r.mean_duration
                       : letter_mean_estimate(letter, mean_duration_vowel, mean_duration_consonant);
  float error = std::fabs(actual - estimate);
  add_record_error(r, estimate, error);
  mean_abs_error += error;
  // The relative error divides by actual, so it is taken only when actual is set.
  if (is_set(actual)) {
    float relative = error / actual;
    mean_rel_error += relative;
    // A centre letter that is neither vowel nor consonant still adds to mean_rel_error, but to no
    // per-letter sum.
    if (letter.kind == CentreLetter::kVowel) {
      rel_error_vowel[letter.code] += relative;
      test_count_vowel[letter.code] += 1;
    } else if (letter.kind == CentreLetter::kConsonant) {
      rel_error_consonant[letter.code] += relative;
      test_count_consonant[letter.code] += 1;
    }
  }
  // predicted_count counts only tokens with a set estimate, although mean_abs_error above takes
  // every token's error.
  if (is_set(estimate)) predicted_count += 1;
}

void Database::finalize_statistics() {
  divide_record_errors(all_records());
  int tokens = 0;
  per_letter_means(rel_error_vowel, test_count_vowel, kVowelCount, &tokens);
  per_letter_means(rel_error_consonant, test_count_consonant, kConsonantCount, &tokens);
  const float predicted = static_cast<float>(predicted_count);
  // Both sums are divided by predicted_count; for example, errors 0.02 and 0.04 over 2 predicted
  // tokens give 0.03. A zero count makes these float divisions give infinity or NaN.
  mean_abs_error = mean_abs_error / predicted;
  mean_rel_error = mean_rel_error / predicted;
}

void Database::write_performance() const {
  ReplacedFile report(kPerformanceReportPath);
  std::ostream& out = report.stream();
  out << "Results of Triphone Modelling\n";
  out << "For triphones \n";
  out << "\nGeneral Error " << mean_abs_error << "\n";
  // The relative error is printed scaled by kPercent.
  out << "\nGeneral Error Percentage " << mean_rel_error * kPercent << "\n";
  write_letter_summary(out, rel_error_vowel, rel_error_consonant, mean_duration_vowel,
                       mean_duration_consonant);
  report.commit_or_die();
}

}  // namespace segdur::edition1
