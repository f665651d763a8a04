#pragma once
// The MCP server: JSON-RPC 2.0 dispatch over one message a line. The reader's thread answers
// initialize, ping, tools/list and cancellations at once; tool calls run on a small pool of
// workers, each with a Client of its own (a Client is not thread-safe), so a slow call never
// holds up a ping or a cancel. Every message goes out through one writer, one line each.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/context.h"
#include "core/error.h"
#include "mcp/fetch_cache.h"
#include "mcp/tool.h"

namespace quillet::mcp {

// The revision we speak, and the older ones a client may ask for instead.
inline constexpr std::string_view kProtocolVersion = "2025-11-25";
bool IsKnownProtocolVersion(std::string_view version);

// JSON-RPC error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;

struct ServerOptions {
  std::string version;      // serverInfo.version
  std::size_t workers = 4;  // tool calls at once
  // The token for each worker's Client (the profile or NOTION_TOKEN).
  std::function<Result<std::string>()> token;
  bool debug = false;          // the Clients' --debug trace, to stderr
  std::string notion_version;  // the Clients' Notion-Version; empty: the default
  // Set by the user: a call that meets a database of several data sources under the
  // default version is not tried again under 2026-03-11.
  bool notion_version_chosen = false;
};

// Writes one message (a line without its newline) and flushes it.
using WriteFn = std::function<void(std::string_view)>;

class Server {
 public:
  Server(const Context& ctx, std::vector<Tool> tools, ServerOptions options, WriteFn write);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // One line of input, as the reader handed it out.
  void HandleLine(std::string_view line);
  // A line the reader refused as too long.
  void HandleOversized();
  // The end of the input: the calls queued and running are answered, then the workers end.
  void Finish();

  const std::vector<Tool>& tools() const { return tools_; }

 private:
  struct Call;
  class Worker;
  friend class Worker;

  void Send(const boost::json::object& message);
  void SendError(const boost::json::value& id, int code, std::string message);
  void SendResult(const boost::json::value& id, boost::json::object result);
  void Dispatch(const boost::json::object& message);
  void Initialize(const boost::json::value& id, const boost::json::object& params);
  void ListTools(const boost::json::value& id, const boost::json::object& params);
  void CallTool(const boost::json::value& id, const boost::json::object& params);
  void Cancel(const boost::json::object& params);
  // Runs on a worker: the call's answer, unless it was cancelled.
  void Complete(Call& call, Result<boost::json::object> outcome);
  std::shared_ptr<Call> TakeCall();
  bool Modern() const;  // a revision with outputSchema and structuredContent

  const Context& ctx_;
  std::vector<Tool> tools_;
  ServerOptions options_;
  WriteFn write_;
  std::mutex write_mutex_;
  std::mutex err_mutex_;  // the workers' lines on standard error

  mutable std::mutex calls_mutex_;
  std::condition_variable calls_cv_;
  std::deque<std::shared_ptr<Call>> queue_;
  std::map<std::string, std::shared_ptr<Call>> running_;  // by the request id's JSON
  bool stopping_ = false;
  std::string protocol_version_{kProtocolVersion};

  FetchCache cache_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace quillet::mcp
