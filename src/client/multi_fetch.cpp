/*
 * Sends queued GETs side by side through one libcurl multi handle and hands each decoded reply or
 * error to its callback, on the thread that calls Run. Get only puts a request in waiting_. Run
 * then loops over StartReady, which moves requests from the front of the queue into free slots,
 * and Collect, which passes finished transfers to Complete. Complete either calls the callback or
 * puts the request back at the front to be sent again. Run ends once waiting_ is empty and
 * in_flight_ is 0.
 */
#include "client/multi_fetch.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "client/curl_handle.h"
#include "client/error_decode.h"
#include "client/retry_policy.h"

namespace quillet::client {

using SteadyClock = std::chrono::steady_clock;

// Owned by waiting_ or by one slot, never by both. The budget stays with the request through its
// resends, so tries and waits add up over its whole life.
struct MultiFetch::Pending {
  std::string path;
  Done done;
  RetryBudget budget;
  SteadyClock::time_point not_before{};
  bool paced = false;    // its turn was taken from the pacer
  bool backoff = false;  // waiting out our own back-off after a server error
};

struct MultiFetch::Slot {
  Client::HandlePtr handle;
  std::unique_ptr<Pending> request;  // null: free
};

// At least one slot is made even when max_in_flight is 0 or less; with none, StartReady could
// start nothing and Run would never finish.
MultiFetch::MultiFetch(Client& client, int max_in_flight) : client_(client) {
  EnsureCurlGlobalInit();
  CURLM* multi = curl_multi_init();
  // A constructor cannot return an error, so a null handle is kept and StartReady fails each
  // request with it.
  multi_ = multi;
  if (multi != nullptr) {
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  }
  for (int i = 0; i < std::max(1, max_in_flight); ++i) {
    auto slot = std::make_unique<Slot>();
    slot->handle = client_.NewSharedHandle();
    slots_.push_back(std::move(slot));
  }
}

// Transfers still running are detached first: libcurl wants easy handles out of the multi handle
// before either is cleaned up. Callbacks of unfinished requests are not called.
MultiFetch::~MultiFetch() {
  auto* multi = static_cast<CURLM*>(multi_);
  for (auto& slot : slots_)
    if (slot->request)
      curl_multi_remove_handle(multi, static_cast<CURL*>(Client::EasyOf(*slot->handle)));
  slots_.clear();
  if (multi != nullptr) curl_multi_cleanup(multi);
}

// The `true` marks the request as idempotent, which lets its budget allow a resend after a 5xx
// reply.
void MultiFetch::Get(std::string path, Done done) {
  const Context& ctx = client_.context();
  auto pending =
      std::make_unique<Pending>(Pending{std::move(path),
                                        std::move(done),
                                        RetryBudget(true, ctx.max_retry_wait, client_.NextSeed()),
                                        {},
                                        false,
                                        false});
  waiting_.push_back(std::move(pending));
}

// Empties the queue only: a request in flight at this moment that has to be resent goes back into
// waiting_ and is sent again.
void MultiFetch::DropWaiting() { waiting_.clear(); }

// Stops at the first request that finds no free slot or whose time has not come, so nothing queued
// behind overtakes it.
void MultiFetch::StartReady() {
  const Context& ctx = client_.context();
  auto* multi = static_cast<CURLM*>(multi_);
  while (!waiting_.empty()) {
    auto free_slot =
        std::find_if(slots_.begin(), slots_.end(), [](auto& s) { return !s->request; });
    if (free_slot == slots_.end()) return;
    Pending& next = *waiting_.front();
    const auto now = ctx.Time().Now();
    // One turn is reserved per send. The loop may meet the same waiting request many times, and
    // reserving each time would push later turns back. The later time wins: a back-off ending in 2
    // s outlasts a turn due in 0.5 s.
    if (!next.paced) {
      next.not_before = std::max(next.not_before, now + client_.pacer_.Reserve(now));
      next.paced = true;
    }
    if (next.not_before > now) return;
    Slot& slot = **free_slot;
    slot.request = std::move(waiting_.front());
    waiting_.pop_front();
    // As in Client::Do: output that can no longer be written ends the work.
    if (ctx.out != nullptr && ctx.Out().fail()) {
      // Taken out of the slot before the callback runs, so the slot is free again; in_flight_ has
      // not been raised yet and needs no correction.
      auto request = std::move(slot.request);
      request->done(Fail(ErrorKind::kOutput, "write output: standard output is closed"));
      continue;
    }
    const std::string url = ctx.api_base_url + slot.request->path;
    auto started = client_.StartGet(*slot.handle, url);
    if (started && multi == nullptr)
      started = Fail("create request: cannot initialise HTTP client");
    if (!started) {
      auto request = std::move(slot.request);
      request->done(Wrap("request failed", started.error()));
      continue;
    }
    // Resends come through here too, so each one is counted as a request of its own.
    client_.CountRequest();
    curl_multi_add_handle(multi, static_cast<CURL*>(Client::EasyOf(*slot.handle)));
    ++in_flight_;
  }
}

// Frees the slot and lowers in_flight_ before anything else, so both are already right when the
// callback queues more requests or drops the waiting ones.
void MultiFetch::Complete(Slot& slot, Result<HttpReply> reply) {
  const Context& ctx = client_.context();
  std::unique_ptr<Pending> request = std::move(slot.request);
  --in_flight_;
  if (!reply) {
    request->done(Wrap("request failed", reply.error()));
    return;
  }
  // As on the single path: taken, given up (a redirect is not the list asked for), or sent
  // again before anything queued after it.
  Client::Verdict verdict = client_.Consider(request->budget, *reply);
  switch (verdict.action) {
    case Client::Verdict::Action::kTake: request->done(DecodeObject(reply->body)); return;
    case Client::Verdict::Action::kGiveUp:
      request->done(std::unexpected(verdict.error
                                        ? std::move(*verdict.error)
                                        : client_.ServiceError(reply->status, reply->body)));
      return;
    case Client::Verdict::Action::kResend: break;
  }
  // A 429's wait is the pacer's.
  request->paced = false;
  request->backoff = reply->status != 429;
  // The zero time makes StartReady's max pick the pacer's turn. After other replies the wait is
  // kept here: 2 s gives now + 2 s.
  request->not_before =
      reply->status == 429 ? SteadyClock::time_point{} : ctx.Time().Now() + verdict.wait;
  waiting_.push_front(std::move(request));
}

void MultiFetch::Collect() {
  auto* multi = static_cast<CURLM*>(multi_);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Handle and result are copied first, because curl_multi_remove_handle invalidates msg.
    CURL* easy = msg->easy_handle;
    const CURLcode rc = msg->data.result;
    curl_multi_remove_handle(multi, easy);
    for (auto& slot : slots_) {
      if (slot->request && Client::EasyOf(*slot->handle) == easy) {
        Complete(*slot, client_.FinishTransfer(*slot->handle, rc));
        break;
      }
    }
  }
}

void MultiFetch::Run() {
  const Context& ctx = client_.context();
  auto* multi = static_cast<CURLM*>(multi_);
  for (;;) {
    // After an interrupt nothing more is sent (waits have ended early): what is queued fails.
    if (auto go = client_.CheckInterrupted(); !go && !waiting_.empty()) {
      // One request fails per pass, so those a callback queues meanwhile fail in the same way.
      // Transfers already in flight run on to their end.
      std::unique_ptr<Pending> request = std::move(waiting_.front());
      waiting_.pop_front();
      request->done(std::unexpected(go.error()));
      continue;
    }
    StartReady();
    if (in_flight_ == 0) {
      if (waiting_.empty()) return;
      // Nothing in flight and the next request must wait: for the pacer, or its back-off.
      Pending& next = *waiting_.front();
      client_.Wait(next.not_before - ctx.Time().Now(), !next.backoff);
      continue;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    const int before = in_flight_;
    Collect();
    if (in_flight_ < before) continue;  // fill the free slots before waiting
    // Wake for the network, or when the next request may start.
    int timeout_ms = 100;
    // Rounded up, so 0.4 ms left polls for 1 ms instead of spinning on 0; 250 ms left is cut to
    // 100, which brings the loop back to the interrupt check.
    if (!waiting_.empty() && waiting_.front()->paced) {
      auto until = std::chrono::ceil<std::chrono::milliseconds>(waiting_.front()->not_before -
                                                                ctx.Time().Now());
      timeout_ms = static_cast<int>(std::clamp<long long>(until.count(), 0, 100));
    }
    curl_multi_poll(multi, nullptr, 0, timeout_ms, nullptr);
  }
}

}  // namespace quillet::client
