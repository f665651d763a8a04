#pragma once
// Errors are values: every fallible operation returns Result<T>, and only
// commands::ReportError prints them.
// An error carries a kind beside its message, so that the code printing it can tell a usage
// mistake from a refusal of the service or a lost connection without reading the text.
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

enum class ErrorKind {
  kGeneric,      // anything not classified below
  kUsage,        // the command line: unknown command or flag, bad flag value, argument count
  kService,      // the service answered with an error status
  kRateLimited,  // the service kept answering 429 after the retries
  kNetwork,      // no reply: connection refused or lost, time-out, TLS
  kOutput,       // standard output or an output file could not be written
  kLocalFile,    // a local file could not be read
  kCancelled,    // the user declined or interrupted
  kPipeClosed,   // the reader of standard output went away: the run ends quietly
  kHalted,       // a --jq program's halt or halt_error: its message as it is, its exit status
};

// What the service said about a failed request (kService and kRateLimited).
struct ServiceFacts {
  long status = 0;
  std::string code;        // "object_not_found"; empty when the body had none
  std::string request_id;  // empty when the body had none
  // additional_data.error_type ("multiple_data_sources_for_database"), and for that one the
  // data sources the database holds (child_data_source_ids).
  std::string error_type;
  std::vector<std::string> data_source_ids;
};

// Facts of a reply that carried no error body.
inline ServiceFacts StatusFacts(long status) {
  ServiceFacts facts;
  facts.status = status;
  return facts;
}

class Error {
 public:
  explicit Error(std::string message, ErrorKind kind = ErrorKind::kGeneric)
      : message_(std::move(message)), kind_(kind) {}
  Error(std::string message, ErrorKind kind, ServiceFacts service)
      : message_(std::move(message)), kind_(kind), service_(std::move(service)) {}

  // "prefix: cause" — how a layer adds context to a lower error; kind and facts stay.
  static Error wrap(std::string_view prefix, const Error& cause) {
    // A halt's message is the program's own output: nothing is added to it.
    if (cause.kind_ == ErrorKind::kHalted) return cause;
    std::string text(prefix);
    text += ": ";
    text += cause.message_;
    Error wrapped(std::move(text), cause.kind_, cause.service_);
    wrapped.ambiguous_write_ = cause.ambiguous_write_;
    return wrapped;
  }

  const std::string& message() const { return message_; }
  ErrorKind kind() const { return kind_; }
  const ServiceFacts& service() const { return service_; }
  // The exit status a halt asked for (kHalted only).
  int exit_status() const { return exit_status_; }
  static Error Halt(std::string message, int exit_status) {
    Error halt(std::move(message), ErrorKind::kHalted);
    halt.exit_status_ = exit_status;
    return halt;
  }

  // The same error as another kind (facts kept).
  Error As(ErrorKind kind) const {
    Error same = *this;
    same.kind_ = kind;
    return same;
  }

  // A write that may or may not have been carried out: it was sent, and no reply said what
  // became of it (the connection lost or timed out after sending, a gateway's 500, 502 or
  // 504). Whoever would undo or repeat it reads the state back first. Kept by wrap and As.
  bool ambiguous_write() const { return ambiguous_write_; }
  Error AsAmbiguousWrite() const {
    Error same = *this;
    same.ambiguous_write_ = true;
    return same;
  }
  // The same error with another text (kind, facts and flags kept).
  Error WithMessage(std::string message) const {
    Error same = *this;
    same.message_ = std::move(message);
    return same;
  }

 private:
  std::string message_;
  ErrorKind kind_ = ErrorKind::kGeneric;
  ServiceFacts service_;
  bool ambiguous_write_ = false;
  int exit_status_ = 0;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}

inline std::unexpected<Error> Fail(ErrorKind kind, std::string message) {
  return std::unexpected<Error>(Error(std::move(message), kind));
}

inline std::unexpected<Error> Wrap(std::string_view prefix, const Error& cause) {
  return std::unexpected<Error>(Error::wrap(prefix, cause));
}

}  // namespace quillet
