#include <string>

#include "platform/same_file.h"

namespace segdur {

namespace {

// The capital of the code point `c`, as a volume that folds case compares
// letters; any other code point stands for itself.
char32_t capital(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB) ||
      (c >= 0x430 && c <= 0x44F)) {
    return c == 0x3C2 ? 0x3A3 : c - 0x20;
  }
  if (c == 0xFF) return 0x178;
  if (c == 0x131 || c == 0x130) return U'I';
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  // Latin Extended-A: capital and small letter in pairs, the small one odd
  // but between U+0139 and U+0148 and from U+0179 on, where it is even.
  const bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((c >= 0x100 && c <= 0x17F) && c != 0x138 && c != 0x149 && c != 0x17F) {
    const bool small = odd_pairs ? c % 2 == 0 : c % 2 == 1;
    return small ? c - 1 : c;
  }
  return c;
}

// Appends the UTF-8 form of `c` to `out`.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string fold_case(const std::string& name) {
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const unsigned char lead = static_cast<unsigned char>(name[at]);
    // Two- and three-byte sequences hold every letter folded here.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 1;
    char32_t c = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    bool valid = at + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(name[at + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (length == 1 || !valid || c < 0x80 || (length == 3 && c < 0x800)) {
      folded += static_cast<char>(length == 1 && lead < 0x80 ? capital(lead) : lead);
      ++at;
      continue;
    }
    append_utf8(folded, capital(c));
    at += length;
  }
  return folded;
}

}  // namespace segdur
