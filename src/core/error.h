#pragma once
// Errors are values: every fallible operation returns Result<T>, and only Execute prints them.
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace quillet {

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  // "prefix: cause" — how a layer adds context to a lower error.
  static Error wrap(std::string_view prefix, const Error& cause) {
    std::string text(prefix);
    text += ": ";
    text += cause.message_;
    return Error(std::move(text));
  }

  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}

inline std::unexpected<Error> Wrap(std::string_view prefix, const Error& cause) {
  return std::unexpected<Error>(Error::wrap(prefix, cause));
}

}  // namespace quillet
