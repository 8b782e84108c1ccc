// Preloaded into a Linux build to draw the split that the same clock second
// draws on Windows: the Windows C runtime's rand() in place of glibc's, so
// that a run under Wine and a run here can be compared line by line.

#include <cstdlib>

namespace {
unsigned int state = 1;
}  // namespace

extern "C" void srand(unsigned int seed) { state = seed; }

extern "C" int rand() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
