#include "text/byte_order_mark.h"

#include <algorithm>
#include <ios>
#include <streambuf>

#include "platform/fatal.h"
#include "platform/open_file.h"

namespace segdur {

namespace {

constexpr int kMarkSize = 3;
constexpr unsigned char kUtf8Mark[kMarkSize] = {0xEF, 0xBB, 0xBF};

}  // namespace

void skip_byte_order_mark(std::istream& stream, const char* path) {
  // Fills the stream's buffer, or finds its end (or a read error).
  if (stream.peek() == std::istream::traits_type::eof()) {
    check_read_or_die(stream, path);
    return;
  }
  // The first bytes, taken from the buffer and put back at once: the
  // buffer holds them, so putting back never fails and never reads.
  std::streambuf& buffer = *stream.rdbuf();
  const int held = static_cast<int>(std::min<std::streamsize>(buffer.in_avail(), kMarkSize));
  unsigned char start[kMarkSize] = {};
  for (int i = 0; i < held; ++i) start[i] = static_cast<unsigned char>(buffer.sbumpc());
  for (int i = 0; i < held; ++i) buffer.sungetc();

  if (held >= 2 && ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF))) {
    fatal_utf16_text(path);
  }
  if (held == kMarkSize && std::equal(start, start + kMarkSize, kUtf8Mark)) {
    for (int i = 0; i < kMarkSize; ++i) buffer.sbumpc();
  }
}

}  // namespace segdur
