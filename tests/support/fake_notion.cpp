#include "support/fake_notion.h"

#include <httplib.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "render/json.h"

namespace quillet::testing {

std::string RecordedRequest::Header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

boost::json::value RecordedRequest::Json() const {
  boost::system::error_code ec;
  auto v = boost::json::parse(body, ec);
  return ec ? boost::json::value() : v;
}

struct FakeNotion::Impl {
  struct Route {
    std::string method;
    std::string target;
    std::deque<std::function<Reply(const RecordedRequest&)>> replies;
  };

  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mu;
  std::vector<Route> routes;
  std::vector<RecordedRequest> requests;
  std::vector<RecordedRequest> unmatched;
  std::set<std::pair<std::string, int>> peers;
  std::map<std::pair<std::string, int>, int> connection_ids;

  void Handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.target = req.target;
    auto q = req.target.find('?');
    rec.path = q == std::string::npos ? req.target : req.target.substr(0, q);
    rec.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) {
      std::string lower = k;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      rec.headers.emplace(lower, v);
    }
    rec.body = req.body;
    for (const auto& [name, file] : req.files) {
      rec.parts.push_back({file.name, file.filename, file.content_type, file.content});
    }
    std::function<Reply(const RecordedRequest&)> responder;
    {
      std::lock_guard<std::mutex> lock(mu);
      auto peer = std::make_pair(req.remote_addr, req.remote_port);
      auto [it, fresh] = connection_ids.emplace(peer, static_cast<int>(connection_ids.size()) + 1);
      (void)fresh;
      rec.connection = it->second;
      requests.push_back(rec);
      for (auto& route : routes) {
        if (route.method != rec.method) continue;
        bool with_query = route.target.find('?') != std::string::npos;
        if (with_query ? route.target != rec.target : route.target != rec.path) continue;
        if (route.replies.empty()) continue;
        responder = route.replies.front();
        if (route.replies.size() > 1) route.replies.pop_front();
        break;
      }
      if (!responder) unmatched.push_back(rec);
    }
    Reply reply;
    if (responder) {
      reply = responder(rec);
    } else {
      reply.status = 404;
      reply.body = R"({"object":"error","status":404,"code":"object_not_found","message":"no scripted reply for )" +
                   rec.method + " " + rec.target + "\"}";
    }
    if (reply.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delay_ms));
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    // The service's own type; the library would brotli-compress a bare "application/json"
    // for every client that accepts it, at seconds per megabyte.
    res.set_content(reply.body, "application/json; charset=utf-8");
  }

  void Start(int fixed_port) {
    // Only SO_REUSEADDR: the library's default SO_REUSEPORT would let two fakes share a fixed
    // port, and the kernel would split one test's connections between them.
    server.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof(yes));
    });
    server.set_tcp_nodelay(true);  // otherwise Nagle and delayed ACKs add 40 ms per reply
    server.set_keep_alive_max_count(1000000);
    server.set_keep_alive_timeout(30);
    server.set_payload_max_length(200u * 1024 * 1024);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Patch(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    if (fixed_port > 0) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!server.bind_to_port("127.0.0.1", fixed_port)) {
        if (std::chrono::steady_clock::now() > deadline)
          throw std::runtime_error("fake service: port busy");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      port = fixed_port;
    } else {
      port = server.bind_to_any_port("127.0.0.1");
    }
    if (port <= 0) throw std::runtime_error("fake service: cannot bind");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

FakeNotion::FakeNotion() : impl_(std::make_unique<Impl>()) { impl_->Start(0); }
FakeNotion::FakeNotion(int port) : impl_(std::make_unique<Impl>()) { impl_->Start(port); }

FakeNotion::~FakeNotion() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakeNotion::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
int FakeNotion::Port() const { return impl_->port; }

void FakeNotion::OnCall(const std::string& method, const std::string& target,
                        std::function<Reply(const RecordedRequest&)> fn) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  for (auto& route : impl_->routes) {
    if (route.method == method && route.target == target) {
      // A route that was only answering with its sticky last reply starts a new queue.
      route.replies.push_back(std::move(fn));
      return;
    }
  }
  impl_->routes.push_back({method, target, {std::move(fn)}});
}

void FakeNotion::On(const std::string& method, const std::string& target, Reply reply) {
  OnCall(method, target, [reply](const RecordedRequest&) { return reply; });
}

void FakeNotion::On(const std::string& method, const std::string& target, int status,
                    std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  On(method, target, std::move(r));
}

void FakeNotion::OnJson(const std::string& method, const std::string& target,
                        const boost::json::value& v, int status) {
  On(method, target, status, *render::Compact(v));
}

void FakeNotion::OnFixture(const std::string& method, const std::string& target,
                           const std::string& name, int status) {
  On(method, target, status, Fixture(name));
}

std::vector<RecordedRequest> FakeNotion::Requests() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->requests;
}

std::vector<RecordedRequest> FakeNotion::Unmatched() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->unmatched;
}

int FakeNotion::Connections() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return static_cast<int>(impl_->connection_ids.size());
}

void FakeNotion::Clear() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->routes.clear();
  impl_->requests.clear();
  impl_->unmatched.clear();
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLET_FIXTURE_DIR) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

boost::json::value FixtureJson(const std::string& name) { return boost::json::parse(Fixture(name)); }

}  // namespace quillet::testing
