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
// and wrote nothing on stdout.
void ExpectOneErrorLine(const CliResult& r, const std::string& prefix);

}  // namespace quillet::testing
