#include "client/client.h"

#include <algorithm>
#include <charconv>
#include <boost/json/stream_parser.hpp>
#include <chrono>
#include <optional>
#include <random>
#include <ostream>

#include "client/curl_handle.h"
#include "client/error_decode.h"
#include "client/retry_policy.h"
#include "client/status_text.h"
#include "client/trace.h"
#include "core/constants.h"
#include "render/json.h"
#include "util/text.h"

namespace quillet::client {

bool EnsureCurlGlobalInit() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

Result<void> InitTransport() {
  if (!EnsureCurlGlobalInit()) return Fail("cannot initialise the HTTP library");
  return {};
}

std::string LibcurlVersion() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->version != nullptr ? info->version : "unknown";
}

namespace {

// Where reply bytes go: into the run's buffer, or, for a success reply that the caller wants
// as JSON, straight into the parser while they arrive (no copy of the body is kept).
struct BodySink {
  CURL* curl = nullptr;
  std::string* buffer = nullptr;
  boost::json::stream_parser* parser = nullptr;  // null: keep the bytes
  enum class Mode { kUndecided, kKeep, kParse } mode = Mode::kUndecided;
  size_t bytes = 0;
  // Far above any real reply, and a bound on what a compressed reply may inflate to.
  size_t max_bytes = 0;
  boost::system::error_code parse_error;
  // Why the transfer was stopped from here; empty when it was not.
  std::string failure;
  bool error_status = false;  // the reply's status is 400 or above
  void (*append)(std::string&, std::string_view) = nullptr;  // null: std::string::append
  TraceCapture* trace = nullptr;  // --debug: keeps the head of the body
};

// Bytes past a body a decoder may read (simdjson's padding), so it reads the body in place.
constexpr size_t kReadAhead = Client::kReplyReadAhead;

// Far more than any service error body.
constexpr size_t kMaxErrorBody = size_t{1} << 20;

// Stops the transfer (return 0) with the reason kept for the caller: libcurl's own text,
// "Failure writing output to destination", would not say what went wrong.
size_t StopBody(BodySink* sink, std::string reason) {
  sink->failure = std::move(reason);
  return 0;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  sink->bytes += n;
  if (sink->bytes > sink->max_bytes)
    return StopBody(sink, "the reply is larger than " + std::to_string(sink->max_bytes >> 20) + " MiB");
  if (sink->trace != nullptr) sink->trace->AddBody(std::string_view(data, n));
  if (sink->mode == BodySink::Mode::kUndecided) {
    long status = 0;
    if (curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
      return StopBody(sink, "cannot read the reply's status");
    sink->mode = sink->parser != nullptr && status > 0 && status < 400 ? BodySink::Mode::kParse
                                                                        : BodySink::Mode::kKeep;
    sink->error_status = status >= 400;
  }
  try {
    if (sink->mode == BodySink::Mode::kKeep) {
      // An error reply is read to its end but kept only as far as any service error goes:
      // a page of HTML (or worse) is not the message.
      size_t keep = n;
      if (sink->error_status)
        keep = std::min(n, kMaxErrorBody - std::min(kMaxErrorBody, sink->buffer->size()));
      if (sink->append != nullptr)
        sink->append(*sink->buffer, std::string_view(data, keep));
      else
        sink->buffer->append(data, keep);
    } else if (!sink->parse_error) {
      sink->parser->write(data, n, sink->parse_error);
    }
  } catch (const std::bad_alloc&) {
    return StopBody(sink, "the reply is too large to hold in memory");
  } catch (...) {
    return StopBody(sink, "cannot take in the reply");  // no exception may cross libcurl
  }
  return n;
}

// What the header callback fills in: the Retry-After value, and room for the body announced
// by Content-Length (so a large reply is not grown by repeated doubling and copying).
struct HeaderSink {
  HttpReply* reply;
  std::string* body;
  TraceCapture* trace = nullptr;  // --debug: keeps the header lines
};

// Header value of `line` when its name is `lower_name` (given with the colon), else nullopt.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view lower_name) {
  if (line.size() <= lower_name.size()) return std::nullopt;
  for (size_t i = 0; i < lower_name.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_name[i]) return std::nullopt;
  }
  auto value = line.substr(lower_name.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  return value;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<HeaderSink*>(user);
  std::string_view line(data, size * count);
  if (sink->trace != nullptr) sink->trace->AddHeaderLine(line);
  // A new status line (after a 100 Continue, or a redirect) starts a new header block.
  if (line.rfind("HTTP/", 0) == 0) {
    sink->reply->retry_after.clear();
    sink->reply->location.clear();
    sink->reply->headers_complete = false;
  }
  if (line == "\r\n" || line == "\n") sink->reply->headers_complete = true;
  if (auto value = HeaderValue(line, "retry-after:")) {
    sink->reply->retry_after = std::string(*value);
  } else if (auto location = HeaderValue(line, "location:")) {
    sink->reply->location = std::string(location->substr(0, 2000));
  } else if (auto length = HeaderValue(line, "content-length:")) {
    size_t n = 0;
    auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), n);
    constexpr size_t kMaxReserve = size_t{256} << 20;
    if (ec == std::errc() && end == length->data() + length->size() && n <= kMaxReserve) {
      try {
        // With a little room after the body, which a fast decoder may read ahead into.
        sink->body->reserve(n + kReadAhead);
      } catch (...) {
        // Growing as the bytes arrive still works.
      }
    }
  }
  return size * count;
}

// Redirects are never followed (the token would go with them), and a 3xx did not do what
// was asked: it is an error that names where the service pointed.
std::optional<Error> RedirectError(const HttpReply& reply) {
  if (reply.status < 300 || reply.status >= 400) return std::nullopt;
  std::string text = "the service answered " + StatusText(reply.status);
  text += reply.location.empty() ? std::string(" without a Location")
                                 : " redirecting to " + reply.location;
  text += "; redirects are not followed";
  return Error(std::move(text), ErrorKind::kService, ServiceFacts{reply.status, {}, {}});
}

}  // namespace

struct Client::Handle {
  CURL* curl = nullptr;
  char error_buffer[CURL_ERROR_SIZE] = {};
  std::string buffer;
  size_t max_reply_bytes = 0;
  Client::ReplyBuffer* into = nullptr;  // DoInto: where this exchange's reply goes
  TraceCapture* trace = nullptr;  // set for the exchanges of a --debug run
  // The connection cache of the client's handles: the first handle's own, used by the ones
  // the multi transport adds, so their requests reuse its connection.
  CURLSH* share = nullptr;
  bool owns_share = false;
  curl_slist* own_headers = nullptr;  // headers of a transfer set up by StartGet
  TraceCapture own_capture;           // --debug: what a StartGet transfer's reply brought
  std::chrono::steady_clock::time_point started_at;

  explicit Handle(CURLSH* shared = nullptr) : share(shared) {
    if (EnsureCurlGlobalInit()) curl = curl_easy_init();
    if (share == nullptr) {
      share = curl_share_init();
      owns_share = share != nullptr;
      if (share != nullptr) curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
  }
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
    curl_slist_free_all(own_headers);
    if (owns_share) curl_share_cleanup(share);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  // One exchange on the shared handle (and so on the same connection).
  // `headers` is owned by the caller; `body` may be null for no body.
  // With a `parser`, a success reply is parsed as it arrives and its value lands in
  // reply.value; other replies (and all without a parser) are kept in reply.body.
  Result<HttpReply> Send(std::string_view method, const std::string& url, curl_slist* headers,
                         const std::string* body, std::chrono::milliseconds timeout,
                         boost::json::stream_parser* parser = nullptr,
                         const boost::json::storage_ptr& storage = {}) {
    if (auto started = Start(method, url, headers, body, timeout, parser, storage); !started)
      return std::unexpected(started.error());
    return Finish(curl_easy_perform(curl));
  }

  // Send, with the --debug trace of the exchange around it when `tracer` is given: the
  // request as `header_lines`, `shown_body` and `note` say, then the reply and its time.
  Result<HttpReply> SendTraced(Trace* tracer, const std::vector<std::string>& header_lines,
                               const std::string* shown_body, std::string_view note,
                               std::string_view method,
                               const std::string& url, curl_slist* headers,
                               const std::string* body, std::chrono::milliseconds timeout,
                               boost::json::stream_parser* parser = nullptr,
                               const boost::json::storage_ptr& storage = {}) {
    TraceCapture capture;
    if (tracer != nullptr) {
      tracer->Request(method, url, header_lines, shown_body);
      if (!note.empty()) tracer->Note(note);
    }
    trace = tracer != nullptr ? &capture : nullptr;
    const auto started = std::chrono::steady_clock::now();
    auto sent = Send(method, url, headers, body, timeout, parser, storage);
    trace = nullptr;
    if (sent && tracer != nullptr) {
      tracer->Reply(sent->status, sent->body_bytes,
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started),
                    capture);
    }
    return sent;
  }

  // What one exchange keeps between Start and Finish (the callbacks write into it).
  HttpReply reply;
  BodySink body_sink;
  HeaderSink sink{&reply, &buffer};
  std::string method_text;
  std::string url_text;
  boost::json::stream_parser* parser = nullptr;

  // Sets the handle up for one exchange, to be performed by the caller (alone, or in a multi
  // handle beside others), then handed to Finish.
  Result<void> Start(std::string_view method, const std::string& url, curl_slist* headers,
                     const std::string* body, std::chrono::milliseconds timeout,
                     boost::json::stream_parser* parser_in, const boost::json::storage_ptr& storage) {
    if (curl == nullptr) return Fail("create request: cannot initialise HTTP client");
    reply = HttpReply{};
    parser = parser_in;
    url_text = url;
    curl_easy_reset(curl);
    if (share != nullptr) curl_easy_setopt(curl, CURLOPT_SHARE, share);
    error_buffer[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) != CURLE_OK)
      return Fail("create request: invalid URL " + url);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever the build supports
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Kept replies land in this buffer: a reply sized by its Content-Length is handed over
    // whole, any other is copied out at its exact size and the buffer kept for the next.
    std::string* kept = into != nullptr ? &into->text : &buffer;
    kept->clear();
    body_sink = BodySink{};
    body_sink.curl = curl;
    body_sink.buffer = kept;
    body_sink.parser = parser;
    body_sink.max_bytes = max_reply_bytes;
    body_sink.append = into != nullptr ? into->append : nullptr;
    body_sink.trace = trace;
    if (parser != nullptr) parser->reset(storage);
    sink = HeaderSink{&reply, kept, trace};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body_sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "quillet");
    // Large reads: a page of query results is a few hundred kilobytes.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    method_text = std::string(method);
    if (body != nullptr) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      if (method_text != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_text.c_str());
    } else if (method_text == "GET") {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method_text == "POST" || method_text == "PATCH" || method_text == "PUT") {
      // Methods that carry content say Content-Length: 0 when they have none, so the server
      // does not wait for a body.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
      if (method_text != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_text.c_str());
    } else {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_text.c_str());
    }
    return {};
  }

  // The reply of the exchange Start set up, once libcurl has ended it with `rc`.
  Result<HttpReply> Finish(CURLcode rc) {
    const std::string& method = method_text;
    const std::string& url = url_text;
    if (rc != CURLE_OK) {
      if (!body_sink.failure.empty())
        return Fail(std::string(method) + " \"" + url + "\": " + body_sink.failure);
      std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
      return Fail(ErrorKind::kNetwork, std::string(method) + " \"" + url + "\": " + detail);
    }
    // libcurl takes a connection closed inside the headers for a complete, empty reply.
    if (!reply.headers_complete)
      return Fail(ErrorKind::kNetwork, std::string(method) + " \"" + url +
                                           "\": connection closed inside the reply headers");
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status) != CURLE_OK || reply.status <= 0)
      return Fail(ErrorKind::kNetwork, std::string(method) + " \"" + url + "\": cannot read the reply's status");
    reply.body_bytes = body_sink.bytes;
    if (into != nullptr) {
      if (reply.status >= 400) reply.body = into->text;  // for the error and the retry
    } else if (body_sink.mode == BodySink::Mode::kKeep || parser == nullptr) {
      // Handed over, not copied, when it was sized by Content-Length (or nearly fits).
      if (buffer.capacity() - buffer.size() <= kReadAhead + buffer.size() / 8)
        reply.body = std::move(buffer);
      else
        reply.body.assign(buffer);
      buffer.clear();
    } else {
      reply.parsed = true;
      boost::system::error_code ec = body_sink.parse_error;
      if (!ec) parser->finish(ec);
      if (ec) {
        reply.parse_error = "invalid JSON reply: " + ec.message();
      } else {
        reply.value.emplace(parser->release());
      }
    }
    return std::move(reply);
  }
};

Client::Client(const Context& ctx, std::string token)
    : ctx_(&ctx), token_(std::move(token)), handle_(std::make_unique<Handle>()) {
  handle_->max_reply_bytes = ctx.max_reply_bytes;
}

Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

std::uint32_t Client::NextSeed() {
  if (seed_ == 0) seed_ = std::random_device{}() | 1u;
  seed_ = seed_ * 1103515245u + 12345u;
  return seed_;
}

void Client::Pace() {
  const auto wait = pacer_.Reserve(ctx_->Time().Now());
  if (wait > wait.zero()) Wait(wait, true);
}

void Client::Wait(std::chrono::steady_clock::duration wait, bool rate_limited) {
  if (wait <= wait.zero()) return;
  ctx_->Out().flush();
  if (progress_ == nullptr) {
    ctx_->Time().Sleep(wait);
    return;
  }
  // On the progress line the wait counts down.
  for (auto left = wait; left > left.zero();) {
    const auto slice = std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(100));
    progress_->SetWaiting(std::chrono::ceil<std::chrono::milliseconds>(left), rate_limited);
    ctx_->Time().Sleep(slice);
    left -= slice;
  }
  progress_->SetWaiting(std::chrono::milliseconds(0), false);
}

void Client::CountRequest() {
  ++requests_made_;
  if (progress_ != nullptr) progress_->SetRequests(requests_made_);
}

RetryDecision Client::Judge(RetryBudget& budget, long status, const std::string& retry_after) {
  const auto now = ctx_->Time().Now();
  auto decision = budget.Next(status, retry_after, ctx_->Time().WallNow());
  if (status == 429) {
    // Even a request that gives up tells the pacer, so that the run's next one waits too.
    auto wait = decision.retry ? decision.wait
                               : std::min(ParseRetryAfter(retry_after, ctx_->Time().WallNow())
                                              .value_or(kFirstBackoff),
                                          kMaxSingleWait);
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
    if (decision.capped) note += " (the service asked for " + SecondsText(decision.asked) + "; capped)";
    Trace(ctx_->Err(), token_).Note(note);
  }
  return decision;
}

namespace {

// Request headers. A failed append (out of memory) returns null and leaves the list as it
// was: the list is kept, and the request is not sent without the header.
struct HeaderList {
  curl_slist* list = nullptr;
  bool failed = false;
  ~HeaderList() { curl_slist_free_all(list); }
  void Add(const std::string& line) {
    if (curl_slist* longer = curl_slist_append(list, line.c_str()); longer != nullptr) {
      list = longer;
    } else {
      failed = true;
    }
  }
  Result<void> Check() const {
    if (failed) return Fail("create request: out of memory for the request headers");
    return {};
  }
};

std::string RandomBoundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string boundary;
  for (int i = 0; i < 4; ++i) {
    unsigned value = device();
    for (int j = 0; j < 8; ++j) {
      boundary += kHex[value & 0xf];
      value >>= 4;
    }
  }
  return boundary;
}

// A quoted header parameter: backslash and quote escaped; CR and LF percent-encoded so a file
// name can never start a header of its own.
std::string EscapeQuoted(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// An empty or blank ID leaves an empty segment in the path ("/v1/blocks/"), which names the
// collection instead: DELETE or GET would reach another endpoint than the one meant.
static Result<void> CheckIdSegments(std::string_view path) {
  const std::string_view segments = path.substr(0, path.find('?'));
  if (segments.size() > 1 && (segments.back() == '/' || segments.find("//") != std::string_view::npos))
    return Fail(ErrorKind::kUsage, "empty or blank ID in the request path " + std::string(segments));
  return {};
}

// A token with control characters would add header lines of its own to every request.
static Result<void> CheckToken(const std::string& token) {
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

void* Client::EasyOf(Handle& h) { return h.curl; }

Result<void> Client::StartGet(Handle& h, const std::string& url) {
  if (auto ok = CheckToken(token_); !ok) return std::unexpected(ok.error());
  curl_slist_free_all(h.own_headers);
  h.own_headers = nullptr;
  const std::vector<std::string> header_lines{
      "Authorization: Bearer " + token_, "Notion-Version: " + std::string(kNotionVersion),
      "Content-Type:", "Expect:"};
  for (const std::string& line : header_lines)
    h.own_headers = curl_slist_append(h.own_headers, line.c_str());
  // The same trace as a single exchange's; each transfer's lines are written whole.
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
    h.started_at = std::chrono::steady_clock::now();
  }
  return started;
}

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
    auto text = render::Compact(*body);
    if (!text) return Wrap("marshal request body", text.error());
    encoded = std::move(*text);
  }
  const std::vector<std::string> header_lines{
      "Authorization: Bearer " + token_,
      "Notion-Version: " + std::string(kNotionVersion),
      // Without a body, no Content-Type at all (libcurl would add a form type of its own).
      body != nullptr ? "Content-Type: application/json" : "Content-Type:",
      // libcurl would otherwise send "Expect: 100-continue" for large bodies and wait.
      "Expect:",
  };
  HeaderList headers;
  for (const auto& line : header_lines) headers.Add(line);
  if (auto ok = headers.Check(); !ok) return std::unexpected(ok.error());
  Trace trace(ctx_->Err(), token_);

  std::optional<boost::json::stream_parser> parser;
  if (parse) parser.emplace(boost::json::storage_ptr(), ReplyParseOptions());

  RetryBudget budget(IsIdempotent(method, path), ctx_->max_retry_wait, NextSeed());
  for (;;) {
    // Output that can no longer be written (a closed pipe, a full disk) ends the run before
    // another request: its reply would go nowhere.
    if (ctx_->out != nullptr && ctx_->Out().fail())
      return Fail(ErrorKind::kOutput, "write output: standard output is closed");
    Pace();
    CountRequest();
    auto reply = handle_->SendTraced(debug_ ? &trace : nullptr, header_lines,
                                     body ? &encoded : nullptr, {}, method, url, headers.list,
                                     body ? &encoded : nullptr, ctx_->request_timeout,
                                     parser ? &*parser : nullptr, storage);
    if (!reply) return Wrap("request failed", reply.error());
    if (auto redirect = RedirectError(*reply)) return std::unexpected(*redirect);
    if (reply->status < 400) {
      pacer_.Accepted(ctx_->Time().Now());
      return reply;
    }
    auto decision = Judge(budget, reply->status, reply->retry_after);
    if (!decision.retry) return std::unexpected(DecodeServiceError(reply->status, reply->body));
    // A 429's wait is the pacer's, which holds back every request, not only this one.
    if (reply->status != 429) Wait(decision.wait, false);
  }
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
  std::string url = ctx_->api_base_url + "/v1/file_uploads/" + util::PathEscape(upload_id) + "/send";
  // The body is built here, not by curl's mime encoder, so that the debug line can state its
  // exact length and the part header escapes the file name as the service expects.
  std::string boundary = RandomBoundary();
  std::string form;
  form.reserve(file_bytes.size() + 512);
  for (const auto& [name, value] : fields) {
    form += "--" + boundary + "\r\n";
    form += "Content-Disposition: form-data; name=\"" + EscapeQuoted(name) + "\"\r\n\r\n";
    form += value;
    form += "\r\n";
  }
  form += "--" + boundary + "\r\n";
  form += "Content-Disposition: form-data; name=\"file\"; filename=\"" + EscapeQuoted(file_name) +
          "\"\r\n";
  form += "Content-Type: " +
          std::string(content_type.empty() ? "application/octet-stream" : content_type) +
          "\r\n\r\n";
  form.append(file_bytes.data(), file_bytes.size());
  form += "\r\n--" + boundary + "--\r\n";

  const std::vector<std::string> header_lines{
      "Authorization: Bearer " + token_,
      "Notion-Version: " + std::string(kNotionVersion),
      "Content-Type: multipart/form-data; boundary=" + boundary,
      "Expect:",
  };
  HeaderList headers;
  for (const auto& line : header_lines) headers.Add(line);
  if (auto ok = headers.Check(); !ok) return std::unexpected(ok.error());
  Trace trace(ctx_->Err(), token_);
  // A part refused with 429 was not taken: it is sent again like any request.
  RetryBudget budget(false, ctx_->max_retry_wait, NextSeed());
  for (;;) {
    Pace();
    CountRequest();
    // The file's bytes are not shown, only how many there are.
    const std::string note = "  (multipart body, " + std::to_string(form.size()) + " bytes)";
    auto reply = handle_->SendTraced(debug_ ? &trace : nullptr, header_lines, nullptr, note, "POST",
                                     url, headers.list, &form, ctx_->request_timeout);
    if (!reply) return Wrap("upload request failed", reply.error());
    if (auto redirect = RedirectError(*reply)) return std::unexpected(*redirect);
    if (reply->status < 400) {
      pacer_.Accepted(ctx_->Time().Now());
      return {};
    }
    if (!Judge(budget, reply->status, reply->retry_after).retry) {
      if (auto service = ServiceErrorOf(reply->status, reply->body))
        return Wrap("upload failed", *service);
      return std::unexpected(
          Error("upload failed (" + std::to_string(reply->status) + "): " + BodyExcerpt(reply->body),
                ErrorKind::kService, ServiceFacts{reply->status, {}, {}}));
    }
  }
}

}  // namespace quillet::client
