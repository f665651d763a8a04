#pragma once
#include <string>
#include <string_view>

namespace quillet::util {

// Trims the argument; a link on the service's web domains yields its ID in dashed form,
// anything else comes back as typed. Never fails, never talks to the service.
std::string ResolveID(std::string_view input);

// 8-4-4-4-12 form of a 32-digit ID (hyphens removed first); other lengths come back hyphen-free.
std::string formatUUID(std::string_view id);

}  // namespace quillet::util
