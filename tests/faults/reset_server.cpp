/*
 * Plays a small HTTP/1.1 peer on a background thread, serving one connection at a time until the
 * client closes it or it is reset. Bytes read collect in a buffer from which whole requests are
 * cut, so one connection can carry several. Each wait is a 20 ms poll, which lets the thread
 * notice stop_ soon after the destructor sets it. The request list is shared with the test thread
 * under mu_.
 */
#include "faults/reset_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillet::testing {

ResetServer::ResetServer(std::string reset_method) : reset_method_(std::move(reset_method)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_fd_ < 0) throw std::runtime_error("reset server: socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("reset server: bind");
  // The port was left at 0, so the system picked a free one; it has to be read back before BaseUrl
  // can name it.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  ::listen(listen_fd_, 8);
  // Started last, when the socket is listening and port_ is set.
  thread_ = std::thread([this] { Serve(); });
}

ResetServer::~ResetServer() {
  stop_ = true;
  // Join before closing, since the thread still polls the listening socket.
  thread_.join();
  ::close(listen_fd_);
}

std::vector<std::string> ResetServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

void ResetServer::Serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    ServeConnection(fd);
  }
}

void ResetServer::ServeConnection(int fd) {
  std::string data;
  char buf[4096];
  while (!stop_) {
    const auto head_end = data.find("\r\n\r\n");
    if (head_end == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;  // the client closed it
      data.append(buf, static_cast<size_t>(n));
      continue;
    }
    // A request ends after its blank line plus any Content-Length: a head ending at 80 with a
    // length of 15 needs 99 bytes. A match beyond head_end belongs to the body and is ignored.
    size_t need = head_end + 4;
    if (auto cl = data.find("Content-Length: "); cl != std::string::npos && cl < head_end)
      need += std::stoul(data.substr(cl + 16));
    if (data.size() < need) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      continue;
    }
    const std::string line = data.substr(0, data.find("\r\n"));
    const std::string method = line.substr(0, line.find(' '));
    {
      std::lock_guard lock(mu_);
      // Cutting at the last space drops the HTTP version. The entry is made before the reply or
      // reset, so a client that has seen either finds it in Requests().
      requests_.push_back(line.substr(0, line.rfind(' ')));
    }
    data.erase(0, need);
    if (method == reset_method_) {
      linger reset{1, 0};  // close with RST, as a dropped connection ends
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      break;
    }
    static constexpr char kReply[] =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    // The array's closing zero byte is left out, or it would precede the next reply. MSG_NOSIGNAL
    // keeps a closed peer from raising SIGPIPE in the test process.
    if (::send(fd, kReply, sizeof kReply - 1, MSG_NOSIGNAL) <= 0) break;
  }
  ::close(fd);
}

}  // namespace quillet::testing
