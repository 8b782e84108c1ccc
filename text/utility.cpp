/*
 * Small file and data helpers used around the text analysis. Arrays and vectors of numbers are
 * written one value per line to a new or truncated file, and whole files of integers are read
 * back. convert_decimal_points copies a file with every '.' turned into ','. The rest are
 * stand-alone helpers for strings, shuffled index vectors, the mean and the standard deviation.
 * Every file open, read or close goes through the platform's die-on-failure checks, so a failure
 * ends the run.
 */
#include "text/utility.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <utility>

#include "platform/fatal.h"
#include "platform/open_file.h"
#include "platform/same_file.h"

namespace segdur {

namespace {

// Opens `path` for writing in text mode (created or truncated) or ends the run.
std::ofstream open_for_writing(const char* path) {
  std::ofstream out;
  open_output_or_die(out, path);
  return out;
}

// Opens `path` for reading in text mode or ends the run (a directory too).
std::ifstream open_for_reading(const char* path) {
  std::ifstream in;
  open_input_or_die(in, path);
  return in;
}

// One value per line, each line flushed.
template <typename T>
void write_values(const T* values, std::size_t n, const char* path) {
  // The stream is returned by move from open_for_writing.
  std::ofstream out = open_for_writing(path);
  for (std::size_t i = 0; i < n; ++i) out << values[i] << std::endl;
  close_output_or_die(out, path);
}

// A zero or negative count writes nothing, but the file is still created or truncated.
std::size_t count_of(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

void write_int_array_to_file(const int* values, int n, const char* path) {
  write_values(values, count_of(n), path);
}

void write_float_array_to_file(const float* values, int n, const char* path) {
  write_values(values, count_of(n), path);
}

void write_int_vector_to_file(std::vector<int> values, const char* path) {
  write_values(values.data(), values.size(), path);
}

void write_float_vector_to_file(std::vector<float> values, const char* path) {
  write_values(values.data(), values.size(), path);
}

std::vector<int> read_int_vector_from_file(const char* path) {
  std::ifstream in = open_for_reading(path);
  std::vector<int> result;
  int value = 0;
  while (in >> value) result.push_back(value);
  check_read_or_die(in, path);
  in.close();
  return result;
}

void convert_decimal_points(const char* in, const char* out) {
  std::ifstream input = open_for_reading(in);
  std::string out_path;
  // With "notgiven", the output path is "P" followed by the input path, e.g. "data.txt" becomes
  // "Pdata.txt".
  if (out != nullptr) out_path = std::strcmp(out, "notgiven") == 0 ? "P" + std::string(in) : out;
  const char* output_path = out != nullptr ? out_path.c_str() : nullptr;
  // Truncating the input would leave nothing to copy.
  if (FileIdentity(output_path).is_same_file(in)) fatal_output_is_input(output_path);
  // The whole input is read before the output is created, so a failed read
  // leaves no half-converted copy.
  std::vector<std::string> words;
  std::string word;
  // Words are split on white space and written one per line, so the line layout is not kept.
  // Example: "1.5 2.25" becomes "1,5" and "2,25" on separate lines.
  while (input >> word) {
    for (char& c : word) {
      if (c == '.') c = ',';
    }
    words.push_back(word);
  }
  check_read_or_die(input, in);
  input.close();
  std::ofstream output = open_for_writing(output_path);
  for (const std::string& converted : words) output << converted << std::endl;
  close_output_or_die(output, output_path);
}

char* string_to_char_array(std::string s) {
  // The caller owns the array and must release it with delete[]. Any NUL bytes inside s are copied
  // as they are.
  char* array = new char[s.size() + 1];
  std::memcpy(array, s.data(), s.size());
  array[s.size()] = '\0';
  return array;
}

std::vector<int> find_char_positions(std::string text, char c) {
  std::vector<int> positions;
  // Positions come out in ascending order. An absent character yields an empty vector.
  for (auto p = text.find(c); p != std::string::npos; p = text.find(c, p + 1)) {
    positions.push_back(static_cast<int>(p));
  }
  return positions;
}

void print_vector(std::vector<int> v) {
  std::cout << std::endl << "Vector Contents : ";
  for (int x : v) std::cout << x << " ";
  std::cout << std::endl;
}

std::vector<int> make_shuffled_index_vector(int n) {
  std::vector<int> v;
  if (n <= 0) return v;
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(i);
  // Each index i is swapped with std::rand() % n. The order depends on the std::rand seed, so an
  // unseeded run repeats the same order.
  for (int i = 0; i < n; ++i) {
    const int j = std::rand() % n;
    std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)]);
  }
  return v;
}

float mean(std::vector<float> values) {
  double sum = 0.0;
  for (float x : values) sum += x;
  // Summing in double limits rounding error on long inputs. An empty vector gives 0.0/0.0, which
  // is NaN under IEEE arithmetic.
  return static_cast<float>(sum / static_cast<double>(values.size()));
}

// Returns sqrt(sum of squared deviations / (n - 1)), the sample standard deviation. Example: {1,
// 3} has mean 2 and squared sum 2, so the result is sqrt(2)/1 ≈ 1.414. With one value the squared
// sum, and so the result, is 0.
float standard_deviation(std::vector<float> values) {
  const float m = mean(values);
  float t = 0.0f;
  for (float x : values) {
    const double d = static_cast<double>(x) - static_cast<double>(m);
    t = static_cast<float>(static_cast<double>(t) + std::pow(d, 2.0));
  }
  const float r = static_cast<float>(std::sqrt(static_cast<double>(t)));
  const std::size_t n = values.size();
  // With fewer than two values there is no n - 1 to divide by, so the root of the sum is returned
  // as it is.
  if (n < 2) return r;
  return static_cast<float>(static_cast<double>(r) / std::sqrt(static_cast<double>(n - 1)));
}

}  // namespace segdur
