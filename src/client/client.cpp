/*
 * Carries each request from method and path to a decoded reply or a masked error. Exchange and
 * UploadFileContent check the token, build the headers and body once, then pass a single attempt
 * as a lambda to SendWithRetries. That loop paces, counts and sends, and lets Consider decide
 * whether the reply is taken, resent or given up; Consider asks Judge about statuses of 400 or
 * more. StartGet and FinishTransfer serve transfers run by a multi handle, which must be called in
 * that order on a handle. The pacer, request counter and token are shared by both routes, so a
 * refusal met on one slows the other.
 */
#include "client/client.h"

#include <algorithm>
#include <boost/json/stream_parser.hpp>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>

#include "client/curl_transport.h"
#include "client/error_decode.h"
#include "client/multipart.h"
#include "client/retry_policy.h"
#include "client/status_text.h"
#include "client/trace.h"
#include "core/constants.h"
#include "util/json_write.h"
#include "util/text.h"

namespace quillet::client {

// A server error of the service itself or of a gateway in front of it: the request may have
// been carried out before the failure (a 503 says it was not taken).
static bool GatewayMayHaveApplied(long status) {
  return status == 500 || status == 502 || status == 504;
}

// Keeps a pointer to `ctx`, not a copy, so the context must outlive the client and whatever the
// client is moved into.
Client::Client(const Context& ctx, std::string token)
    : ctx_(&ctx),
      token_(std::move(token)),
      notion_version_(ctx.notion_version.empty() ? std::string(kNotionVersion)
                                                 : ctx.notion_version),
      handle_(std::make_unique<Handle>()) {
  handle_->max_reply_bytes = ctx.max_reply_bytes;
}

// The destructor and the moves are defaulted here and not in the header, because destroying a
// unique_ptr<Handle> needs the complete type, which client.h only declares.
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

// Zero means "not seeded yet": the first call draws from the random device, and `| 1u` keeps that
// draw from being zero. Each later call takes one step of a linear congruential generator,
// wrapping at 32 bits, so successive retry budgets get different seeds.
std::uint32_t Client::NextSeed() {
  if (seed_ == 0) seed_ = std::random_device{}() | 1u;
  seed_ = seed_ * 1103515245u + 12345u;
  return seed_;
}

// The wait can end early on an interrupt and this does not report it, so a caller has to check for
// one again before sending.
void Client::Pace() {
  const auto wait = pacer_.Reserve(ctx_->Time().Now());
  if (wait > wait.zero()) Wait(wait, true);
}

// Pending output is flushed first, so that what was already written is visible during the pause. A
// zero wait returns before that and never reaches the observer.
void Client::Wait(std::chrono::steady_clock::duration wait, bool rate_limited) {
  if (wait <= wait.zero() || Interrupted()) return;
  ctx_->Out().flush();
  if (progress_ == nullptr) {
    ctx_->Time().Sleep(wait);
    return;
  }
  // On the progress line the wait counts down.
  for (auto left = wait; left > left.zero() && !Interrupted();) {
    // The last slice is cut to what is left: a wait of 250 ms sleeps 100, 100 and 50, and shows
    // 250, 150 and 50.
    const auto slice =
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(100));
    // Rounded up, so a remainder below one millisecond is not shown as 0, the value that ends the
    // display below.
    progress_->SetWaiting(std::chrono::ceil<std::chrono::milliseconds>(left), rate_limited);
    ctx_->Time().Sleep(slice);
    left -= slice;
  }
  // Reached after an interrupt as well, so the observer is not left showing a wait that is over.
  progress_->SetWaiting(std::chrono::milliseconds(0), false);
}

// The message promises that nothing was sent, so call this only before an attempt, not after one.
Result<void> Client::CheckInterrupted() const {
  if (Interrupted()) return Fail(ErrorKind::kCancelled, "interrupted; the request was not sent");
  return {};
}

// Called before the attempt, so one that then fails in transport is counted too.
void Client::CountRequest() {
  ++requests_made_;
  if (progress_ != nullptr) progress_->SetRequests(requests_made_);
}

// Asks the budget whether to resend, then tells the pacer. Only a 429 slows the pacer; any other
// status, even a 500, counts as accepted there, since it says nothing about the request rate.
RetryDecision Client::Judge(RetryBudget& budget, long status, const std::string& retry_after) {
  const auto now = ctx_->Time().Now();
  auto decision = budget.Next(status, retry_after, ctx_->Time().WallNow());
  if (status == 429) {
    // Even a request that gives up tells the pacer, so that the run's next one waits too.
    auto wait =
        decision.retry
            ? decision.wait
            : std::min(ParseRetryAfter(retry_after, ctx_->Time().WallNow()).value_or(kFirstBackoff),
                       kMaxSingleWait);
    // Remembered so that the trace mentions the pace only when this refusal changed it.
    const double before = pacer_.rate();
    pacer_.Refused(now, wait);
    if (debug_ && pacer_.rate() != before) {
      char rate[32];
      std::snprintf(rate, sizeof rate, "%.2f", pacer_.rate());
      Trace(ctx_->Err(), token_).Note(std::string("… pacing requests at ") + rate + " a second");
    }
  } else {
    pacer_.Accepted(now);
  }
  if (debug_ && decision.retry) {
    std::string note = "… " + (status == 429 ? std::string("rate limited") : StatusText(status)) +
                       ", retrying in " + SecondsText(decision.wait);
    if (decision.capped)
      note += " (the service asked for " + SecondsText(decision.asked) + "; capped)";
    Trace(ctx_->Err(), token_).Note(note);
  }
  return decision;
}

// An empty or blank ID leaves an empty segment in the path ("/v1/blocks/"), which names the
// collection instead: DELETE or GET would reach another endpoint than the one meant.
static Result<void> CheckIdSegments(std::string_view path) {
  // The query is cut off first, so slashes inside it do not matter.
  // "/v1/blocks//children?page_size=5" is checked as "/v1/blocks//children" and refused for its
  // "//"; the size test lets a bare "/" through.
  const std::string_view segments = path.substr(0, path.find('?'));
  if (segments.size() > 1 &&
      (segments.back() == '/' || segments.find("//") != std::string_view::npos))
    return Fail(ErrorKind::kUsage,
                "empty or blank ID in the request path " + std::string(segments));
  return {};
}

// A token with control characters would add header lines of its own to every request.
static Result<void> CheckToken(const std::string& token) {
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
  // wrongly fall below 0x20.
  for (unsigned char c : token) {
    if (c < 0x20 || c == 0x7f) return Fail("create request: the token contains control characters");
  }
  return {};
}

void Client::HandleDelete::operator()(Handle* h) const { delete h; }

Client::HandlePtr Client::NewSharedHandle() {
  HandlePtr handle(new Handle(handle_->share));
  handle->max_reply_bytes = handle_->max_reply_bytes;
  return handle;
}

// Returned as void* because client.h does not include the libcurl header that defines CURL.
void* Client::EasyOf(Handle& h) { return h.curl; }

// Prepares the transfer only; the caller's multi handle runs it. The handle must not be in a
// running transfer, since its header list is replaced here.
Result<void> Client::StartGet(Handle& h, const std::string& url) {
  if (auto ok = CheckToken(token_); !ok) return std::unexpected(ok.error());
  // libcurl does not copy a header list, so the handle owns it until the next start. The pointer
  // is then reset, or the first append would extend freed memory.
  curl_slist_free_all(h.own_headers);
  h.own_headers = nullptr;
  const std::vector<std::string> header_lines{"Authorization: Bearer " + token_,
                                              "Notion-Version: " + notion_version_,
                                              "Content-Type:", "Expect:"};
  for (const std::string& line : header_lines)
    h.own_headers = curl_slist_append(h.own_headers, line.c_str());
  // The same trace as a single exchange's; each transfer's lines are written whole.
  h.send_once = false;  // reads only
  // A reused handle would otherwise carry the previous transfer's lines into this trace.
  h.own_capture = TraceCapture{};
  h.trace = debug_ ? &h.own_capture : nullptr;
  auto started = h.Start("GET", url, h.own_headers, nullptr, ctx_->request_timeout, nullptr, {});
  if (!started) {
    h.trace = nullptr;
    return started;
  }
  // Over HTTP/2 the transfers wait to share one connection rather than open more.
  curl_easy_setopt(h.curl, CURLOPT_PIPEWAIT, 1L);
  if (debug_) {
    Trace(ctx_->Err(), token_).Request("GET", url, header_lines, nullptr);
    // Set only when tracing, which is also the only case where FinishTransfer reads it.
    h.started_at = std::chrono::steady_clock::now();
  }
  return started;
}

// Takes the curl code as an int to match the header. It does not judge the status; that is
// Consider's part.
Result<HttpReply> Client::FinishTransfer(Handle& h, int rc) {
  auto reply = h.Finish(static_cast<CURLcode>(rc));
  if (h.trace != nullptr && reply) {
    Trace(ctx_->Err(), token_)
        .Reply(reply->status, reply->body_bytes,
               std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - h.started_at),
               h.own_capture);
  }
  h.trace = nullptr;
  return reply;
}

Result<HttpReply> Client::Exchange(std::string_view method, std::string_view path,
                                   const boost::json::value* body, bool parse,
                                   const boost::json::storage_ptr& storage) {
  if (auto ok = CheckToken(token_); !ok) return std::unexpected(ok.error());
  if (!raw_paths_) {
    if (auto ok = CheckIdSegments(path); !ok) return std::unexpected(ok.error());
  }
  std::string url = ctx_->api_base_url + std::string(path);
  std::string encoded;
  if (body != nullptr) {
    auto text = util::Compact(*body);
    if (!text) return Wrap("marshal request body", text.error());
    encoded = std::move(*text);
  }
  const std::vector<std::string> header_lines{
      "Authorization: Bearer " + token_,
      "Notion-Version: " + notion_version_,
      // Without a body, no Content-Type at all (libcurl would add a form type of its own).
      body != nullptr ? "Content-Type: application/json" : "Content-Type:",
      // libcurl would otherwise send "Expect: 100-continue" for large bodies and wait.
      "Expect:",
  };
  HeaderList headers;
  for (const auto& line : header_lines) headers.Add(line);
  if (auto ok = headers.Check(); !ok) return std::unexpected(ok.error());
  Trace trace(ctx_->Err(), token_);

  // Made only for callers that want JSON. The default storage here is for the parser's
  // temporaries, while `storage` goes to SendTraced for the value. WriteBody parses only statuses
  // below 400, so a refusal still arrives as text for ServiceError below.
  std::optional<boost::json::stream_parser> parser;
  if (parse) parser.emplace(boost::json::storage_ptr(), ReplyParseOptions());

  const bool idempotent = IsIdempotent(method, path);
  // Set on every exchange, because the handle is reused and would otherwise keep the previous
  // request's setting.
  handle_->send_once = !idempotent;
  auto reply = SendWithRetries(idempotent, true, [&]() -> Result<HttpReply> {
    auto sent =
        handle_->SendTraced(debug_ ? &trace : nullptr, header_lines, body ? &encoded : nullptr, {},
                            method, url, headers.list, body ? &encoded : nullptr,
                            ctx_->request_timeout, parser ? &*parser : nullptr, storage);
    if (!sent) return Wrap("request failed", sent.error());
    return sent;
  });
  // Counts what may have taken effect: a 200 or a 502 does, a 404 does not. Having no reply counts
  // as well, since the request may have arrived before the connection failed.
  if (!idempotent && (!reply || reply->status < 400 || reply->status >= 500)) ++writes_made_;
  if (!reply || reply->status < 400) return reply;
  Error refused = ServiceError(reply->status, reply->body);
  if (!idempotent && GatewayMayHaveApplied(reply->status)) refused = refused.AsAmbiguousWrite();
  return std::unexpected(std::move(refused));
}

// Redirects are tested first: a 302 is below 400 and would otherwise be taken as a success. Their
// error is masked because the Location could repeat the token. A give-up without `error` leaves
// the caller to describe the refusal.
Client::Verdict Client::Consider(RetryBudget& budget, const HttpReply& reply) {
  Verdict verdict;
  if (auto redirect = RedirectError(reply)) {
    verdict.action = Verdict::Action::kGiveUp;
    verdict.error = Masked(*redirect);
    return verdict;
  }
  if (reply.status < 400) {
    pacer_.Accepted(ctx_->Time().Now());
    return verdict;
  }
  const RetryDecision decision = Judge(budget, reply.status, reply.retry_after);
  verdict.action = decision.retry ? Verdict::Action::kResend : Verdict::Action::kGiveUp;
  // A 429's wait is the pacer's, which holds back every request, not only this one.
  if (decision.retry && reply.status != 429) verdict.wait = decision.wait;
  return verdict;
}

Result<HttpReply> Client::SendWithRetries(bool idempotent, bool stop_on_closed_output,
                                          const std::function<Result<HttpReply>()>& send) {
  // Made once, outside the loop, so that all attempts of a request draw on the same allowance.
  RetryBudget budget(idempotent, ctx_->max_retry_wait, NextSeed());
  for (;;) {
    // Output that can no longer be written (a closed pipe, a full disk) ends the run before
    // another request: its reply would go nowhere.
    if (stop_on_closed_output && ctx_->out != nullptr && ctx_->Out().fail())
      return Fail(ErrorKind::kOutput, "write output: standard output is closed");
    // Ctrl-C (where a command catches it) ends a wait at once, and nothing more is sent.
    if (auto go = CheckInterrupted(); !go) return std::unexpected(go.error());
    Pace();
    // Checked again because an interrupt during Pace only shortens the wait; without this the
    // request would still go out.
    if (auto go = CheckInterrupted(); !go) return std::unexpected(go.error());
    CountRequest();
    auto reply = send();
    // A transport failure is returned at once; only replies with a status are considered for a
    // resend here.
    if (!reply) return reply;
    Verdict verdict = Consider(budget, *reply);
    switch (verdict.action) {
      case Verdict::Action::kTake: return reply;
      case Verdict::Action::kGiveUp:
        if (verdict.error) return std::unexpected(std::move(*verdict.error));
        return reply;
      // After a 429 this wait is zero and returns at once, and Pace at the top of the loop does
      // the waiting. After a retried 503 the delay is spent here, before Pace.
      case Verdict::Action::kResend: Wait(verdict.wait, false); break;
    }
  }
}

Error Client::Masked(const Error& error) const {
  return error.WithMessage(MaskSecret(error.message(), token_));
}

// The service's text is masked as it came (raw, before an excerpt is cut from it) and again
// as decoded, so an echoed token shows in neither form.
Error Client::ServiceError(long status, const std::string& body) const {
  return Masked(DecodeServiceError(status, MaskSecret(body, token_)));
}

Result<std::string> Client::Do(std::string_view method, std::string_view path,
                               const boost::json::value* body) {
  auto reply = Exchange(method, path, body, false, {});
  if (!reply) return std::unexpected(reply.error());
  return std::move(reply->body);
}

Result<void> Client::DoInto(std::string_view method, std::string_view path,
                            const boost::json::value* body, ReplyBuffer& into) {
  handle_->into = &into;
  auto reply = Exchange(method, path, body, false, {});
  // Cleared before the result is looked at, so that a failure does not leave the long-lived handle
  // pointing at the caller's buffer.
  handle_->into = nullptr;
  if (!reply) return std::unexpected(reply.error());
  return {};
}

Result<boost::json::value> Client::DoJson(std::string_view method, std::string_view path,
                                          const boost::json::value* body,
                                          boost::json::storage_ptr storage) {
  auto reply = Exchange(method, path, body, true, storage);
  if (!reply) return std::unexpected(reply.error());
  if (!reply->parse_error.empty()) return Fail(reply->parse_error);
  // No value and no parse error gives a JSON null, which DoObject turns into an empty object.
  if (!reply->value) return boost::json::value(storage);
  return std::move(*reply->value);
}

Result<boost::json::object> Client::DoObject(std::string_view method, std::string_view path,
                                             const boost::json::value* body,
                                             boost::json::storage_ptr storage) {
  auto value = DoJson(method, path, body, storage);
  if (!value) return std::unexpected(value.error());
  if (value->is_null()) return boost::json::object(storage);
  if (!value->is_object()) return ObjectExpected(*value);
  return std::move(value->get_object());
}

Result<void> Client::UploadFileContent(
    std::string_view upload_id, std::string_view file_name, std::string_view content_type,
    std::string_view file_bytes, const std::vector<std::pair<std::string, std::string>>& fields) {
  if (auto ok = CheckToken(token_); !ok) return std::unexpected(ok.error());
  std::string url =
      ctx_->api_base_url + "/v1/file_uploads/" + util::PathEscape(upload_id) + "/send";
  // Owns the boundary and bytes referred to below, so it must live until the loop ends; a resend
  // uses the same bytes. The header has to name this very boundary for the parts to be found.
  const MultipartBody multipart = BuildMultipart(fields, file_name, content_type, file_bytes);
  const std::string& boundary = multipart.boundary;
  const std::string& form = multipart.bytes;
  const std::vector<std::string> header_lines{
      "Authorization: Bearer " + token_,
      "Notion-Version: " + notion_version_,
      "Content-Type: multipart/form-data; boundary=" + boundary,
      "Expect:",
  };
  HeaderList headers;
  for (const auto& line : header_lines) headers.Add(line);
  if (auto ok = headers.Check(); !ok) return std::unexpected(ok.error());
  Trace trace(ctx_->Err(), token_);
  // The file's bytes are not shown, only how many there are.
  const std::string note = "  (multipart body, " + std::to_string(form.size()) + " bytes)";
  handle_->send_once = true;
  // A part refused with 429 was not taken: it is sent again like any request.
  auto reply = SendWithRetries(false, false, [&]() -> Result<HttpReply> {
    auto sent = handle_->SendTraced(debug_ ? &trace : nullptr, header_lines, nullptr, note, "POST",
                                    url, headers.list, &form, ctx_->request_timeout);
    if (!sent) return Wrap("upload request failed", sent.error());
    return sent;
  });
  if (!reply) return std::unexpected(reply.error());
  ++writes_made_;
  if (reply->status < 400) return {};
  // Masked before BodyExcerpt shortens it: a token cut in half would no longer match and part of
  // it would show.
  const std::string body = MaskSecret(reply->body, token_);
  // Prefers the service's own decoded error and falls back to an excerpt of the body with the
  // status.
  Error failed = Masked([&] {
    if (auto service = ServiceErrorOf(reply->status, body))
      return Error::wrap("upload failed", *service);
    return Error("upload failed (" + std::to_string(reply->status) + "): " + BodyExcerpt(body),
                 ErrorKind::kService, StatusFacts(reply->status));
  }());
  if (GatewayMayHaveApplied(reply->status)) failed = failed.AsAmbiguousWrite();
  return std::unexpected(std::move(failed));
}

}  // namespace quillet::client
