#pragma once
// A loopback TCP server that answers every request with fixed bytes, then closes the
// connection: replies no HTTP library would send (cut short, wrong length, nothing at all).
#include <atomic>
#include <string>
#include <thread>

namespace quillet::testing {

class RawServer {
 public:
  // `reply` is written after the request head has been read; the connection is then closed.
  explicit RawServer(std::string reply);
  // On a fixed loopback port (the loopback binary's); waits while another test holds it.
  RawServer(std::string reply, int port);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Connections() const { return connections_.load(); }

 private:
  void Serve();
  std::string reply_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// A loopback port with nothing listening on it (bound once, then released).
int ClosedLoopbackPort();

}  // namespace quillet::testing
