// The MCP framing and dispatch without the service: malformed messages of every class, lines
// past the cap, unknown tools and bad arguments each get their error, and the server goes on.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <mutex>
#include <thread>

#include "mcp/message_reader.h"
#include "mcp/server.h"
#include "mcp/tools/registry.h"
#include "support/stream_context.h"

namespace quillet::mcp {
namespace {

namespace json = boost::json;

// Exercises the line reader and the JSON-RPC server in memory, with no process or network. Read
// functions such as this one hand out text in small pieces and return 0 once it is used up.
// Harness owns a Server and collects what it writes, under a mutex because tool calls are answered
// from worker threads. A test passes lines to HandleLine, calls Finish last, and only then looks
// at the replies; it checks their number too, since notifications and cancelled calls must add
// none.
ReadFn FromText(std::string text, std::size_t piece = 7) {
  // The position sits behind a shared pointer because the lambda is not mutable, and so that
  // copies of the function go on from one common position.
  auto at = std::make_shared<std::size_t>(0);
  return [text = std::move(text), at, piece](char* buffer, std::size_t size) -> long {
    // The smallest of three limits: room in the buffer, piece size and text left. At the end the
    // last one is 0.
    const std::size_t n = std::min({size, piece, text.size() - *at});
    std::memcpy(buffer, text.data() + *at, n);
    *at += n;
    return static_cast<long>(n);
  };
}

// Reads return 7 bytes at most, so {"a":1}, itself 7 bytes, and its \r\n arrive separately. The
// carriage return must go, empty and blank lines must be skipped, and the last line must count
// although no newline ends it.
TEST(McpMessageReader, SplitsLinesAcrossChunks) {
  MessageReader reader(FromText("{\"a\":1}\r\n\n  \n{\"b\":2}\n{\"c\":3}"), 1024, 4);
  std::string line;
  std::vector<std::string> got;
  while (reader.Next(line) == MessageReader::Status::kMessage) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}));
}

TEST(McpMessageReader, SkipsA100MegabyteLineWithoutHoldingIt) {
  const std::size_t huge = std::size_t{100} << 20;
  auto sent = std::make_shared<std::size_t>(0);
  const std::string after = "\n{\"next\":true}\n";
  // Makes the long line on the fly, so the test does not hold 100 MB itself. The counter covers
  // both phases: up to huge it gives x bytes, and after that its excess over huge is the offset
  // into the 15-byte tail. One read never mixes the two.
  ReadFn source = [=](char* buffer, std::size_t size) -> long {
    if (*sent < huge) {
      const std::size_t n = std::min(size, huge - *sent);
      std::memset(buffer, 'x', n);
      *sent += n;
      return static_cast<long>(n);
    }
    const std::size_t done = *sent - huge;
    const std::size_t n = std::min(size, after.size() - done);
    std::memcpy(buffer, after.data() + done, n);
    *sent += n;
    return static_cast<long>(n);
  };
  MessageReader reader(source, 1 << 20, 64 * 1024);
  std::string line;
  EXPECT_EQ(reader.Next(line), MessageReader::Status::kOversized);
  // The cap is 1 MiB; four times that leaves room for buffer growth but not for growth with the
  // length of the line.
  EXPECT_LT(reader.capacity(), std::size_t{4} << 20);
  // Reading must resume at the line after the long one, not in the middle of its x bytes.
  ASSERT_EQ(reader.Next(line), MessageReader::Status::kMessage);
  EXPECT_EQ(line, "{\"next\":true}");
  EXPECT_EQ(reader.Next(line), MessageReader::Status::kEnd);
}

class Harness {
 public:
  explicit Harness(std::vector<Tool> tools) {
    ServerOptions options;
    options.version = "test";
    options.token = [] { return Result<std::string>("secret_test"); };
    // The callback keeps this, so a Harness must stay where it was built; its mutex member already
    // rules out copying and moving.
    server_ = std::make_unique<Server>(ctx_.ctx, std::move(tools), options,
                                       [this](std::string_view line) {
                                         std::lock_guard lock(mutex_);
                                         // Copies the text, since the view is only relied on
                                         // during the call.
                                         lines_.emplace_back(line);
                                       });
  }
  // Reads lines_ without the lock, which holds only if the server writes nothing more once its own
  // Finish has returned. A line that is not valid JSON makes parse throw and fails the test.
  std::vector<json::value> Finish() {
    server_->Finish();
    std::vector<json::value> out;
    for (const std::string& line : lines_) out.push_back(json::parse(line));
    return out;
  }
  Server& server() { return *server_; }

 private:
  testing::StreamContext ctx_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  // Declared last so that it is destroyed first, while the mutex and the lines its callback uses
  // still exist.
  std::unique_ptr<Server> server_;
};

TEST(McpServer, AnswersEveryMalformedMessageAndGoesOn) {
  struct Case {
    std::string line;
    int code;
  };
  // Goes from the outside in: text that is not JSON, JSON that is no valid request, an unknown
  // method, then bad params and tool arguments. An unknown tool counts as kInvalidParams because
  // the method, tools/call, does exist. An id may not be an object or a fraction such as 1.5.
  const std::vector<Case> cases = {
      {"{not json", kParseError},
      {"[1,2]", kInvalidRequest},
      {"42", kInvalidRequest},
      {R"({"id":1,"method":"ping"})", kInvalidRequest},
      {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":1})", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":1,"method":7})", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":{"x":1},"method":"ping"})", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})", kMethodNotFound},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":[1]})", kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"cursor":"abc"}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{}})", kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"nope"}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"fetch","arguments":[]}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"search","arguments":{"limit":"5"}}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"search","arguments":{"limit":500}}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"search","arguments":{"kind":"x"}}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"search","arguments":{"extra":1}}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"query_database","arguments":{}}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"fetch","arguments":{"id":"../../v1/users"}}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"trash_page","arguments":{"page":"abc"}}})",
       kInvalidParams},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"fetch","arguments":{"cursor":"p|../x|v|0"}}})",
       kInvalidParams},
  };
  for (const Case& c : cases) {
    // A new server for each case, so exactly two replies can be expected: the error and the ping.
    Harness h(tools::AllTools());
    h.server().HandleLine(c.line);
    h.server().HandleLine(R"({"jsonrpc":"2.0","id":"after","method":"ping"})");
    const auto replies = h.Finish();
    ASSERT_EQ(replies.size(), 2u) << c.line;
    // A call whose ID argument is refused is answered by its worker, after the ping.
    const bool ping_first =
        replies[0].as_object().if_contains("id") && replies[0].at("id") == json::value("after");
    // The two indexes mirror each other: with the ping first, the error is replies[1]. If neither
    // reply is the ping, the id check below fails.
    const json::value& error = replies[ping_first ? 1 : 0];
    const json::value& ping = replies[ping_first ? 0 : 1];
    ASSERT_TRUE(error.as_object().contains("error")) << c.line << " → " << error;
    EXPECT_EQ(error.at("error").at("code").to_number<int>(), c.code) << c.line << " → " << error;
    EXPECT_EQ(ping.at("id"), json::value("after")) << c.line;
    EXPECT_TRUE(ping.at("result").as_object().empty()) << c.line;
  }
}

TEST(McpServer, NamesTheFieldOfABadArgument) {
  // The number 3 stands where a string belongs, and the message has to give the path down to it,
  // array index included. Replies are read by position, so the argument error must be written
  // before HandleOversized answers.
  Harness h(tools::AllTools());
  h.server().HandleLine(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"update_page","arguments":{"page":"953f8bdd3f6040008de565ba24a56ee9","edits":[{"old":"a","new":3}]}}})");
  h.server().HandleOversized();
  const auto replies = h.Finish();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].at("error").at("message"), json::value("edits[0].new: expected string"));
  // The oversized line was never parsed, so there is no id to return and the reply carries null.
  EXPECT_EQ(replies[1].at("id"), json::value(nullptr));
  EXPECT_EQ(replies[1].at("error").at("code").to_number<int>(), kInvalidRequest);
}

TEST(McpServer, NegotiatesTheRevisionAndLeavesOutNewerFields) {
  // Each row holds the revision asked for, the one expected back and whether outputSchema may
  // appear. An unknown revision, 1999-01-01, is answered with 2025-11-25 instead of an error.
  for (const auto& [asked, answered, modern] :
       std::vector<std::tuple<std::string, std::string, bool>>{
           {"2025-11-25", "2025-11-25", true},
           {"2025-06-18", "2025-06-18", true},
           {"2024-11-05", "2024-11-05", false},
           {"1999-01-01", "2025-11-25", true}}) {
    Harness h(tools::AllTools());
    h.server().HandleLine(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" + asked +
        R"(","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
    // A notification has no id and gets no reply, so three lines yield two replies.
    h.server().HandleLine(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    h.server().HandleLine(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    const auto replies = h.Finish();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].at("result").at("protocolVersion"), json::value(answered));
    EXPECT_EQ(replies[0].at("result").at("serverInfo").at("name"), json::value("quillet"));
    const auto& first = replies[1].at("result").at("tools").as_array()[0].as_object();
    EXPECT_EQ(first.contains("outputSchema"), modern) << asked;
  }
}

TEST(McpServer, ACancelledCallIsAnsweredNoFurtherAndPingIsNotHeldUp) {
  // Runs until it is cancelled, so the test ends only if the cancellation reaches the call.
  Tool slow{"slow",
            "waits",
            ParseSchema(R"({"type":"object"})"),
            ParseSchema(R"({"type":"object"})"),
            {},
            [](CallContext& call, const json::object&) -> Result<json::object> {
              while (!call.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
              // Succeeds even after the cancellation, which lets the test see that the server
              // drops the finished result.
              return json::object{{"done", true}};
            }};
  Harness h({slow});
  h.server().HandleLine(
      R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"slow"}})");
  // Sent while the slow call is still running. If HandleLine ran tools itself, it would not return
  // from call 7 and the cancellation would never be read.
  h.server().HandleLine(R"({"jsonrpc":"2.0","id":8,"method":"ping"})");
  h.server().HandleLine(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})");
  const auto replies = h.Finish();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].at("id").to_number<int>(), 8);
}

TEST(McpServer, ToolFailureIsAResultWithTheServiceFacts) {
  Tool failing{
      "failing",
      "fails",
      ParseSchema(R"({"type":"object"})"),
      ParseSchema(R"({"type":"object"})"),
      {},
      [](CallContext&, const json::object&) -> Result<json::object> {
        return std::unexpected(Error("validation_error: bad", ErrorKind::kService,
                                     ServiceFacts{400, "validation_error", "req-1", "", {}}));
      }};
  Harness h({failing});
  h.server().HandleLine(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"failing"}})");
  const auto replies = h.Finish();
  ASSERT_EQ(replies.size(), 1u);
  // A failing tool gives a normal JSON-RPC result marked isError; the error member is kept for
  // protocol faults.
  const auto& result = replies[0].at("result").as_object();
  EXPECT_EQ(result.at("isError"), json::value(true));
  const json::value error = result.at("structuredContent").at("error");
  EXPECT_EQ(error.at("code"), json::value("validation_error"));
  EXPECT_EQ(error.at("status").to_number<int>(), 400);
  EXPECT_EQ(error.at("request_id"), json::value("req-1"));
  // The text content repeats the structured content as serialized JSON, for clients that read only
  // text.
  EXPECT_EQ(json::parse(result.at("content").as_array()[0].at("text").as_string()),
            result.at("structuredContent"));
}

TEST(McpTools, ReadOnlyAndChosenToolsAndListSize) {
  // An empty name list means no choice by name, so only the read-only switch narrows the set.
  auto read_only = tools::ChooseTools(true, "");
  ASSERT_TRUE(read_only);
  for (const Tool& t : *read_only) EXPECT_TRUE(t.hints.read_only) << t.name;
  // Has to change whenever a read-only tool is added or removed.
  EXPECT_EQ(read_only->size(), 6u);
  // A list naming update_page is refused whole in read-only mode, not cut down to search. A
  // misspelt name is refused too, while a space after the comma is accepted.
  EXPECT_FALSE(tools::ChooseTools(true, "search,update_page"));
  EXPECT_FALSE(tools::ChooseTools(false, "serch"));
  auto chosen = tools::ChooseTools(false, "fetch, search");
  ASSERT_TRUE(chosen);
  ASSERT_EQ(chosen->size(), 2u);
  Harness h(tools::AllTools());
  h.server().HandleLine(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  const auto replies = h.Finish();
  // Caps the whole tools/list reply at 15360 bytes, so longer descriptions or schemas in any tool
  // count against it.
  EXPECT_LT(json::serialize(replies[0]).size(), 15u * 1024);
}

}  // namespace
}  // namespace quillet::mcp
