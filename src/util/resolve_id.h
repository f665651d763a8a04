#pragma once
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::util {

// Trims the argument; a link on the service's web domains yields its ID in dashed form,
// anything else comes back as typed. A link's ID is the page named by `?p=` (a page opened
// over a database), else the last 32 hex digits of its path, read across dashes (a dashed
// UUID there, or a title that ends in digits). Never fails, never talks to the service.
std::string ResolveID(std::string_view input);

// ResolveID for an argument that must name something: the result must be an ID (32 hex
// digits, bare or with the dashes of the 8-4-4-4-12 form), else the argument is refused
// before any request with "not a Notion ID or link: %q". Empty and blank arguments too.
Result<std::string> ResolveIDArg(std::string_view input);

// ResolveIDArg for block arguments: a link to a block ("…#<id>") names that block.
Result<std::string> ResolveBlockIDArg(std::string_view input);

// For IDs that never come from links (users, comments): the trimmed argument when it is an
// ID, else "not a Notion ID: %q".
Result<std::string> PlainIDArg(std::string_view input);

// Whether `id` is 32 hex digits, bare or with dashes only where the 8-4-4-4-12 form has them.
bool IsNotionID(std::string_view id);

// 8-4-4-4-12 form of a 32-digit ID (hyphens removed first); other lengths come back hyphen-free.
std::string FormatUUID(std::string_view id);

}  // namespace quillet::util
