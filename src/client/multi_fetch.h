#pragma once
// Reads that do not depend on each other, several at a time: the children of different
// blocks. At most a few requests are in flight (the service's rate allows about three a
// second), on one HTTP/2 connection where the server offers it, else on up to that many
// HTTP/1.1 connections. Each request gets the retry budget and pacing of Client::Do, and its
// trace lines; replies are handed over on the caller's thread.
#include <boost/json/object.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/client.h"
#include "core/error.h"

namespace quillet::client {

inline constexpr int kMaxInFlight = 3;

class MultiFetch {
 public:
  using Done = std::function<void(Result<boost::json::object>)>;

  explicit MultiFetch(Client& client, int max_in_flight = kMaxInFlight);
  ~MultiFetch();
  MultiFetch(const MultiFetch&) = delete;
  MultiFetch& operator=(const MultiFetch&) = delete;

  // Queues a GET of `path` (as for Client::Get). `done` is called with the decoded reply or
  // the error, from within Run, and may queue more.
  void Get(std::string path, Done done);
  // Until every queued GET has been answered. Requests start in the order they were queued.
  void Run();
  // Forgets the GETs not started yet (their `done` is never called): after a failure that
  // ends the work, nothing more is asked for. Those in flight still finish.
  void DropWaiting();
  Client& client() { return client_; }

 private:
  struct Pending;
  struct Slot;
  void StartReady();
  void Collect();
  void Complete(Slot& slot, Result<struct HttpReply> reply);

  Client& client_;
  void* multi_ = nullptr;  // CURLM*
  std::vector<std::unique_ptr<Slot>> slots_;
  std::deque<std::unique_ptr<Pending>> waiting_;
  int in_flight_ = 0;
};

}  // namespace quillet::client
