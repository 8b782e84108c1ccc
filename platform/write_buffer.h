#pragma once
// A stream buffer that gathers what is written and hands it on in pieces;
// each system's file behind it is written by a subclass.

#include <cstddef>
#include <streambuf>

namespace segdur {

// Bytes a WriteBuffer gathers before it hands them on.
constexpr std::size_t kWriteBufferBytes = 8192;

// A write that fails (a full disk, a size limit) makes the stream fail;
// nothing more is written after it.
class WriteBuffer : public std::streambuf {
 public:
  WriteBuffer() { setp(bytes_, bytes_ + sizeof bytes_); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override { return drain() ? 0 : -1; }
  // Writes all `size` bytes of `data` to the file; false when that failed.
  virtual bool write_out(const char* data, std::size_t size) = 0;

 private:
  // Hands on the gathered bytes; false when a write failed, now or before.
  bool drain();

  char bytes_[kWriteBufferBytes];
  bool failed_ = false;
};

}  // namespace segdur
