#include "platform/temporary_name.h"

namespace segdur {

namespace {

constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// Builds "." followed by characters drawn from the table until the suffix is
// kTemporarySuffixLength long. A per-call counter makes repeated calls with equal entropy still
// differ.
std::string temporary_suffix(unsigned long long entropy) {
  static unsigned long long calls = 0;
  unsigned long long mix = entropy ^ (++calls * 0x9E3779B97F4A7C15ULL);
  std::string suffix = ".";
  while (suffix.size() < kTemporarySuffixLength) {
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ULL;
    // The minus one leaves out the string's terminating null, so only the 62 letters and digits
    // are drawn.
    suffix += kNameCharacters[(mix >> 32) % (sizeof kNameCharacters - 1)];
  }
  return suffix;
}

}  // namespace segdur
