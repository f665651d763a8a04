#include "faults/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quillet::testing {

namespace {

int BindLoopback(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("raw server: socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(*port));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Port 0 lets the kernel pick a free port, so waiting would gain nothing there; a fixed port
    // is tried again every 50 ms for up to 60 s.
    if (*port == 0 || std::chrono::steady_clock::now() > deadline) {
      ::close(fd);
      throw std::runtime_error("raw server: bind");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

// Reads until the end of the request head and then any Content-Length body, for at most 2 s.
void ReadRequest(int fd) {
  std::string data;
  char buf[4096];
  size_t need = std::string::npos;
  for (int rounds = 0; rounds < 200; ++rounds) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
    auto head_end = data.find("\r\n\r\n");
    if (head_end == std::string::npos) continue;
    if (need == std::string::npos) {
      // With a 100-byte head and "Content-Length: 20", need becomes 120; the searched prefix is 16
      // characters long and stoul stops at the line end.
      need = head_end + 4;
      auto cl = data.find("Content-Length: ");
      if (cl != std::string::npos && cl < head_end) need += std::stoul(data.substr(cl + 16));
    }
    if (data.size() >= need) return;
  }
}

}  // namespace

RawServer::RawServer(std::string reply) : RawServer(std::move(reply), 0) {}

RawServer::RawServer(std::string reply, int port) : reply_(std::move(reply)), port_(port) {
  listen_fd_ = BindLoopback(&port_);
  ::listen(listen_fd_, 8);
  thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
}

void RawServer::Serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    ReadRequest(fd);
    size_t sent = 0;
    while (sent < reply_.size()) {
      // send may take only part of the reply, hence the loop; MSG_NOSIGNAL turns a hung-up client
      // into an error instead of a SIGPIPE.
      ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
}

int ClosedLoopbackPort() {
  int port = 0;
  int fd = BindLoopback(&port);
  ::close(fd);
  return port;
}

}  // namespace quillet::testing
