/*
 * A Sentence analysed in "do" mode that also holds one duration per position of the analysed text.
 * The constructor analyses the text first and then aligns the durations with the analysed text,
 * shifting them right by the number of characters the analysis added. Only after that can it build
 * the two output vectors. Each vector has one entry per inner position 1..size-2, holding that
 * position's triphone and its place info; the PIVD entries also hold the letter and its duration.
 */
#include "text/sentence_vectors.h"

#include <cstring>
#include <utility>

#include "platform/fatal.h"

namespace segdur {

namespace {

// The triphone of position i of `t` (0 < i < t.size() - 1) and a NUL.
void fill_triphone(char (&triphone)[4], const std::string& t, std::size_t i) {
  // Precondition: 1 <= i and i + 1 < t.size(). The builders' loop bounds guarantee both.
  triphone[0] = t[i - 1];
  triphone[1] = t[i];
  triphone[2] = t[i + 1];
  triphone[3] = '\0';
}

}  // namespace

SentenceVectors::SentenceVectors(std::string text, std::vector<float> durations) {
  // Replaces this object's Sentence part with the analysis of `text`. From here on, this->text is
  // the analysed text, which may be longer than the parameter.
  Sentence::operator=(Sentence(text, "do"));

  // Durations are kept by position of the analysed text: a separator that the
  // analysis put in front has no duration of its own.
  const std::size_t length = this->text.size();
  // Example: parameter "ab." (3 chars) analysed to 4 chars gives an offset of 1. Then 4 - 1 - 1 =
  // 2 durations are needed.
  const std::size_t offset = length > text.size() ? length - text.size() : 0;
  // The builders read durations[i] for i up to length - 2, so after the shift there must be at
  // least length - 1 entries. Texts shorter than 3 build nothing and are not checked.
  if (length >= 3 && durations.size() + offset < length - 1) {
    fatal("\n Too few durations for the sentence " + text + " : " +
          std::to_string(durations.size()) + " given, " + std::to_string(length - 1 - offset) +
          " needed\n");
  }
  durations.insert(durations.begin(), offset, 0.0f);
  this->durations = std::move(durations);

  build_PIV_vector();
  build_triphone_PIVD_vector();
}

std::vector<triphone_PIVD_struct> SentenceVectors::get_triphone_PIVD_vector() const {
  return triphone_PIVD_vector;
}

std::vector<triphone_PIV_struct> SentenceVectors::get_PIV_vector() const { return PIV_vector; }

void SentenceVectors::build_PIV_vector() {
  const std::string t = get_text();
  if (t.size() > 2) PIV_vector.reserve(t.size() - 2);
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    triphone_PIV_struct element;
    // Zeroing the whole struct, padding included, gives every element the same bytes for the same
    // content.
    std::memset(&element, 0, sizeof element);
    fill_triphone(element.triphone, t, i);
    element.place_info_struct = info_place(static_cast<unsigned>(i));
    PIV_vector.push_back(element);
  }
}

void SentenceVectors::build_triphone_PIVD_vector() {
  const std::string t = get_text();
  if (t.size() > 2) triphone_PIVD_vector.reserve(t.size() - 2);
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    triphone_PIVD_struct element;
    std::memset(&element, 0, sizeof element);  // padding bytes included
    fill_triphone(element.triphone, t, i);
    element.letter = t[i];
    element.duration = durations[i];
    element.place_info_struct = info_place(static_cast<unsigned>(i));
    triphone_PIVD_vector.push_back(element);
  }
}

}  // namespace segdur
