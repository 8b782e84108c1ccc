/*
 * Flushes the gathered bytes through the subclass's write_out and resets the put area; once a
 * write fails, later data is dropped and every drain reports failure.
 */
#include "platform/write_buffer.h"

namespace segdur {

WriteBuffer::int_type WriteBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

bool WriteBuffer::drain() {
  const std::size_t gathered = static_cast<std::size_t>(pptr() - pbase());
  if (!failed_ && gathered > 0) failed_ = !write_out(pbase(), gathered);
  setp(bytes_, bytes_ + sizeof bytes_);
  return !failed_;
}

}  // namespace segdur
