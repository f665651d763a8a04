/*
 * Writes a readable trace of requests and replies to err_, with the token masked. TraceCapture
 * gathers header lines and the start of the body while a reply arrives, and Trace::Reply prints
 * them afterwards. Output goes through Trace::Line, which makes control bytes visible and then
 * masks; bodies are also masked as a whole in Trace::Body before being split into lines.
 */
#include "client/trace.h"

#include <algorithm>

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
    // An escape byte comes out as the four characters \x1b. Tabs and bytes from 0x80 up, and so
    // UTF-8 text, pass unchanged.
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

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character the `digits` hex digits at `at` stand for; -1 when they are not hex.
int HexAt(std::string_view text, std::size_t at, std::size_t digits) {
  // There is no bounds check here: the caller makes sure that `digits` characters follow `at`.
  // "002f" gives 47, the slash.
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int d = HexValue(text[at + i]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

struct Match {
  std::size_t end = 0;    // past the match in the text
  std::size_t chars = 0;  // characters of the secret matched
  bool whole = false;
  bool at_text_end = false;  // the text ended inside the secret
};

// The secret spelt at `at`, each character plain, \uXXXX, \<char> or %XX.
Match MatchAt(std::string_view text, std::size_t at, std::string_view secret) {
  Match m;
  std::size_t j = at;
  for (char c : secret) {
    const auto u = static_cast<unsigned char>(c);
    if (j >= text.size()) {
      m.at_text_end = true;
      break;
    }
    const std::size_t left = text.size() - j;
    if (text[j] == c) {
      j += 1;
    } else if (text[j] == '\\' && left >= 2 && text[j + 1] == 'u') {
      // An escape cut off by the end of the text cannot be checked, so it counts as the text
      // ending inside the secret, not as a mismatch.
      if (left < 6) {
        m.at_text_end = true;
        break;
      }
      if (HexAt(text, j + 2, 4) != u) break;
      j += 6;
    } else if (text[j] == '\\' && left >= 2 && text[j + 1] == c) {
      j += 2;
    } else if (text[j] == '%') {
      if (left < 3) {
        m.at_text_end = true;
        break;
      }
      if (HexAt(text, j + 1, 2) != u) break;
      j += 3;
    } else if (text[j] == '\\' && left < 2) {
      m.at_text_end = true;
      break;
    } else {
      break;
    }
    ++m.chars;
  }
  m.end = j;
  m.whole = m.chars == secret.size();
  if (m.whole) m.at_text_end = false;
  return m;
}

}  // namespace

// `limit` bounds where a match may start, not where it ends: with a limit of 10, a 20-character
// secret at 5 is masked whole and `consumed` becomes 25. `cut` says that the text goes on beyond
// what is given.
std::string MaskSecret(std::string_view text, std::string_view secret, bool cut, std::size_t limit,
                       std::size_t* consumed) {
  limit = std::min(limit, text.size());
  std::size_t i = 0;
  std::string out;
  // Secrets under 8 characters are not looked for, and the text is copied up to the limit. This
  // also keeps secret.front() below from being called on an empty string.
  if (secret.size() < 8) {
    out.assign(text.substr(0, limit));
    i = limit;
  } else {
    out.reserve(limit);
    while (i < limit) {
      const char c = text[i];
      // A spelling of the secret can only begin with its first character, a backslash or a percent
      // sign; other positions skip the costlier match.
      if (c == secret.front() || c == '\\' || c == '%') {
        const Match m = MatchAt(text, i, secret);
        if (m.whole) {
          out += "***";
          i = m.end;
          continue;
        }
        // A partial match at the end counts only if the text was cut and at least 4 characters
        // fit; shorter ones are copied as ordinary text.
        if (cut && m.at_text_end && m.chars >= 4) {
          out += "***";
          i = text.size();  // an escape cut short included
          break;
        }
      }
      out += c;
      ++i;
    }
  }
  if (consumed != nullptr) *consumed = i;
  return out;
}

// A status line starts the list afresh, so after an interim reply such as 100 Continue only the
// last reply's headers remain. The status line itself is not kept, as Reply prints the status it
// is given.
void TraceCapture::AddHeaderLine(std::string_view line) {
  line = TrimLineEnd(line);
  if (line.starts_with("HTTP/")) {
    headers.clear();
    return;
  }
  if (!line.empty()) headers.emplace_back(line);
}

void TraceCapture::AddBody(std::string_view bytes) {
  // Returning here also keeps the subtraction below from wrapping round.
  if (body_head.size() >= kCaptureLimit) return;
  body_head.append(bytes.substr(0, kCaptureLimit - body_head.size()));
}

void Trace::Line(std::string_view prefix, std::string_view text) {
  err_ << prefix << MaskSecret(Visible(text), token_) << '\n';
}

// `head` may be only the start of a body of `total` bytes; when it is shorter, MaskSecret is told
// that the text was cut.
void Trace::Body(std::string_view head, std::size_t total) {
  // Masked first, then cut: a token across the cut is masked whole, not shown short of a
  // character or two.
  std::size_t consumed = 0;
  const std::string masked =
      MaskSecret(head, token_, head.size() < total,
                 util::CutAtCharBoundary(head, TraceCapture::kBodyLimit), &consumed);
  const std::string_view shown = masked;
  Line("", "");
  // With <=, text ending in a newline prints one more, empty line: "a\n" gives "a" and then a
  // blank. Empty text gives a single blank line.
  for (std::size_t start = 0; start <= shown.size();) {
    std::size_t end = shown.find('\n', start);
    if (end == std::string_view::npos) end = shown.size();
    Line("  ", shown.substr(start, end - start));
    start = end + 1;
  }
  // `consumed` counts bytes of the body as received, not of the masked text, so both figures use
  // the same measure.
  if (consumed < total)
    Line("  ", "… (" + std::to_string(consumed) + " of " + std::to_string(total) + " bytes shown)");
}

void Trace::Request(std::string_view method, std::string_view url,
                    const std::vector<std::string>& headers, const std::string* body) {
  Line("→ ", std::string(method) + " " + std::string(url));
  for (const std::string& h : headers) {
    // "Name:" alone only tells libcurl to leave a header out.
    if (h.ends_with(':')) continue;
    // 14 is the length of "authorization:". The value is replaced whatever it holds, so this does
    // not depend on MaskSecret finding the token.
    if (util::ToLower(std::string_view(h).substr(0, 14)) == "authorization:") {
      Line("  ", "Authorization: Bearer ***");
      continue;
    }
    Line("  ", h);
  }
  if (body != nullptr && !body->empty()) Body(*body, body->size());
  err_.flush();
}

// `body_bytes` is the full length of the body, while the capture may hold only its beginning; Body
// needs both to say how much was shown.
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
