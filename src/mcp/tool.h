#pragma once
// One MCP tool: what tools/list shows of it, and the function that runs a call.
#include <atomic>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/client.h"
#include "core/context.h"
#include "core/error.h"

namespace quillet::mcp {

class FetchCache;

// What a running call can reach: its worker's Client, whether it was cancelled, and a way to
// tell the client how far it is. A call checks Cancelled() between its requests and stops.
class CallContext {
 public:
  virtual ~CallContext() = default;
  virtual client::Client& Client() = 0;
  virtual const Context& ctx() const = 0;
  virtual bool Cancelled() const = 0;
  // notifications/progress, when the request asked for it (a progressToken); else nothing.
  virtual void Progress(double progress, std::optional<double> total, std::string_view message) = 0;
  virtual FetchCache& Cache() = 0;
};

struct ToolHints {
  bool read_only = false;
  bool destructive = false;
  bool idempotent = false;
  bool open_world = true;  // every tool reaches the service
};

using ToolFn = std::function<Result<boost::json::object>(CallContext&, const boost::json::object&)>;

struct Tool {
  std::string name;
  std::string description;
  boost::json::object input_schema;
  boost::json::object output_schema;
  ToolHints hints;
  ToolFn run;
};

// A schema from its compact JSON text (the tools' schemas are written as literals).
boost::json::object ParseSchema(std::string_view json_text);

// The cancelled error a call returns when it stops early.
Error CancelledError();

}  // namespace quillet::mcp
