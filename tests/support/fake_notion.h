#pragma once
// A scripted Notion service on an ephemeral loopback port. Tests go through the real libcurl
// path. Replies are matched by method and path; every request is recorded.
#include <boost/json/value.hpp>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::testing {

// One part of a multipart/form-data request, as the server parsed it.
struct FormPart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string query;   // without the "?", empty when none
  std::string target;  // path and "?query" as sent
  std::multimap<std::string, std::string> headers;  // names lower-cased
  std::string body;             // empty for multipart requests: see `parts`
  std::vector<FormPart> parts;  // multipart/form-data fields and files, in order
  int connection = 0;  // sequence number of the connection it came on

  std::string Header(const std::string& lower_name) const;
  boost::json::value Json() const;  // the body parsed; null when empty or not JSON
};

struct Reply {
  int status = 200;
  std::string body;
  std::multimap<std::string, std::string> headers;
  int delay_ms = 0;
};

class FakeNotion {
 public:
  FakeNotion();
  // Listens on a fixed loopback port (for the binary built with a loopback base URL); waits
  // while another test holds the port.
  explicit FakeNotion(int port);
  ~FakeNotion();
  FakeNotion(const FakeNotion&) = delete;
  FakeNotion& operator=(const FakeNotion&) = delete;

  std::string BaseUrl() const;  // "http://127.0.0.1:PORT"
  int Port() const;

  // Queues a reply for METHOD and a target. A target without "?" matches the path whatever
  // its query; one with "?" must match path and query exactly. Queued replies are used in
  // order; the last one keeps answering.
  void On(const std::string& method, const std::string& target, Reply reply);
  void On(const std::string& method, const std::string& target, int status, std::string body);
  void OnJson(const std::string& method, const std::string& target, const boost::json::value& v,
              int status = 200);
  // A fixture file of tests/fixtures as the reply body.
  void OnFixture(const std::string& method, const std::string& target, const std::string& name,
                 int status = 200);
  // Computes the reply from the request.
  void OnCall(const std::string& method, const std::string& target,
              std::function<Reply(const RecordedRequest&)> fn);

  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> Unmatched() const;  // answered 404 "no scripted reply"
  int Connections() const;                          // connections accepted so far
  void Clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of tests/fixtures/NAME.
std::string Fixture(const std::string& name);
boost::json::value FixtureJson(const std::string& name);

}  // namespace quillet::testing
