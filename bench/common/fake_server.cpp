// The benchmark's fake service: HTTP/1.1 with keep-alive on a loopback port, one thread per
// connection, replies read once from files and sent without compression, so the fake's own
// cost stays far below a client's. Optional latency per request.
//
//   bench_fake PORT ROUTES [LATENCY_MS]
// ROUTES lines: "METHOD TARGET FILE". A TARGET with "?" must match path and query; one
// without matches the path whatever the query. "TARGET#CURSOR" matches a request whose body
// carries "start_cursor":"CURSOR" (the query endpoint pages through its body). Special targets: GET /__stats gives
// {"requests":N,"connections":M,"handling_us":T}; POST /__reset zeroes them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::map<std::string, std::string> routes;  // "METHOD target" → body
std::atomic<long> requests{0}, connections{0}, handling_us{0};
int latency_ms = 0;

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string Reply(int status, const std::string& body) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n";
  return head + body;
}

// The start_cursor string of a request body, empty when none.
std::string BodyCursor(const std::string& body) {
  auto at = body.find("\"start_cursor\":\"");
  if (at == std::string::npos) return "";
  at += 16;
  auto end = body.find('"', at);
  return end == std::string::npos ? "" : body.substr(at, end - at);
}

std::string Answer(const std::string& method, const std::string& target, const std::string& body) {
  if (target == "/__stats") {
    return Reply(200, "{\"requests\":" + std::to_string(requests.load()) + ",\"connections\":" +
                          std::to_string(connections.load()) + ",\"handling_us\":" +
                          std::to_string(handling_us.load()) + "}");
  }
  if (target == "/__reset") {
    requests = 0;
    connections = 0;
    handling_us = 0;
    return Reply(200, "{}");
  }
  ++requests;
  auto it = routes.end();
  if (auto cursor = BodyCursor(body); !cursor.empty()) it = routes.find(method + " " + target + "#" + cursor);
  if (it == routes.end()) it = routes.find(method + " " + target);
  if (it == routes.end()) it = routes.find(method + " " + target.substr(0, target.find('?')));
  if (it == routes.end())
    return Reply(404, R"({"object":"error","status":404,"code":"object_not_found","message":"no route"})");
  return Reply(200, it->second);
}

void Serve(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string buffer;
  char chunk[65536];
  for (;;) {
    size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) { ::close(fd); return; }
      buffer.append(chunk, static_cast<size_t>(n));
    }
    auto started = std::chrono::steady_clock::now();
    std::string head = buffer.substr(0, head_end);
    size_t length = 0;
    for (size_t pos = 0; (pos = head.find("\r\n", pos)) != std::string::npos;) {
      pos += 2;
      if (strncasecmp(head.c_str() + pos, "content-length:", 15) == 0)
        length = std::strtoul(head.c_str() + pos + 15, nullptr, 10);
    }
    while (buffer.size() < head_end + 4 + length) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) { ::close(fd); return; }
      buffer.append(chunk, static_cast<size_t>(n));
    }
    std::istringstream line(head);
    std::string method, target;
    line >> method >> target;
    std::string body = buffer.substr(head_end + 4, length);
    buffer.erase(0, head_end + 4 + length);
    std::string reply = Answer(method, target, body);
    handling_us += std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - started).count();
    if (latency_ms > 0 && target.rfind("/__", 0) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(latency_ms));
    if (!SendAll(fd, reply)) { ::close(fd); return; }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_fake PORT ROUTES [LATENCY_MS]\n");
    return 2;
  }
  int port = std::atoi(argv[1]);
  if (argc > 3) latency_ms = std::atoi(argv[3]);
  std::ifstream list(argv[2]);
  std::string method, target, file;
  while (list >> method >> target >> file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) { std::fprintf(stderr, "bench_fake: cannot read %s\n", file.c_str()); return 1; }
    std::stringstream body;
    body << in.rdbuf();
    routes[method + " " + target] = body.str();
  }
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    std::perror("bench_fake: bind");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    int c = ::accept(fd, nullptr, nullptr);
    if (c < 0) continue;
    ++connections;
    std::thread(Serve, c).detach();
  }
}
