#pragma once
// The MCP stdio framing: one JSON-RPC message a line. Input is read in chunks, never a whole
// line at once, so a line past the cap is skipped up to its newline without being held: a
// client that sends 100 MB costs the cap in memory, not 100 MB.
#include <cstddef>
#include <functional>
#include <string>

namespace quillet::mcp {

// Reads up to `size` bytes into `buffer`: the count read, 0 at the end of the input, -1 on
// an error that ends it.
using ReadFn = std::function<long(char* buffer, std::size_t size)>;

// The largest message taken in: ample for a page's Markdown, small enough to hold.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{32} << 20;

class MessageReader {
 public:
  enum class Status { kMessage, kOversized, kEnd };

  explicit MessageReader(ReadFn read, std::size_t max_bytes = kMaxMessageBytes,
                         std::size_t chunk_bytes = 64 * 1024);

  // The next line (without its newline and a CR before it) in `line`: kMessage; kOversized
  // for a line longer than the cap, which was skipped whole; kEnd at the end of the input
  // (a last line without a newline is still a message). Blank lines are skipped.
  Status Next(std::string& line);

  // What the reader holds at most: the cap and one chunk.
  std::size_t capacity() const { return pending_.capacity(); }

 private:
  bool Fill();  // false at the end of the input

  ReadFn read_;
  std::size_t max_bytes_;
  std::size_t chunk_bytes_;
  std::string pending_;      // bytes read and not yet handed out
  std::size_t scanned_ = 0;  // bytes of pending_ known to hold no newline
  bool ended_ = false;
};

// A ReadFn over a file descriptor (standard input), retried on EINTR.
ReadFn DescriptorReader(int fd);

}  // namespace quillet::mcp
