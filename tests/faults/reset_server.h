#pragma once
// A loopback HTTP/1.1 server that keeps connections open and answers every request with
// 200 {}, except requests of one method: those are read whole and then the connection is
// reset, with no reply byte. That is what a service that carried out a write and then lost
// the connection looks like; a client that resends it behind our back shows as two requests.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet::testing {

class ResetServer {
 public:
  explicit ResetServer(std::string reset_method);
  ~ResetServer();
  ResetServer(const ResetServer&) = delete;
  ResetServer& operator=(const ResetServer&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // "METHOD target" of every request read, in order.
  std::vector<std::string> Requests() const;
  int Connections() const { return connections_.load(); }

 private:
  void Serve();
  void ServeConnection(int fd);
  std::string reset_method_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace quillet::testing
