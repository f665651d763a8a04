#include "client/curl_transport.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "client/status_text.h"

namespace quillet::client {

bool EnsureCurlGlobalInit() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

std::string LibcurlVersion() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->version != nullptr ? info->version : "unknown";
}

namespace {

// Far more than any service error body.
constexpr size_t kMaxErrorBody = size_t{1} << 20;

// Stops the transfer (return 0) with the reason kept for the caller: libcurl's own text,
// "Failure writing output to destination", would not say what went wrong.
size_t StopBody(BodySink* sink, std::string reason) {
  sink->failure = std::move(reason);
  return 0;
}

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

}  // namespace

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  sink->bytes += n;
  if (sink->bytes > sink->max_bytes)
    return StopBody(sink,
                    "the reply is larger than " + std::to_string(sink->max_bytes >> 20) + " MiB");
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
        sink->body->reserve(n);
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
  ServiceFacts facts;
  facts.status = reply.status;
  return Error(std::move(text), ErrorKind::kService, std::move(facts));
}

}  // namespace quillet::client
