#pragma once
// Internal to the client: the one owner of libcurl state. Kept out of client.h so that
// <curl/curl.h> never reaches the rest of the program.
#include <curl/curl.h>

#include <boost/json/value.hpp>
#include <optional>
#include <string>

#include "core/error.h"

namespace quillet::client {

// Initialises libcurl once per process, before the first handle; false when that failed.
bool EnsureCurlGlobalInit();

struct HttpReply {
  long status = 0;
  std::string body;  // the reply as received, unless it was parsed on arrival
  std::size_t body_bytes = 0;
  std::string retry_after;        // the Retry-After header, empty when absent
  std::string location;           // the Location header, empty when absent
  bool headers_complete = false;  // the blank line that ends the headers arrived
  bool parsed = false;            // a success reply parsed on arrival: `value` or `parse_error`
  // Optional so the parsed value is constructed in place: assigning a value of another
  // storage would copy it whole.
  std::optional<boost::json::value> value;
  std::string parse_error;
};

// Redirects are never followed (the token would go with them): a 3xx reply is this error.
std::optional<Error> RedirectError(const HttpReply& reply);

}  // namespace quillet::client
