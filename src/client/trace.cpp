/*
 * Formats requests, replies and notes as text lines on the error stream. A TraceCapture gathers
 * the reply's headers and the start of its body as they arrive, and Reply prints them afterwards.
 * Output goes through Line, which escapes control bytes and masks the token, so new output should
 * go through it too.
 */
#include "client/trace.h"

#include "client/status_text.h"
#include "util/text.h"

namespace quillet::client {
namespace {

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// Control bytes of a reply (a terminal escape in a page title) are shown, not obeyed.
std::string Visible(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned value matters: where char is signed, UTF-8 bytes would be negative and count as
    // control bytes. An escape byte comes out as "\x1b"; tabs pass unchanged.
    if ((u < 0x20 && c != '\t') || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void TraceCapture::AddHeaderLine(std::string_view line) {
  line = TrimLineEnd(line);
  // One transfer can bring several header blocks, such as an interim 100 reply before the final
  // one; only the last is kept. The status line is not stored, as Reply prints the status itself.
  if (line.starts_with("HTTP/")) {
    headers.clear();
    return;
  }
  if (!line.empty()) headers.emplace_back(line);
}

void TraceCapture::AddBody(std::string_view bytes) {
  // Bytes past the limit are dropped, so Reply needs the full body size passed separately.
  if (body_head.size() >= kBodyLimit) return;
  body_head.append(bytes.substr(0, kBodyLimit - body_head.size()));
}

void Trace::Line(std::string_view prefix, std::string_view text) {
  std::string shown = Visible(text);
  // A token this short (only tests use them) would mask ordinary letters.
  if (token_.size() >= 8) {
    // The length check above also keeps out an empty token, which would be found at every position
    // and make this loop endless.
    for (std::size_t at = shown.find(token_); at != std::string::npos; at = shown.find(token_, at))
      shown.replace(at, token_.size(), "***");
  }
  err_ << prefix << shown << '\n';
}

// `head` may already be cut short, while `total` is the size of the whole body; the closing note
// appears whenever the two differ after the cut. Splitting at newlines comes first because Line
// would print them as "\x0a".
void Trace::Body(std::string_view head, std::size_t total) {
  std::string_view shown = head.substr(0, util::CutAtCharBoundary(head, TraceCapture::kBodyLimit));
  Line("", "");
  for (std::size_t start = 0; start <= shown.size();) {
    std::size_t end = shown.find('\n', start);
    if (end == std::string_view::npos) end = shown.size();
    Line("  ", shown.substr(start, end - start));
    start = end + 1;
  }
  if (shown.size() < total)
    Line("  ", "… (" + std::to_string(shown.size()) + " of " + std::to_string(total) +
                   " bytes shown)");
}

void Trace::Request(std::string_view method, std::string_view url,
                    const std::vector<std::string>& headers, const std::string* body) {
  Line("→ ", std::string(method) + " " + std::string(url));
  for (const std::string& h : headers) {
    // "Name:" alone only tells libcurl to leave a header out.
    if (h.ends_with(':')) continue;
    // 14 is the length of "authorization:". The whole header is replaced, so even a token too
    // short for Line's masking is hidden.
    if (util::ToLower(std::string_view(h).substr(0, 14)) == "authorization:") {
      Line("  ", "Authorization: Bearer ***");
      continue;
    }
    Line("  ", h);
  }
  if (body != nullptr && !body->empty()) Body(*body, body->size());
  err_.flush();
}

void Trace::Reply(long status, std::size_t body_bytes, std::chrono::milliseconds took,
                  const TraceCapture& capture) {
  Line("← ", StatusText(status) + " (" + std::to_string(body_bytes) + " bytes, " +
                 std::to_string(took.count()) + " ms)");
  for (const std::string& h : capture.headers) Line("  ", h);
  if (body_bytes > 0) Body(capture.body_head, body_bytes);
  err_.flush();
}

void Trace::Note(std::string_view text) {
  Line("", text);
  err_.flush();
}

}  // namespace quillet::client
