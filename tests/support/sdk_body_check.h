#pragma once
// Request bodies checked against the types of @notionhq/client 5.26.0 (the service's own
// description of Notion-Version 2026-03-11): each recorded body becomes a typed constant in
// a TypeScript file, and TypeScript's compiler (both installed into tests/mcp by
// scripts/install-deps) judges them all in one run, offline.
#include <string>
#include <vector>

#include "support/fake_notion.h"

namespace quillet::testing {

// Whether the compiler and the SDK are installed (tests/mcp/node_modules).
bool SdkTypesInstalled();

// The compiler's complaints about the bodies of `requests` (requests without a body are
// skipped); a body on an endpoint with no known parameter type is a complaint too. Empty:
// every body is accepted.
std::string SdkTypeErrors(const std::vector<RecordedRequest>& requests);

}  // namespace quillet::testing
