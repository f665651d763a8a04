#pragma once
// Hides what is typed at a terminal while a secret is read. The settings come back when the
// guard ends, and also when the process is interrupted or terminated while it is active.
namespace quillet::util {

class EchoOff {
 public:
  // Turns echo off on `fd` when it is a terminal; does nothing otherwise (fd -1, pipes, files).
  explicit EchoOff(int fd);
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

  // Whether echo was actually turned off (and will be restored).
  bool active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
};

}  // namespace quillet::util
