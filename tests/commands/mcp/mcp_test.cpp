// quillet mcp in-process: flags, the token check, and a short session on standard input,
// whose standard output holds protocol lines only.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "commands/mcp/verbs.h"
#include "support/fake_notion.h"
#include "support/parse_options.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// The tool list stays the one comma-joined string that was typed, so parsing alone does not reject
// a wrong name. A positional argument keeps the command from running at all.
TEST(McpCommand, Flags) {
  auto parsed = ParseOptions(commands::NewMcpCmd, {"--read-only", "--tools", "search,fetch"});
  ASSERT_TRUE(parsed.ran) << parsed.error;
  EXPECT_TRUE(parsed.opts.read_only);
  EXPECT_EQ(parsed.opts.tools, "search,fetch");
  EXPECT_FALSE(ParseOptions(commands::NewMcpCmd, {"extra"}).ran);
}

// Each refusal exits 1 before a reply is written. The first run has input waiting, yet its
// standard output stays empty and the reason goes to standard error.
TEST(McpCommand, RefusesBeforeServing) {
  const CliResult unknown = RunCli({"mcp", "--tools", "serch"}, {.stdin_text = "{}\n"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("unknown tool \"serch\""), std::string::npos) << unknown.err;
  // update_page is a tool name the command knows, so what is refused here is asking for a writing
  // tool together with --read-only.
  const CliResult writes = RunCli({"mcp", "--read-only", "--tools", "update_page"}, {});
  EXPECT_EQ(writes.status, 1);
  const CliResult no_token = RunCli({"mcp"}, {.env = {{"NOTION_TOKEN", "<unset>"}}});
  EXPECT_EQ(no_token.status, 1);
  EXPECT_NE(no_token.err.find("not authenticated"), std::string::npos) << no_token.err;
}

TEST(McpCommand, ServesASessionWithProtocolLinesOnly) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
      "\n"
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_self","arguments":{}}})"
      "\n";
  const CliResult r = RunCli(fake, {"mcp", "--read-only"}, {.stdin_text = input});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // Keyed by id, so the order of the replies does not matter. A repeated id would overwrite its
  // entry and show as a wrong count below.
  std::map<std::int64_t, json::object> replies;
  while (std::getline(lines, line)) {
    // parse throws on a line that is not JSON and at("id") on a message without an id, so a stray
    // log line on standard output fails the test.
    json::value v = json::parse(line);  // every line is one message
    replies[v.at("id").to_number<std::int64_t>()] = v.as_object();
  }
  // Four messages go in, but the notification has no id and gets no reply, which leaves ids 1, 2
  // and 3.
  ASSERT_EQ(replies.size(), 3u) << r.out;
  EXPECT_EQ(replies[1].at("result").at("serverInfo").at("name"), json::value("quillet"));
  std::vector<std::string> names;
  for (const json::value& tool : replies[2].at("result").at("tools").as_array())
    names.emplace_back(tool.at("name").as_string());
  // The comparison is exact and in order, so a tool added to the read-only set has to be added
  // here in its place.
  EXPECT_EQ(names, (std::vector<std::string>{"search", "fetch", "query_database", "get_self",
                                             "list_users", "list_comments"}));
  const json::value& self = replies[3].at("result").at("structuredContent");
  EXPECT_EQ(self.at("type"), json::value("bot"));
  EXPECT_EQ(self.at("workspace"), json::value("Northwind Studio"));
}

}  // namespace
}  // namespace quillet::testing
