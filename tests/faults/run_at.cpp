/*
 * Runs one command line in-process against a given base URL and returns its status and captured
 * output, with checks for runs expected to fail. Every run builds its own context, home directory
 * and clock, so no settings carry over from one to the next.
 */
#include "faults/run_at.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "commands/root.h"
#include "core/context.h"
#include "support/fake_clock.h"
#include "support/json_error.h"
#include "support/temp_dir.h"

namespace quillet::testing {

CliResult RunAt(const std::string& base_url, const std::vector<std::string>& args, int timeout_ms,
                std::ostream* out_stream) {
  TempDir home;
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx;
  // When the caller supplies a stream, output goes there and the returned r.out stays empty.
  ctx.out = out_stream != nullptr ? out_stream : &out;
  ctx.err = &err;
  ctx.in = &in;
  ctx.stdin_is_char_device = true;
  ctx.env["HOME"] = home.path();
  ctx.env["XDG_CONFIG_HOME"] = home.path() + "/.config";
  ctx.env["NOTION_TOKEN"] = "secret_fault_token";
  ctx.api_base_url = base_url;
  ctx.web_base_url = "https://www.notion.so";
  ctx.request_timeout = std::chrono::milliseconds(timeout_ms);
  ctx.max_retry_wait = std::chrono::milliseconds(0);
  FakeClock clock;
  ctx.clock = &clock;
  CliResult r;
  r.status = RunAndReport(args, ctx);
  r.out = out.str();
  r.err = err.str();
  return r;
}

void ExpectOneErrorLine(const CliResult& r, const std::string& prefix, bool json) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Must come first: on empty text, find and size() - 1 both give npos, and the one-line check
  // below would pass.
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
  if (!json) {
    EXPECT_EQ(r.err.rfind("Error: " + prefix, 0), 0u) << r.err;
    return;
  }
  const std::string message = JsonErrorMember(r.err, "message");
  EXPECT_FALSE(message.empty()) << r.err;
  EXPECT_EQ(message.rfind(prefix, 0), 0u) << r.err;
}

bool AsksForJson(const std::vector<std::string>& args) {
  // Only a whole argument equal to "json" counts, as in `-f json`.
  return std::find(args.begin(), args.end(), "json") != args.end();
}

}  // namespace quillet::testing
