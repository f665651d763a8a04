#include "client/client.h"

#include <chrono>
#include <random>
#include <ostream>
#include <thread>

#include "client/curl_handle.h"
#include "client/error_decode.h"
#include "core/constants.h"
#include "render/json.h"
#include "util/text.h"

namespace quillet::client {

void EnsureCurlGlobalInit() {
  static const bool initialised = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)initialised;
}

namespace {

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  try {
    out->append(data, size * count);
  } catch (...) {
    return 0;  // makes libcurl fail the transfer instead of letting an exception escape
  }
  return size * count;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<HttpReply*>(user);
  std::string_view line(data, size * count);
  // A new status line (after a 100 Continue, or a redirect) starts a new header block.
  if (line.rfind("HTTP/", 0) == 0) reply->retry_after.clear();
  constexpr std::string_view kName = "retry-after:";
  if (line.size() > kName.size()) {
    bool match = true;
    for (size_t i = 0; i < kName.size(); ++i) {
      char c = line[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kName[i]) { match = false; break; }
    }
    if (match) {
      auto value = line.substr(kName.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
      reply->retry_after = std::string(value);
    }
  }
  return size * count;
}

// Seconds of a Retry-After header given as a number; -1 when absent or not a number.
long RetryAfterSeconds(const std::string& value) {
  if (value.empty() || value.size() > 6) return -1;
  long seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return -1;
    seconds = seconds * 10 + (c - '0');
  }
  return seconds;
}

}  // namespace

struct Client::Handle {
  CURL* curl = nullptr;
  char error_buffer[CURL_ERROR_SIZE] = {};

  Handle() {
    EnsureCurlGlobalInit();
    curl = curl_easy_init();
  }
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  // One exchange on the shared handle (and so on the same connection).
  // `headers` is owned by the caller; `body` may be null for no body.
  Result<HttpReply> Send(std::string_view method, const std::string& url, curl_slist* headers,
                         const std::string* body, std::chrono::milliseconds timeout,
                         curl_mime* mime = nullptr) {
    if (curl == nullptr) return Fail("create request: cannot initialise HTTP client");
    HttpReply reply;
    curl_easy_reset(curl);
    error_buffer[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) != CURLE_OK)
      return Fail("create request: invalid URL " + url);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever the build supports
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "quillet");
    std::string method_text(method);
    if (mime != nullptr) {
      curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else if (body != nullptr) {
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
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
      std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
      return Fail(std::string(method) + " \"" + url + "\": " + detail);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
  }
};

Client::Client(const Context& ctx, std::string token)
    : ctx_(&ctx), token_(std::move(token)), handle_(std::make_unique<Handle>()) {}
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

namespace {

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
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

// A token with control characters would add header lines of its own to every request.
static Result<void> CheckToken(const std::string& token) {
  for (unsigned char c : token) {
    if (c < 0x20 || c == 0x7f) return Fail("create request: the token contains control characters");
  }
  return {};
}

Result<std::string> Client::Do(std::string_view method, std::string_view path,
                               const boost::json::value* body) {
  if (auto ok = CheckToken(token_); !ok) return std::unexpected(ok.error());
  std::string url = ctx_->api_base_url + std::string(path);
  std::string encoded;
  if (body != nullptr) {
    auto text = render::Compact(*body);
    if (!text) return Wrap("marshal request body", text.error());
    encoded = std::move(*text);
  }
  HeaderList headers;
  headers.Add("Authorization: Bearer " + token_);
  headers.Add("Notion-Version: " + std::string(kNotionVersion));
  // Without a body, no Content-Type at all (libcurl would add a form type of its own).
  headers.Add(body != nullptr ? "Content-Type: application/json" : "Content-Type:");
  // libcurl would otherwise send "Expect: 100-continue" for large bodies and wait.
  headers.Add("Expect:");

  // A 429 with Retry-After was not executed by the service: wait it out and send again.
  constexpr int kMaxRetries = 3;
  std::chrono::milliseconds waited{0};
  for (int attempt = 0;; ++attempt) {
    if (debug_) ctx_->Out() << "→ " << method << " " << url << "\n";
    auto reply = handle_->Send(method, url, headers.list, body ? &encoded : nullptr,
                               ctx_->request_timeout);
    if (!reply) return Wrap("request failed", reply.error());
    if (debug_) {
      ctx_->Out() << "← " << reply->status << " " << StatusText(reply->status) << " ("
                  << reply->body.size() << " bytes)\n";
    }
    if (reply->status < 400) return std::move(reply->body);
    if (reply->status == 429 && attempt < kMaxRetries) {
      long seconds = RetryAfterSeconds(reply->retry_after);
      std::chrono::milliseconds wait{seconds * 1000};
      if (seconds >= 0 && waited + wait <= ctx_->max_retry_wait) {
        if (debug_) ctx_->Out() << "… rate limited, retrying in " << seconds << "s\n";
        ctx_->Out().flush();
        std::this_thread::sleep_for(wait);
        waited += wait;
        continue;
      }
    }
    return std::unexpected(DecodeServiceError(reply->status, reply->body));
  }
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

  HeaderList headers;
  headers.Add("Authorization: Bearer " + token_);
  headers.Add("Notion-Version: " + std::string(kNotionVersion));
  headers.Add("Content-Type: multipart/form-data; boundary=" + boundary);
  headers.Add("Expect:");
  if (debug_) ctx_->Out() << "→ POST " << url << " (multipart, " << form.size() << " bytes)\n";
  auto reply = handle_->Send("POST", url, headers.list, &form, ctx_->request_timeout);
  if (!reply) return Wrap("upload request failed", reply.error());
  if (reply->status < 400) return {};
  return Fail("upload failed (" + std::to_string(reply->status) + "): " + reply->body);
}

}  // namespace quillet::client
