#pragma once
// The --debug trace of a run's exchanges with the service, written to standard error so that
// standard output stays the command's own (`quillet search -f json --debug | jq .` works).
// The token never appears: the Authorization header shows as "Bearer ***", and any other
// occurrence of the token in what is written, plain or escaped, is masked the same way
// before a body is cut.
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::client {

// What the transfer keeps of a reply for the trace: its header lines and the head of its body.
struct TraceCapture {
  static constexpr std::size_t kBodyLimit = 4096;
  // Kept past the limit, so that a token that starts before the cut is seen whole (even
  // written with escapes) and masked before the text is cut.
  static constexpr std::size_t kCaptureLimit = kBodyLimit + 1024;
  std::vector<std::string> headers;
  std::string body_head;

  // Called for every header line as it arrives; a new status line starts a new block.
  void AddHeaderLine(std::string_view line);
  void AddBody(std::string_view bytes);
};

// `text` with every occurrence of `secret` replaced by "***": written plainly, or with any of
// its characters escaped as JSON (\u0054, \/) or percent-encoded (%54), the forms a service
// may echo it in. With `cut`, `text` was cut from something longer, and a start of the
// secret at its end (4 characters or more) is masked too. A secret shorter than 8 characters
// (only tests use them) is left alone: it would mask ordinary words. Only the first `limit`
// bytes are shown (a match that starts before them is masked whole); `consumed`, when given,
// is how much of `text` the result stands for.
std::string MaskSecret(std::string_view text, std::string_view secret, bool cut = false,
                       std::size_t limit = std::string_view::npos, std::size_t* consumed = nullptr);

class Trace {
 public:
  Trace(std::ostream& err, std::string_view token) : err_(err), token_(token) {}

  // "→ METHOD URL", the header lines as sent, then the body (cut at 4 KB) when there is one.
  void Request(std::string_view method, std::string_view url,
               const std::vector<std::string>& headers, const std::string* body);
  // "← 200 OK (N bytes, T ms)", the reply's header lines and the head of its body.
  void Reply(long status, std::size_t body_bytes, std::chrono::milliseconds took,
             const TraceCapture& capture);
  // A line of its own ("… rate limited, retrying in 2s").
  void Note(std::string_view text);

 private:
  void Line(std::string_view prefix, std::string_view text);
  void Body(std::string_view head, std::size_t total);
  std::ostream& err_;
  std::string token_;
};

}  // namespace quillet::client
