// The command line: argument vectors cut from the input at NUL bytes, run through the whole
// command tree. No token and an unreachable service, so nothing is sent; the profile
// directory lies under a file, so nothing is written.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "commands/root.h"
#include "core/context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (args.size() >= 24) break;
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  std::ostringstream out, err;
  std::istringstream in;
  quillet::Context ctx;
  ctx.out = &out;
  ctx.err = &err;
  ctx.in = &in;
  ctx.stdin_is_char_device = true;
  ctx.env["HOME"] = "/dev/null/home";
  ctx.env["XDG_CONFIG_HOME"] = "/dev/null/config";
  ctx.env["NOTION_TOKEN"] = "";
  ctx.env["PATH"] = "/dev/null/bin";  // no editor or URL opener can start
  ctx.api_base_url = "http://127.0.0.1:9";
  ctx.web_base_url = "https://www.notion.so";
  ctx.request_timeout = std::chrono::milliseconds(50);
  ctx.max_retry_wait = std::chrono::milliseconds(0);
  quillet::RunAndReport(args, ctx);
  return 0;
}
