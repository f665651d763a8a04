#pragma once
// Internal to the client: one exchange over a libcurl easy handle (set up, performed alone or
// by a multi handle, finished), the sinks its callbacks write the reply into, and the request
// header list. Included by the client's own files only; <curl/curl.h> stays out of client.h.
#include <curl/curl.h>

#include <boost/json/stream_parser.hpp>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "client/client.h"
#include "client/curl_handle.h"
#include "client/trace.h"
#include "core/error.h"

namespace quillet::client {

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
  bool error_status = false;                                 // the reply's status is 400 or above
  void (*append)(std::string&, std::string_view) = nullptr;  // null: std::string::append
  TraceCapture* trace = nullptr;                             // --debug: keeps the head of the body
};

// What the header callback fills in: the Retry-After value, and room for the body announced
// by Content-Length (so a large reply is not grown by repeated doubling and copying).
struct HeaderSink {
  HttpReply* reply;
  std::string* body;
  TraceCapture* trace = nullptr;  // --debug: keeps the header lines
};

// The libcurl callbacks that fill the sinks above.
size_t WriteBody(char* data, size_t size, size_t count, void* user);
size_t ReadHeader(char* data, size_t size, size_t count, void* user);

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

// One easy handle with its error buffer, reply buffer and share of the connection cache.
struct Client::Handle {
  CURL* curl = nullptr;
  char error_buffer[CURL_ERROR_SIZE] = {};
  std::string buffer;
  size_t max_reply_bytes = 0;
  Client::ReplyBuffer* into = nullptr;  // DoInto: where this exchange's reply goes
  TraceCapture* trace = nullptr;        // set for the exchanges of a --debug run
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
                               std::string_view method, const std::string& url, curl_slist* headers,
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

  // A write (send_once) goes out once per exchange: libcurl sends a request again on a fresh
  // connection when a reused one dies before any reply byte, which for a write the service may
  // already have carried out would repeat it unseen. Every send passes the pre-request
  // callback, so a second one is refused there and the exchange ends as an ambiguous write.
  bool send_once = false;
  int sends = 0;
  bool resend_refused = false;

  static int BeforeSend(void* user, char*, char*, int, int) {
    auto* self = static_cast<Handle*>(user);
    if (self->send_once && self->sends > 0) {
      self->resend_refused = true;
      return CURL_PREREQFUNC_ABORT;
    }
    ++self->sends;
    return CURL_PREREQFUNC_OK;
  }

  // Sets the handle up for one exchange, to be performed by the caller (alone, or in a multi
  // handle beside others), then handed to Finish.
  Result<void> Start(std::string_view method, const std::string& url, curl_slist* headers,
                     const std::string* body, std::chrono::milliseconds timeout,
                     boost::json::stream_parser* parser_in,
                     const boost::json::storage_ptr& storage) {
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
    sends = 0;
    resend_refused = false;
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, BeforeSend);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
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

  // A write that went out and got no reply may have been carried out: said, and flagged.
  Error SentAndLost(Error error) const {
    if (!send_once || sends == 0) return error;
    return error
        .WithMessage(error.message() + " (the request was sent and may have been carried out)")
        .AsAmbiguousWrite();
  }

  // The reply of the exchange Start set up, once libcurl has ended it with `rc`.
  Result<HttpReply> Finish(CURLcode rc) {
    const std::string& method = method_text;
    const std::string& url = url_text;
    if (rc != CURLE_OK) {
      if (!body_sink.failure.empty())
        return Fail(std::string(method) + " \"" + url + "\": " + body_sink.failure);
      std::string detail = resend_refused ? std::string("the connection was lost before any reply")
                           : error_buffer[0] != '\0' ? std::string(error_buffer)
                                                     : std::string(curl_easy_strerror(rc));
      return std::unexpected(SentAndLost(
          Error(std::string(method) + " \"" + url + "\": " + detail, ErrorKind::kNetwork)));
    }
    // libcurl takes a connection closed inside the headers for a complete, empty reply.
    if (!reply.headers_complete)
      return std::unexpected(SentAndLost(Error(
          std::string(method) + " \"" + url + "\": connection closed inside the reply headers",
          ErrorKind::kNetwork)));
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status) != CURLE_OK ||
        reply.status <= 0)
      return Fail(ErrorKind::kNetwork,
                  std::string(method) + " \"" + url + "\": cannot read the reply's status");
    reply.body_bytes = body_sink.bytes;
    if (into != nullptr) {
      if (reply.status >= 400) reply.body = into->text;  // for the error and the retry
    } else if (body_sink.mode == BodySink::Mode::kKeep || parser == nullptr) {
      // Handed over, not copied, when it was sized by Content-Length (or nearly fits).
      if (buffer.capacity() - buffer.size() <= buffer.size() / 8)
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

}  // namespace quillet::client
