// The MCP server's input side over any bytes: the line reader (a small cap, the chunk size
// taken from the first byte) and JSON-RPC dispatch with every tool's schema, the tools
// themselves stubbed so that nothing is sent. Every reply must be one line of JSON-RPC 2.0,
// and no line may get more than one reply.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.h"
#include "mcp/message_reader.h"
#include "mcp/server.h"
#include "mcp/tools/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 64;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t at = 0;
  mcp::MessageReader reader(
      [&](char* buffer, std::size_t room) -> long {
        const std::size_t n = std::min(room, input.size() - at);
        std::memcpy(buffer, input.data() + at, n);
        at += n;
        return static_cast<long>(n);
      },
      512, chunk);

  static const std::vector<mcp::Tool> kTools = [] {
    std::vector<mcp::Tool> tools = mcp::tools::AllTools();
    for (mcp::Tool& tool : tools)
      tool.run = [](mcp::CallContext&, const boost::json::object&) -> Result<boost::json::object> {
        return boost::json::object{{"ok", true}};
      };
    return tools;
  }();
  // The server's workers write their diagnostics to the context's error stream.
  std::ostringstream diagnostics;
  Context ctx;
  ctx.err = &diagnostics;
  std::mutex mutex;
  std::vector<std::string> out;
  std::size_t lines = 0;
  {
    mcp::ServerOptions options;
    options.version = "fuzz";
    options.workers = 1;
    options.token = [] { return Result<std::string>("secret_fuzz"); };
    mcp::Server server(ctx, kTools, options, [&](std::string_view line) {
      std::lock_guard lock(mutex);
      out.emplace_back(line);
    });
    std::string line;
    for (;;) {
      const auto status = reader.Next(line);
      if (status == mcp::MessageReader::Status::kEnd) break;
      if (line.size() > 512) std::abort();
      ++lines;
      if (status == mcp::MessageReader::Status::kOversized) {
        server.HandleOversized();
      } else {
        server.HandleLine(line);
      }
    }
    server.Finish();
  }
  if (out.size() > lines) std::abort();
  for (const std::string& reply : out) {
    if (reply.find('\n') != std::string::npos) std::abort();
    boost::json::error_code ec;
    const boost::json::value v = boost::json::parse(reply, ec);
    if (ec || !v.is_object()) std::abort();
    const boost::json::value* version = v.as_object().if_contains("jsonrpc");
    if (version == nullptr || *version != "2.0") std::abort();
  }
  return 0;
}
