// The benchmark's fake service: HTTP/1.1 with keep-alive on a loopback port, one thread per
// connection, replies read once from files and sent without compression, so the fake's own
// cost stays far below a client's. Optional latency per request.
//
//   bench_fake PORT ROUTES [LATENCY_MS]
// ROUTES lines: "METHOD TARGET FILE". A TARGET with "?" must match path and query; one
// without matches the path whatever the query. "TARGET#CURSOR" matches a request whose body
// carries "start_cursor":"CURSOR" (the query endpoint pages through its body). Special targets: GET
// /__stats gives
// {"requests":N,"connections":M,"handling_us":T,"refused":R}; POST /__reset zeroes them (and
// refills the rate limit's bucket); POST /__limit?rate=R&burst=B&retry_after=S limits requests
// as the real service does: a token bucket of B requests refilled at R a second, 429 beyond it,
// with "Retry-After: S" (no header when S is "none"); rate=0 lifts the limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::map<std::string, std::string> routes;  // "METHOD target" → body
std::atomic<long> requests{0}, connections{0}, handling_us{0};
int latency_ms = 0;

// The rate limit: a token bucket, off while rate is 0.
struct Limit {
  std::mutex mu;
  double rate = 0, burst = 0, tokens = 0;
  std::string retry_after;  // empty: no header
  std::chrono::steady_clock::time_point last;
  std::atomic<long> refused{0};

  bool Take() {
    std::lock_guard<std::mutex> lock(mu);
    if (rate <= 0) return true;
    auto now = std::chrono::steady_clock::now();
    tokens = std::min(burst, tokens + rate * std::chrono::duration<double>(now - last).count());
    last = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
  void Refill() {
    std::lock_guard<std::mutex> lock(mu);
    tokens = burst;
    last = std::chrono::steady_clock::now();
  }
} limit;

// The value of NAME=... in a query string, empty when absent.
std::string QueryValue(const std::string& target, const std::string& name) {
  auto q = target.find('?');
  if (q == std::string::npos) return "";
  std::string query = "&" + target.substr(q + 1);
  auto at = query.find("&" + name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  return query.substr(at, query.find('&', at) - at);
}

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string Reply(int status, const std::string& body, const std::string& extra_headers = "") {
  const char* reason = status == 200 ? " OK" : status == 429 ? " Too Many Requests" : " Not Found";
  std::string head = "HTTP/1.1 " + std::to_string(status) + reason +
                     "\r\nContent-Type: application/json\r\n" + extra_headers +
                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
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
    return Reply(200, "{\"requests\":" + std::to_string(requests.load()) +
                          ",\"connections\":" + std::to_string(connections.load()) +
                          ",\"handling_us\":" + std::to_string(handling_us.load()) +
                          ",\"refused\":" + std::to_string(limit.refused.load()) + "}");
  }
  if (target == "/__reset") {
    requests = 0;
    connections = 0;
    handling_us = 0;
    limit.refused = 0;
    limit.Refill();
    return Reply(200, "{}");
  }
  if (target.rfind("/__limit", 0) == 0) {
    {
      std::lock_guard<std::mutex> lock(limit.mu);
      limit.rate = std::atof(QueryValue(target, "rate").c_str());
      limit.burst = std::atof(QueryValue(target, "burst").c_str());
      limit.retry_after = QueryValue(target, "retry_after");
      if (limit.retry_after == "none") limit.retry_after.clear();
    }
    limit.Refill();
    return Reply(200, "{}");
  }
  ++requests;
  if (!limit.Take()) {
    ++limit.refused;
    return Reply(
        429,
        R"({"object":"error","status":429,"code":"rate_limited","message":"You have been rate limited. Please try again in a few minutes."})",
        limit.retry_after.empty() ? "" : "Retry-After: " + limit.retry_after + "\r\n");
  }
  auto it = routes.end();
  if (auto cursor = BodyCursor(body); !cursor.empty())
    it = routes.find(method + " " + target + "#" + cursor);
  if (it == routes.end()) it = routes.find(method + " " + target);
  if (it == routes.end()) it = routes.find(method + " " + target.substr(0, target.find('?')));
  if (it == routes.end())
    return Reply(
        404, R"({"object":"error","status":404,"code":"object_not_found","message":"no route"})");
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
      if (n <= 0) {
        ::close(fd);
        return;
      }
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
      if (n <= 0) {
        ::close(fd);
        return;
      }
      buffer.append(chunk, static_cast<size_t>(n));
    }
    std::istringstream line(head);
    std::string method, target;
    line >> method >> target;
    std::string body = buffer.substr(head_end + 4, length);
    buffer.erase(0, head_end + 4 + length);
    std::string reply = Answer(method, target, body);
    handling_us += std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - started)
                       .count();
    if (latency_ms > 0 && target.rfind("/__", 0) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(latency_ms));
    if (!SendAll(fd, reply)) {
      ::close(fd);
      return;
    }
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
    if (!in) {
      std::fprintf(stderr, "bench_fake: cannot read %s\n", file.c_str());
      return 1;
    }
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
