/*
 * Answers JSON-RPC messages one line at a time and runs tool calls on worker threads. HandleLine
 * parses a line, and Dispatch either answers it on the caller's thread or passes a tool call to
 * CallTool, which checks the arguments and queues a Call. A Worker picks it up through TakeCall,
 * runs the tool with its own Client and hands the outcome to Complete, which sends the answer. A
 * Call stays in running_ from queueing until Complete, which is how Cancel finds it. calls_mutex_
 * guards the queue, running_, stopping_ and the protocol version; write_mutex_ keeps outgoing
 * messages apart.
 */
#include "mcp/server.h"

#include "client/data_sources.h"
#include "core/constants.h"

#include <array>
#include <atomic>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <exception>
#include <istream>
#include <ostream>
#include <streambuf>

#include "mcp/schema_check.h"
#include "mcp/tool_error.h"

namespace quillet::mcp {

namespace json = boost::json;

namespace {

// Initialize echoes one of these when the client asks for it and offers kProtocolVersion
// otherwise. Modern() compares revisions as text, so entries must keep the year-month-day form.
constexpr std::array<std::string_view, 4> kKnownVersions = {"2025-11-25", "2025-06-18",
                                                            "2025-03-26", "2024-11-05"};

// The longest wait one request of a call may spend on 429 replies: clients give up on a call
// after about a minute, so a long wait is better reported (with retry_after_seconds).
constexpr std::chrono::milliseconds kCallRetryWait{30000};

const char* kInstructions =
    "Notion through quillet. Every id argument also takes a Notion link. Page content is "
    "Markdown (quillet's dialect); fetch long pages in chunks with next_cursor.";

// A worker's standard error: whole lines go to the server's stream, one worker's at a time
// (the --debug trace of several Clients at once).
class SharedLineBuf : public std::streambuf {
 public:
  SharedLineBuf(std::ostream& target, std::mutex& mutex) : target_(target), mutex_(mutex) {}
  // Puts out a last line that never got its newline. This locks the server's err_mutex_, so the
  // buffer must be destroyed before the server's mutex is.
  ~SharedLineBuf() override { sync(); }

 protected:
  // Returning eof would tell the stream that the write failed, so an eof argument is mapped to
  // some other value.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_.push_back(traits_type::to_char_type(c));
    if (c == '\n') sync();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    line_.append(s, static_cast<std::size_t>(n));
    if (line_.find('\n') != std::string::npos) sync();
    return n;
  }
  // An explicit flush lands here too, so text without a newline goes out at that point. line_
  // belongs to one worker and needs no lock; the mutex covers the shared target.
  int sync() override {
    if (line_.empty()) return 0;
    std::lock_guard lock(mutex_);
    target_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    target_.flush();
    line_.clear();
    return 0;
  }

 private:
  std::ostream& target_;
  std::mutex& mutex_;
  std::string line_;
};

// Takes whatever is written and keeps none of it.
class DiscardBuf : public std::streambuf {
 protected:
  // not_eof keeps the stream from seeing a failure. Reading is not overridden, so the base class
  // reports end of input and an istream on this buffer is simply empty.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

bool IsKnownProtocolVersion(std::string_view version) {
  for (std::string_view known : kKnownVersions) {
    if (known == version) return true;
  }
  return false;
}

// One tools/call request, shared by queue_, running_ and the worker that runs it. The reader's
// thread fills it before queueing; after that, cancelled is the field both threads touch.
struct Server::Call {
  json::value id;
  // The id as JSON text, the key in running_. The string "1" and the number 1 stay apart because
  // the quotes are part of the key.
  std::string key;
  // Points into Server::tools_, so that vector must not change while calls are queued or running.
  const Tool* tool = nullptr;
  json::object args;
  json::value progress_token;  // null: none asked for
  long long retry_after = -1;  // seconds, for a call that failed on rate limits; -1: unknown
  std::atomic<bool> cancelled{false};
  std::mutex mutex;  // with `wake`: a wait of the call ends early when it is cancelled
  std::condition_variable wake;
};

// A worker thread with its own Client and a clock whose waits end when its call is cancelled.
class Server::Worker : public CallContext, private Clock {
 public:
  explicit Worker(Server& server)
      : server_(server),
        ctx_(server.ctx_),
        err_buf_(server.ctx_.Err(), server.err_mutex_),
        err_(&err_buf_) {
    // Kept because ctx_.clock is about to point at this worker; Base() forwards to it, or to
    // SystemClock() when it is null.
    base_clock_ = server.ctx_.clock;
    ctx_.clock = this;
    // Protocol messages reach standard output through the server's writer only: what a
    // Client flushes or a tool could write goes nowhere, and nothing here reads the input.
    ctx_.out = &null_out_;
    ctx_.out_error = nullptr;
    ctx_.in = &null_in_;
    ctx_.stdin_fd = -1;
    ctx_.stdout_fd = -1;
    ctx_.stdout_is_terminal = false;
    ctx_.stderr_is_terminal = false;
    ctx_.err = &err_;
    // The cap only lowers the setting: 60 s becomes 30 s, while 10 s stays 10 s.
    ctx_.max_retry_wait = std::min(ctx_.max_retry_wait, kCallRetryWait);
    // Started last, because Loop uses ctx_ and the streams set up above from its first call on.
    thread_ = std::thread([this] { Loop(); });
  }
  // The join returns once Loop has ended, and that needs stopping_ set and the queue empty. Finish
  // sets stopping_ and wakes the workers before destroying them.
  ~Worker() override {
    if (thread_.joinable()) thread_.join();
  }

  client::Client& Client() override { return *client_; }
  const Context& ctx() const override { return ctx_; }
  bool Cancelled() const override { return call_ != nullptr && call_->cancelled.load(); }
  FetchCache& Cache() override { return server_.cache_; }
  // Does nothing between calls, without a progress token or after a cancellation. The message
  // shares the server's writer with the answers, so it cannot land inside one of them.
  void Progress(double progress, std::optional<double> total, std::string_view message) override {
    if (call_ == nullptr || call_->progress_token.is_null() || Cancelled()) return;
    json::object params{{"progressToken", call_->progress_token}, {"progress", progress}};
    if (total) params["total"] = *total;
    if (!message.empty()) params["message"] = message;
    server_.Send(
        {{"jsonrpc", "2.0"}, {"method", "notifications/progress"}, {"params", std::move(params)}});
  }

 private:
  std::chrono::steady_clock::time_point Now() const override { return Base().Now(); }
  std::chrono::system_clock::time_point WallNow() const override { return Base().WallNow(); }
  // The Client's waits arrive here through ctx_.clock. The length is noted before anything else,
  // since Run derives retry_after from it.
  void Sleep(std::chrono::steady_clock::duration d) const override {
    last_wait_ = d;
    Call* call = call_;
    if (call == nullptr) return Base().Sleep(d);
    if (call->cancelled) return;
    // A clock supplied by the context decides for itself how long the wait lasts; the wait on the
    // call's condition variable is for the system clock case.
    if (base_clock_ != nullptr) return base_clock_->Sleep(d);
    std::unique_lock lock(call->mutex);
    // The predicate makes a spurious wakeup go back to waiting and skips the wait if the flag is
    // already set.
    call->wake.wait_for(lock, d, [call] { return call->cancelled.load(); });
  }
  const Clock& Base() const { return base_clock_ != nullptr ? *base_clock_ : SystemClock(); }

  void Loop() {
    for (;;) {
      // This shared_ptr keeps the Call alive for call_ even after Complete has removed it from
      // running_.
      std::shared_ptr<Call> call = server_.TakeCall();
      if (!call) return;
      call_ = call.get();
      // Cleared for each call, so a rate limit is never reported with the wait of an earlier call.
      last_wait_ = {};
      Result<json::object> outcome = Run(*call);
      server_.Complete(*call, std::move(outcome));
      call_ = nullptr;
    }
  }

  Result<json::object> Run(Call& call) {
    // A call cancelled while still queued ends here, before a token is fetched or the tool runs.
    if (call.cancelled) return std::unexpected(CancelledError());
    // The Client is made on the worker's first call and reused afterwards. If the token cannot be
    // had, client_ stays empty and the next call tries again.
    if (!client_) {
      auto token = server_.options_.token ? server_.options_.token()
                                          : Result<std::string>(std::unexpected(Error("no token")));
      if (!token) return std::unexpected(token.error());
      client_.emplace(ctx_, std::move(*token));
      client_->SetDebug(server_.options_.debug);
      if (!server_.options_.notion_version.empty())
        client_->SetNotionVersion(server_.options_.notion_version);
    }
    try {
      const std::int64_t writes_before = client_->writes_made();
      auto outcome = call.tool->run(*this, call.args);
      const std::string error_type = outcome ? std::string() : outcome.error().service().error_type;
      // A second run is allowed only if the user chose no version, the Client is not on the latest
      // one already, and the first run made no writes; otherwise a write could be made twice.
      if ((error_type == "multiple_data_sources_for_database" ||
           error_type == client::kSourceNeedsLatest) &&
          !server_.options_.notion_version_chosen && !client_->SpeaksLatest() &&
          client_->writes_made() == writes_before && !call.cancelled) {
        // As the commands do: the call once more in the version that has data sources.
        const std::size_t sources = outcome.error().service().data_source_ids.size();
        err_ << (error_type == client::kSourceNeedsLatest
                     ? std::string("a source was named")
                     : "this database has " +
                           (sources >= 2 ? std::to_string(sources) : std::string("several")) +
                           " data sources")
             << "; using Notion-Version " << kNotionVersionLatest
             << " for this call; set --notion-version to choose\n";
        err_.flush();
        // The newer version is for this one call: the previous one is put back after the second
        // run, as the Client serves later calls too.
        const std::string before = client_->notion_version();
        client_->SetNotionVersion(std::string(kNotionVersionLatest));
        outcome = call.tool->run(*this, call.args);
        client_->SetNotionVersion(before);
      }
      if (!outcome && outcome.error().kind() == ErrorKind::kRateLimited) {
        // The service's Retry-After is known to us by the last wait the Client made for it.
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(last_wait_).count();
        // Rounded to whole seconds, but at least 1: a wait of 1500 ms gives 2, 400 ms gives 1, and
        // no wait at all gives -1 for unknown.
        call.retry_after = waited > 0 ? std::max<long long>(1, (waited + 500) / 1000) : -1;
      }
      return outcome;
    } catch (const std::exception& e) {
      // An exception leaving the thread's function would end the process, so it becomes the call's
      // error and the worker goes on.
      return Fail(std::string("internal error: ") + e.what());
    }
  }

 private:
  Server& server_;
  Context ctx_;
  SharedLineBuf err_buf_;
  std::ostream err_;
  // Declared before null_out_ and null_in_, which are built on its address, just as err_buf_ comes
  // before err_.
  DiscardBuf discard_;
  std::ostream null_out_{&discard_};
  std::istream null_in_{&discard_};
  const Clock* base_clock_ = nullptr;
  std::optional<client::Client> client_;
  // Set by Loop for the length of one call and null between calls; used on the worker's own thread
  // only.
  Call* call_ = nullptr;
  // Mutable because Sleep is const in the Clock interface.
  mutable std::chrono::steady_clock::duration last_wait_{};
  std::thread thread_;
};

Server::Server(const Context& ctx, std::vector<Tool> tools, ServerOptions options, WriteFn write)
    : ctx_(ctx), tools_(std::move(tools)), options_(std::move(options)), write_(std::move(write)) {
  // With no worker a queued call would never be answered, so 0 counts as 1. Each worker starts
  // taking calls while this loop still runs, so what it uses in the server must be declared before
  // workers_.
  const std::size_t count = options_.workers == 0 ? 1 : options_.workers;
  for (std::size_t i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>(*this));
}

Server::~Server() { Finish(); }

// May be called again: the destructor calls it after an explicit Finish, and then finds no workers
// left and returns.
void Server::Finish() {
  {
    std::lock_guard lock(calls_mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
  }
  calls_cv_.notify_all();
  // Done without calls_mutex_, because the workers being joined still need it in TakeCall and
  // Complete.
  workers_.clear();  // joins
}

// Serializing happens outside the lock to keep it short. JSON escapes newlines within strings, so
// a message always fits on one line.
void Server::Send(const json::object& message) {
  const std::string line = json::serialize(message);
  std::lock_guard lock(write_mutex_);
  write_(line);
}

void Server::SendError(const json::value& id, int code, std::string message) {
  Send({{"jsonrpc", "2.0"},
        {"id", id},
        {"error", {{"code", code}, {"message", std::move(message)}}}});
}

void Server::SendResult(const json::value& id, json::object result) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::HandleOversized() {
  SendError(nullptr, kInvalidRequest, "message too large: it was skipped");
}

// Where no usable id could be read, the error carries a null id, as JSON-RPC asks.
void Server::HandleLine(std::string_view line) {
  json::error_code ec;
  json::value message = json::parse(line, ec);
  if (ec) return SendError(nullptr, kParseError, "parse error: " + ec.message());
  if (message.is_array()) return SendError(nullptr, kInvalidRequest, "batches are not supported");
  if (!message.is_object())
    return SendError(nullptr, kInvalidRequest, "a message must be an object");
  Dispatch(message.get_object());
}

void Server::Dispatch(const json::object& message) {
  const json::value* id = message.if_contains("id");
  // An id of 7 or "a" is accepted; null, 1.5 or an object is not, and errors about such a message
  // go out with a null id.
  const bool valid_id = id != nullptr && (id->is_string() || id->is_int64() || id->is_uint64());
  const json::value reply_id = valid_id ? *id : json::value(nullptr);
  const json::value* version = message.if_contains("jsonrpc");
  if (version == nullptr || !version->is_string() || version->get_string() != "2.0")
    return SendError(reply_id, kInvalidRequest, "jsonrpc must be \"2.0\"");
  const json::value* method = message.if_contains("method");
  if (method == nullptr) {
    // A response: we send no requests, so there is nothing it can answer.
    if (message.contains("result") || message.contains("error")) return;
    return SendError(reply_id, kInvalidRequest, "method is missing");
  }
  if (!method->is_string()) return SendError(reply_id, kInvalidRequest, "method must be a string");
  if (id != nullptr && !valid_id)
    return SendError(nullptr, kInvalidRequest, "id must be a string or an integer");
  const json::value* params_value = message.if_contains("params");
  static const json::object kNoParams;
  if (params_value != nullptr && !params_value->is_object()) {
    if (id == nullptr) return;  // a notification is never answered
    return SendError(reply_id, kInvalidParams, "params must be an object");
  }
  const json::object& params = params_value != nullptr ? params_value->get_object() : kNoParams;
  const std::string_view name = method->get_string();

  // A missing id marks a notification, so no method below this block is reached without a valid
  // id.
  if (id == nullptr) {
    if (name == "notifications/cancelled") Cancel(params);
    return;  // notifications/initialized and any other: nothing to answer
  }
  if (name == "initialize") return Initialize(reply_id, params);
  if (name == "ping") return SendResult(reply_id, {});
  if (name == "tools/list") return ListTools(reply_id, params);
  if (name == "tools/call") return CallTool(reply_id, params);
  SendError(reply_id, kMethodNotFound, "method not found: " + std::string(name));
}

void Server::Initialize(const json::value& id, const json::object& params) {
  std::string version(kProtocolVersion);
  if (const json::value* asked = params.if_contains("protocolVersion");
      asked != nullptr && asked->is_string() && IsKnownProtocolVersion(asked->get_string())) {
    version = asked->get_string();
  }
  {
    // Locked because workers read the version through Modern() while they answer calls.
    std::lock_guard lock(calls_mutex_);
    protocol_version_ = version;
  }
  SendResult(id, {{"protocolVersion", version},
                  {"capabilities", {{"tools", {{"listChanged", false}}}}},
                  {"serverInfo", {{"name", "quillet"}, {"version", options_.version}}},
                  {"instructions", kInstructions}});
}

bool Server::Modern() const {
  // Revisions before 2025-06-18 know neither outputSchema nor structuredContent.
  std::lock_guard lock(calls_mutex_);
  // Dates written year first sort as text: "2025-03-26" compares lower and gives false,
  // "2025-11-25" gives true.
  return protocol_version_ >= "2025-06-18";
}

void Server::ListTools(const json::value& id, const json::object& params) {
  // One page holds every tool; a cursor is an offset into the list.
  std::size_t start = 0;
  if (const json::value* cursor = params.if_contains("cursor"); cursor && !cursor->is_null()) {
    const json::string* text = cursor->if_string();
    std::size_t parsed = 0;
    // At most five digits, so the number cannot overflow. An empty string is refused.
    bool ok = text != nullptr && !text->empty() && text->size() < 6;
    for (char c : ok ? std::string_view(*text) : std::string_view()) {
      ok = ok && c >= '0' && c <= '9';
      parsed = parsed * 10 + static_cast<std::size_t>(c - '0');
    }
    // A cursor equal to the number of tools is accepted and gives an empty list.
    if (!ok || parsed > tools_.size())
      return SendError(id, kInvalidParams, "cursor: not a cursor of tools/list");
    start = parsed;
  }
  const bool modern = Modern();
  json::array list;
  for (std::size_t i = start; i < tools_.size(); ++i) {
    const Tool& tool = tools_[i];
    json::object entry{
        {"name", tool.name}, {"description", tool.description}, {"inputSchema", tool.input_schema}};
    if (modern) entry["outputSchema"] = tool.output_schema;
    entry["annotations"] = {{"readOnlyHint", tool.hints.read_only},
                            {"destructiveHint", tool.hints.destructive},
                            {"idempotentHint", tool.hints.idempotent},
                            {"openWorldHint", tool.hints.open_world}};
    list.emplace_back(std::move(entry));
  }
  SendResult(id, {{"tools", std::move(list)}});
}

void Server::CallTool(const json::value& id, const json::object& params) {
  const json::value* name = params.if_contains("name");
  if (name == nullptr || !name->is_string()) return SendError(id, kInvalidParams, "name: required");
  const Tool* tool = nullptr;
  for (const Tool& t : tools_) {
    if (t.name == name->get_string()) tool = &t;
  }
  if (tool == nullptr)
    return SendError(id, kInvalidParams, "unknown tool: " + std::string(name->get_string()));
  json::object args;
  // Missing or null arguments count as an empty object, which still goes through the schema check,
  // so a missing required field is reported.
  if (const json::value* given = params.if_contains("arguments"); given && !given->is_null()) {
    if (!given->is_object()) return SendError(id, kInvalidParams, "arguments: expected object");
    args = given->get_object();
  }
  if (auto bad = CheckAgainstSchema(tool->input_schema, args))
    return SendError(id, kInvalidParams, *bad);

  auto call = std::make_shared<Call>();
  call->id = id;
  call->key = json::serialize(id);
  call->tool = tool;
  call->args = std::move(args);
  if (const json::value* meta = params.if_contains("_meta"); meta && meta->is_object()) {
    if (const json::value* token = meta->get_object().if_contains("progressToken");
        token && (token->is_string() || token->is_int64() || token->is_uint64())) {
      call->progress_token = *token;
    }
  }
  {
    std::lock_guard lock(calls_mutex_);
    // The lookup and the insertion share one lock. An id counts as running while its call is still
    // queued, since a second entry would replace the first and Cancel could no longer reach it.
    if (running_.contains(call->key)) {
      return SendError(id, kInvalidRequest, "a call with this id is still running");
    }
    running_[call->key] = call;
    queue_.push_back(call);
  }
  calls_cv_.notify_one();
}

void Server::Cancel(const json::object& params) {
  const json::value* id = params.if_contains("requestId");
  if (id == nullptr) return;
  std::lock_guard lock(calls_mutex_);
  // The key must be built just as CallTool builds it, by serializing the id.
  auto it = running_.find(json::serialize(*id));
  if (it == running_.end()) return;  // finished already, or never known: nothing to stop
  // A queued call stays in the queue with the flag set; a worker later takes it, Run returns at
  // once and Complete removes it without an answer.
  it->second->cancelled = true;
  it->second->wake.notify_all();
}

// Blocks until there is a call or the server is stopping; null tells the worker to end.
std::shared_ptr<Server::Call> Server::TakeCall() {
  std::unique_lock lock(calls_mutex_);
  calls_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
  // At the end of the input the calls already queued are still answered.
  if (queue_.empty()) return nullptr;
  auto call = std::move(queue_.front());
  queue_.pop_front();
  return call;
}

void Server::Complete(Call& call, Result<json::object> outcome) {
  {
    std::lock_guard lock(calls_mutex_);
    // Removed before the answer goes out, so a client may reuse the id as soon as it has read the
    // reply. From here on Cancel cannot find the call, so the flag tested next no longer changes.
    running_.erase(call.key);
  }
  // A cancelled call is answered no further, whatever it came to.
  if (call.cancelled) return;
  // Wrong usage found by the tool itself is answered like a schema mismatch, as a protocol error
  // and not as an isError result.
  if (!outcome && outcome.error().kind() == ErrorKind::kUsage) {
    return SendError(call.id, kInvalidParams, outcome.error().message());
  }
  json::object structured;
  bool failed = false;
  if (outcome) {
    structured = std::move(*outcome);
  } else {
    failed = true;
    structured = ToolErrorObject(outcome.error(), call.retry_after);
  }
  // The text copy is serialized first, because structured is moved from just below. Clients on
  // older revisions get this text alone.
  json::object result{{"content", json::array{json::object{
                                      {"type", "text"}, {"text", json::serialize(structured)}}}}};
  if (Modern()) result["structuredContent"] = std::move(structured);
  if (failed) result["isError"] = true;
  SendResult(call.id, std::move(result));
}

}  // namespace quillet::mcp
