#pragma once
// Internal to the client: the one owner of libcurl state. Kept out of client.h so that
// <curl/curl.h> never reaches the rest of the program.
#include <curl/curl.h>

#include <string>

namespace quillet::client {

// Initialises libcurl once per process, before the first handle.
void EnsureCurlGlobalInit();

struct HttpReply {
  long status = 0;
  std::string body;
  std::string retry_after;  // the Retry-After header, empty when absent
};

}  // namespace quillet::client
