/*
 * Runs an HTTP server on loopback whose answers a test scripts in advance. The On functions all
 * end in OnCall, which queues an entry on the route for that method and target. Handle, on the
 * server's threads, records the request, takes the front entry of the first route that fits and
 * sends what it yields, or a 404. Routes and recorded requests are shared between test and server
 * threads under one mutex. Verify turns leftover replies and unanswered requests into one test
 * failure, so a reply has to be scripted before the request it answers.
 */
#include "support/fake_notion.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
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

// Takes the name in lower case, as Handle stores it; an absent header and an empty one look the
// same to the caller.
std::string RecordedRequest::Header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

boost::json::value RecordedRequest::Json() const {
  boost::system::error_code ec;
  auto v = boost::json::parse(body, ec);
  return ec ? boost::json::value() : v;
}

// Shared by the route's queue and the Scripted handle given to the test, so the handle stays valid
// after the reply is popped. The repeat flag is atomic because Repeatedly sets it without holding
// the mutex.
struct Scripted::Entry {
  std::function<Reply(const RecordedRequest&)> fn;
  std::atomic<bool> repeat = false;
  int uses = 0;    // guarded by the fake's mutex
  int number = 0;  // its place among the replies scripted for its route, from 1
};

void Scripted::Repeatedly() { entry_->repeat = true; }

struct FakeNotion::Impl {
  struct Route {
    std::string method;
    std::string target;
    std::deque<std::shared_ptr<Scripted::Entry>> replies;
    int scripted = 0;  // replies ever queued, for the numbers in messages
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
  bool verified = false;
  bool skip_verify = false;

  // The caller must hold the mutex: it is not recursive, so locking here would deadlock Verify.
  // With three replies scripted and two served, the third is reported as unused reply 3 of 3.
  std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const auto& route : routes) {
      for (const auto& entry : route.replies) {
        if (entry->uses > 0) continue;  // a repeatable reply left at the front
        out.push_back("unused reply " + std::to_string(entry->number) + " of " +
                      std::to_string(route.scripted) + " for " + route.method + " " + route.target);
      }
    }
    for (const auto& rec : unmatched) {
      out.push_back("unexpected request " + rec.method + " " + rec.target);
    }
    return out;
  }

  // The verified flag keeps the destructor from reporting again what an explicit call already
  // reported; a new script or an unanswered request clears it. The failure is raised after the
  // lock is released.
  void Verify() {
    std::vector<std::string> problems;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (verified || skip_verify) return;
      verified = true;
      problems = Problems();
    }
    if (problems.empty()) return;
    std::string text = "fake Notion service:";
    for (const auto& p : problems) text += "\n  " + p;
    ADD_FAILURE() << text;
  }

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
      // The client's address and port identify a connection. The first peer gets 1, the next new
      // one 2; for a known peer emplace changes nothing and returns its earlier number.
      auto [it, fresh] = connection_ids.emplace(peer, static_cast<int>(connection_ids.size()) + 1);
      (void)fresh;
      rec.connection = it->second;
      requests.push_back(rec);
      for (auto& route : routes) {
        if (route.method != rec.method) continue;
        bool with_query = route.target.find('?') != std::string::npos;
        // A route for /a?x=1 takes that exact target, while a route for /a takes /a, /a?x=1 and
        // /a?x=2. Routes are tried in the order they were first scripted.
        if (with_query ? route.target != rec.target : route.target != rec.path) continue;
        if (route.replies.empty()) continue;
        auto entry = route.replies.front();
        ++entry->uses;
        responder = entry->fn;
        // A repeatable entry stays at the front with its use count raised, which is how Problems
        // tells it from one never reached.
        if (!entry->repeat) route.replies.pop_front();
        break;
      }
      if (!responder) {
        unmatched.push_back(rec);
        // Lets a Verify that already ran report this late request too.
        verified = false;
      }
    }
    Reply reply;
    if (responder) {
      // Runs without the mutex, so a scripted function may call Requests or On itself, and a slow
      // or delayed reply does not block the recording of other requests.
      reply = responder(rec);
    } else {
      reply.status = 404;
      reply.body =
          R"({"object":"error","status":404,"code":"object_not_found","message":"no scripted reply for )" +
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
    // The library's small default would make the server drop busy connections, and the connection
    // count would then no longer reflect the client's own reuse.
    server.set_keep_alive_max_count(1000000);
    server.set_keep_alive_timeout(30);
    server.set_payload_max_length(200u * 1024 * 1024);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      Handle(req, res);
    };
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
    // The thread starts after the last throw, as destroying a joinable thread would end the
    // process. The wait below keeps the constructor from returning before the server runs.
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

FakeNotion::FakeNotion() : impl_(std::make_unique<Impl>()) { impl_->Start(0); }
FakeNotion::FakeNotion(int port) : impl_(std::make_unique<Impl>()) { impl_->Start(port); }

FakeNotion::~FakeNotion() {
  // Stopping and joining come first so that a request still being handled is recorded before
  // Verify counts the problems.
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->Verify();
}

std::string FakeNotion::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}
int FakeNotion::Port() const { return impl_->port; }

Scripted FakeNotion::OnCall(const std::string& method, const std::string& target,
                            std::function<Reply(const RecordedRequest&)> fn) {
  auto entry = std::make_shared<Scripted::Entry>();
  entry->fn = std::move(fn);
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->verified = false;
  Impl::Route* route = nullptr;
  for (auto& r : impl_->routes) {
    if (r.method == method && r.target == target) route = &r;
  }
  if (!route) route = &impl_->routes.emplace_back(Impl::Route{method, target, {}, 0});
  // Counts on even after earlier replies were popped, so messages keep the position in the script.
  entry->number = ++route->scripted;
  route->replies.push_back(entry);
  return Scripted(entry);
}

Scripted FakeNotion::On(const std::string& method, const std::string& target, Reply reply) {
  return OnCall(method, target, [reply](const RecordedRequest&) { return reply; });
}

Scripted FakeNotion::On(const std::string& method, const std::string& target, int status,
                        std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return On(method, target, std::move(r));
}

Scripted FakeNotion::OnJson(const std::string& method, const std::string& target,
                            const boost::json::value& v, int status) {
  return On(method, target, status, *render::Compact(v));
}

Scripted FakeNotion::OnFixture(const std::string& method, const std::string& target,
                               const std::string& name, int status) {
  return On(method, target, status, Fixture(name));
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

std::vector<std::string> FakeNotion::Problems() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->Problems();
}

void FakeNotion::Verify() { impl_->Verify(); }

void FakeNotion::SkipVerify() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->skip_verify = true;
}

void FakeNotion::Clear() {
  // Has to run before the lock is taken, since Verify locks the same mutex. Connection numbers and
  // the SkipVerify setting survive a Clear.
  impl_->Verify();
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->routes.clear();
  impl_->requests.clear();
  impl_->unmatched.clear();
  impl_->verified = false;
}

std::string Fixture(const std::string& name) {
  // Binary mode keeps the bytes as stored, and a wrong name throws rather than giving an empty
  // body.
  std::ifstream in(std::string(QUILLET_FIXTURE_DIR) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

boost::json::value FixtureJson(const std::string& name) {
  return boost::json::parse(Fixture(name));
}

}  // namespace quillet::testing
