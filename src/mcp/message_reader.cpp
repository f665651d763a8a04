/*
 * Splits a byte stream into lines with a cap on their length. Next searches the buffer for a
 * newline and calls Fill for another chunk when there is none; what follows the newline stays
 * buffered for the next call. Once a read gives 0 or an error, no more are made.
 */
#include "mcp/message_reader.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace quillet::mcp {

MessageReader::MessageReader(ReadFn read, std::size_t max_bytes, std::size_t chunk_bytes)
    : read_(std::move(read)),
      max_bytes_(max_bytes),
      chunk_bytes_(chunk_bytes == 0 ? 1 : chunk_bytes) {}

bool MessageReader::Fill() {
  if (ended_) return false;
  const std::size_t at = pending_.size();
  pending_.resize(at + chunk_bytes_);
  const long got = read_(pending_.data() + at, chunk_bytes_);
  // Cuts the buffer back to the bytes that really arrived, none after an error.
  pending_.resize(at + (got > 0 ? static_cast<std::size_t>(got) : 0));
  if (got <= 0) ended_ = true;
  return got > 0;
}

MessageReader::Status MessageReader::Next(std::string& line) {
  for (;;) {
    const std::size_t newline = pending_.find('\n', scanned_);
    if (newline == std::string::npos) {
      scanned_ = pending_.size();
      if (pending_.size() > max_bytes_) {
        // Too long already: drop what is held and everything up to the next newline.
        pending_.clear();
        scanned_ = 0;
        for (;;) {
          // The input ended inside the long line: it is still reported, and the now empty buffer
          // makes the next call return kEnd.
          if (!Fill()) return Status::kOversized;
          const std::size_t end = pending_.find('\n');
          if (end != std::string::npos) {
            pending_.erase(0, end + 1);
            return Status::kOversized;
          }
          pending_.clear();
        }
      }
      if (Fill()) continue;
      if (pending_.empty()) return Status::kEnd;
      line.assign(pending_);
      pending_.clear();
      scanned_ = 0;
    } else {
      // One chunk can bring both the excess and the newline: with a cap of 100 and chunks of 64, a
      // newline at offset 110 is found in the second chunk, before the check above sees the
      // length.
      if (newline > max_bytes_) {
        pending_.erase(0, newline + 1);
        scanned_ = 0;
        return Status::kOversized;
      }
      line.assign(pending_, 0, newline);
      pending_.erase(0, newline + 1);
      scanned_ = 0;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    return Status::kMessage;
  }
}

ReadFn DescriptorReader(int fd) {
  return [fd](char* buffer, std::size_t size) -> long {
    for (;;) {
      const ssize_t got = ::read(fd, buffer, size);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return -1;
    }
  };
}

}  // namespace quillet::mcp
