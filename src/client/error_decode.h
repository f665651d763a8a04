#pragma once
#include <string_view>

#include "core/error.h"

namespace quillet::client {

// The error of a reply with status 400 or above: "code: message" with a hint line, or
// "API error: <status text>" when the body carries no message.
Error DecodeServiceError(long status, std::string_view body);

}  // namespace quillet::client
