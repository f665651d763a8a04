#pragma once
// Standard output of the real process: a buffered stream over the descriptor that keeps the
// reason of its first failed write, so the run can tell a closed pipe (the reader has all it
// wants) from a full disk (the output is lost and the run must say so).
#include <streambuf>
#include <vector>

namespace quillet {

class DescriptorBuf : public std::streambuf {
 public:
  explicit DescriptorBuf(int fd, std::size_t buffer_size = 64 * 1024);
  ~DescriptorBuf() override;
  DescriptorBuf(const DescriptorBuf&) = delete;
  DescriptorBuf& operator=(const DescriptorBuf&) = delete;

  // errno of the first write that failed; 0 while every write succeeded.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize n) override;
  int sync() override;

 private:
  bool WriteAll(const char* data, std::size_t n);
  bool Drain();

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

}  // namespace quillet
