/*
 * Writes bytes to a raw descriptor in full, and drains a stream buffer's gathered bytes into its
 * descriptor, remembering the first failure.
 */
#include "platform/posix/descriptor.h"

#include <cerrno>

namespace segdur {

bool write_all(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, so the loop cannot spin without making progress.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

bool DescriptorBuffer::drain() {
  const std::size_t gathered = static_cast<std::size_t>(pptr() - pbase());
  if (!failed_ && gathered > 0) {
    // Once a drain has failed, later drains drop their bytes without writing them and keep
    // returning false.
    failed_ = descriptor_ < 0 || !write_all(descriptor_, pbase(), gathered);
  }
  setp(bytes_, bytes_ + sizeof bytes_);
  return !failed_;
}

}  // namespace segdur
