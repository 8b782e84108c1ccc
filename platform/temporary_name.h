#pragma once
// The name of a temporary written beside the file it is to replace: the
// file's name, "." and six letters or digits.

#include <cstddef>
#include <string>

namespace segdur {

// The length of the suffix: "." and six characters.
constexpr std::size_t kTemporarySuffixLength = 7;
// Names tried before a folder full of taken names counts as a failed create.
constexpr int kTemporaryCreateAttempts = 100;

// A suffix drawn from `entropy` (the system's random bytes, or its clock and
// process number) and a count of the calls, so that two calls of one
// process differ. The run's own random generator, which draws the split,
// is not touched.
std::string temporary_suffix(unsigned long long entropy);

}  // namespace segdur
