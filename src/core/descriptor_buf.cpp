/*
 * Buffers bytes for a descriptor and writes them when room runs out, on a flush and on
 * destruction. The writes go through WriteAll, which keeps the first errno and refuses later data,
 * so output stops at the first failure.
 */
#include "core/descriptor_buf.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace quillet {

DescriptorBuf::DescriptorBuf(int fd, std::size_t buffer_size) : fd_(fd), buffer_(buffer_size) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuf::~DescriptorBuf() { Drain(); }

bool DescriptorBuf::WriteAll(const char* data, std::size_t n) {
  if (error_ != 0) return false;
  // A write may take only part of the data, so the loop advances by what was accepted; an
  // interrupted call is simply repeated.
  while (n > 0) {
    const ssize_t written = ::write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

bool DescriptorBuf::Drain() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  // The reset leaves the bytes in place for the write below; if that fails they are dropped, not
  // retried.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return pending == 0 || WriteAll(buffer_.data(), pending);
}

DescriptorBuf::int_type DescriptorBuf::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument asks only for a flush; not_eof keeps the answer from reading as failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorBuf::xsputn(const char* data, std::streamsize n) {
  const auto size = static_cast<std::size_t>(n);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return n;
  }
  // Larger than the room left: what is buffered goes first, then the data directly.
  if (!Drain() || !WriteAll(data, size)) return 0;
  return n;
}

int DescriptorBuf::sync() { return Drain() ? 0 : -1; }

}  // namespace quillet
