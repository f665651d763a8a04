#pragma once
// Runs quillet in-process against any base URL (RunCli only knows FakeNotion's).
#include <iosfwd>
#include <string>
#include <vector>

#include "support/run_cli.h"

namespace quillet::testing {

CliResult RunAt(const std::string& base_url, const std::vector<std::string>& args,
                int timeout_ms = 5000, std::ostream* out = nullptr);

// The run failed with exactly one line on stderr, "Error: " + a text starting with `prefix`,
// and wrote nothing on stdout. With `json`, the line is the JSON error object instead, whose
// message starts with `prefix`.
void ExpectOneErrorLine(const CliResult& r, const std::string& prefix, bool json = false);

// Whether a command line asks for JSON output, so that its errors come as JSON.
bool AsksForJson(const std::vector<std::string>& args);

}  // namespace quillet::testing
