#pragma once
#include <string>

namespace quillet::client {

// "404 Not Found": the status code and its standard reason phrase.
std::string StatusText(long status);

}  // namespace quillet::client
