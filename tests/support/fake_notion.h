#pragma once
// A scripted Notion service on an ephemeral loopback port. Tests go through the real libcurl
// path. Replies are matched by method and path; every request is recorded.
//
// The fake is strict: each scripted reply answers one request unless marked `Repeatedly()`, a
// request nothing was scripted for fails the test, and so does a scripted reply that was never
// used (checked by `Verify`, which the destructor and `Clear` call).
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
  std::string path;                                 // without the query
  std::string query;                                // without the "?", empty when none
  std::string target;                               // path and "?query" as sent
  std::multimap<std::string, std::string> headers;  // names lower-cased
  std::string body;                                 // empty for multipart requests: see `parts`
  std::vector<FormPart> parts;  // multipart/form-data fields and files, in order
  int connection = 0;           // sequence number of the connection it came on

  std::string Header(const std::string& lower_name) const;
  boost::json::value Json() const;  // the body parsed; null when empty or not JSON
};

// What `On…` returns: lets one scripted reply answer every matching request.
class Scripted {
 public:
  struct Entry;
  explicit Scripted(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
  // Keeps answering (it must still answer at least once). Replies queued behind it on the same
  // target are never reached.
  void Repeatedly();

 private:
  std::shared_ptr<Entry> entry_;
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
  // order, each once; when a target's queue is spent, the next route that matches answers.
  Scripted On(const std::string& method, const std::string& target, Reply reply);
  Scripted On(const std::string& method, const std::string& target, int status, std::string body);
  Scripted OnJson(const std::string& method, const std::string& target, const boost::json::value& v,
                  int status = 200);
  // A fixture file of tests/fixtures as the reply body.
  Scripted OnFixture(const std::string& method, const std::string& target, const std::string& name,
                     int status = 200);
  // Computes the reply from the request.
  Scripted OnCall(const std::string& method, const std::string& target,
                  std::function<Reply(const RecordedRequest&)> fn);

  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> Unmatched() const;  // answered 404 "no scripted reply"
  int Connections() const;                         // connections accepted so far

  // What is wrong so far: each unused scripted reply and each request nothing answered.
  std::vector<std::string> Problems() const;
  // Records one test failure listing the problems, if any. Runs at destruction unless called.
  void Verify();
  // Verifies, then forgets the script and the requests so that a test can start a new phase.
  void Clear();
  // For sweeps over every command, whose requests no test can list: unscripted requests still
  // get the 404, but neither they nor unused replies fail the test.
  void SkipVerify();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of tests/fixtures/NAME.
std::string Fixture(const std::string& name);
boost::json::value FixtureJson(const std::string& name);

}  // namespace quillet::testing
