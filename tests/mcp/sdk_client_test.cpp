// The official MCP TypeScript SDK's client (tests/mcp/node_modules, installed by
// scripts/install-deps) drives `quillet mcp` against this fake service: sdk_client_test.mjs
// holds the calls and checks; this side serves the replies it needs.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <mutex>
#include <string>

#include "support/fake_notion.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// Serves canned Notion replies from a loopback fake, then runs a Node script as a child process
// and judges it by exit status and one phrase in its output. Block shapes the block JSON,
// SmallBlock and BigBlock pick id, type and text from an index, and ChildrenPage turns either into
// one slice of a paged list. The handlers capture nothing, so a reply depends on its request
// alone. Routes must be registered before RunProcess, because the child sends its requests while
// that call waits.
constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
constexpr const char* kDatabase = "81330e48-f097-419f-9c32-30ad309e521e";
constexpr const char* kBig = "b0000000-0000-4000-8000-000000003000";
constexpr const char* kSlow = "5100e000-0000-4000-8000-000000000001";
constexpr const char* kLimited = "2900e000-0000-4000-8000-000000000429";
constexpr const char* kMissing = "4040e000-0000-4000-8000-000000000404";
// At 100 blocks a reply this takes 30 requests, with cursors "100" to "2900" after the first.
constexpr int kBigBlocks = 3000;

// Returns an empty string when the query has no cursor, which ChildrenPage reads as the first
// page. If the cursor comes last, find gives npos and the length stays huge, so substr clips it at
// the end: "page_size=100&start_cursor=200" yields "200". Nothing is percent-decoded, which is
// enough for cursors made of digits.
std::string CursorOf(const RecordedRequest& req) {
  const std::string key = "start_cursor=";
  const auto at = req.query.find(key);
  if (at == std::string::npos) return "";
  return req.query.substr(at + key.size(), req.query.find('&', at) - at - key.size());
}

json::object Text(std::string_view content) {
  return {{"type", "text"},
          {"text", {{"content", content}, {"link", nullptr}}},
          {"plain_text", content},
          {"href", nullptr},
          {"annotations",
           {{"bold", false},
            {"italic", false},
            {"strikethrough", false},
            {"underline", false},
            {"code", false},
            {"color", "default"}}}};
}

// The type string is also the key of the block's payload, so the two agree by construction.
json::object Block(const std::string& id, const std::string& type, std::string_view text) {
  json::object block{{"object", "block"}, {"id", id}, {"type", type}, {"has_children", false}};
  json::object member{{"rich_text", json::array{Text(text)}}, {"color", "default"}};
  if (type == "code") member["language"] = "python";
  block[type] = std::move(member);
  return block;
}

// Block n of the big page: a mix of kinds, some text with quotes, marks and wide characters.
json::object BigBlock(int n) {
  // The id is 36 characters plus the terminator. %012d pads n to the width of the last UUID group,
  // so 2999 ends in 000000002999.
  char id[40];
  std::snprintf(id, sizeof id, "c0000000-0000-4000-8000-%012d", n);
  // Remainders 1 and 2 put two list items side by side; 5 and 6 both fall to the default, giving
  // two paragraphs in every seven blocks.
  switch (n % 7) {
    case 0: return Block(id, "heading_2", "Section " + std::to_string(n));
    case 1: return Block(id, "bulleted_list_item", "item \"" + std::to_string(n) + "\" ✓");
    case 2: return Block(id, "bulleted_list_item", "next item");
    case 3: return Block(id, "code", "print(\"line\")\nprint('two')");
    case 4: return Block(id, "numbered_list_item", "step 😀 " + std::to_string(n));
    default:
      return Block(id, "paragraph",
                   "Paragraph " + std::to_string(n) +
                       " with enough words to take some room in a chunk, and a tab\there.");
  }
}

// The cursor is the decimal index of the first block wanted. With a total of 3000, cursor "2900"
// gives blocks 2900 to 2999; 2900 + 100 is not below 3000, so has_more is false and next_cursor
// null. With a total of 2, the first reply is also the last. A cursor that is not a number makes
// stoi throw.
json::object ChildrenPage(const RecordedRequest& req, int total, json::object (*make)(int)) {
  const std::string cursor = CursorOf(req);
  const int start = cursor.empty() ? 0 : std::stoi(cursor);
  json::array results;
  for (int n = start; n < std::min(total, start + 100); ++n) results.emplace_back(make(n));
  const bool more = start + 100 < total;
  return {{"object", "list"},
          {"results", std::move(results)},
          {"has_more", more},
          {"next_cursor", more ? json::value(std::to_string(start + 100)) : json::value(nullptr)}};
}

// The index becomes the last digit of the first id group, so n must stay within 0 to 9 to keep the
// UUID shape. Block 0 gets the id that the single-block GET and PATCH routes spell out.
json::object SmallBlock(int n) {
  return Block("d000000" + std::to_string(n) + "-0000-4000-8000-000000000000", "paragraph",
               n == 0 ? "Hello world" : "Second paragraph");
}

Reply JsonReply(const json::value& v, int status = 200) {
  return {status, json::serialize(v), {}, 0};
}

// The status stands in the body and on the HTTP reply, and the two have to agree.
Reply NotFound() {
  return JsonReply({{"object", "error"},
                    {"status", 404},
                    {"code", "object_not_found"},
                    {"message", "Could not find the object."},
                    {"request_id", "req-404"}},
                   404);
}

TEST(McpSdkClient, OfficialClientDrivesEveryTool) {
  const std::filesystem::path dir = std::filesystem::path(QUILLET_SOURCE_DIR) / "tests" / "mcp";
  // An assertion, so a missing install ends the test here with the hint, before a process is
  // started.
  ASSERT_TRUE(std::filesystem::exists(dir / "node_modules" / "@modelcontextprotocol" / "sdk"))
      << "run scripts/install-deps: it installs the MCP SDK into tests/mcp/node_modules";

  // Nothing below tells the child where the fake listens, so the port is fixed at build time
  // instead of picked at run time.
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  const json::value page = FixtureJson("page.json");
  // A deep copy: changing its id leaves page as it was for the other routes that serve it.
  json::value big_page = page;
  big_page.as_object()["id"] = kBig;
  fake.OnJson("GET", std::string("/v1/pages/") + kPage, page).Repeatedly();
  fake.OnJson("GET", std::string("/v1/pages/") + kBig, big_page).Repeatedly();
  fake.OnCall("GET", std::string("/v1/blocks/") + kBig + "/children",
              [](const RecordedRequest& req) {
                return JsonReply(ChildrenPage(req, kBigBlocks, BigBlock));
              })
      .Repeatedly();
  fake.OnCall(
          "GET", std::string("/v1/blocks/") + kPage + "/children",
          [](const RecordedRequest& req) { return JsonReply(ChildrenPage(req, 2, SmallBlock)); })
      .Repeatedly();
  // The fake stores nothing, so an edit is answered with the unedited block and later reads show
  // no change.
  fake.OnJson("PATCH", "/v1/blocks/d0000000-0000-4000-8000-000000000000", SmallBlock(0))
      .Repeatedly();
  // update_page reads a block again just before writing it.
  fake.OnJson("GET", "/v1/blocks/d0000000-0000-4000-8000-000000000000", SmallBlock(0)).Repeatedly();
  fake.OnCall("PATCH", std::string("/v1/blocks/") + kPage + "/children",
              [](const RecordedRequest& req) {
                json::array created;
                const json::value body = req.Json();
                // Echoes as many blocks as were sent, all with the same id; only their number
                // follows the request.
                for (std::size_t i = 0; i < body.at("children").as_array().size(); ++i)
                  created.emplace_back(SmallBlock(1));
                return JsonReply(json::object{{"object", "list"}, {"results", std::move(created)}});
              })
      .Repeatedly();
  fake.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();
  fake.OnFixture("GET", "/v1/users", "users.json").Repeatedly();
  fake.OnFixture("POST", "/v1/search", "search_results.json").Repeatedly();
  // The database's id is unknown as a page, and further down the page's id is unknown as a
  // database, so a caller trying both kinds meets one 404.
  fake.OnCall("GET", std::string("/v1/pages/") + kDatabase,
              [](const RecordedRequest&) { return NotFound(); })
      .Repeatedly();
  fake.OnFixture("GET", std::string("/v1/databases/") + kDatabase, "database.json").Repeatedly();
  fake.OnFixture("POST", std::string("/v1/databases/") + kDatabase + "/query", "query_results.json")
      .Repeatedly();
  fake.OnFixture("PATCH", std::string("/v1/databases/") + kDatabase, "database.json").Repeatedly();
  fake.OnFixture("POST", "/v1/databases", "database.json").Repeatedly();
  fake.OnCall("GET", std::string("/v1/databases/") + kPage,
              [](const RecordedRequest&) { return NotFound(); })
      .Repeatedly();
  fake.OnFixture("POST", "/v1/pages", "page.json").Repeatedly();
  fake.OnFixture("PATCH", std::string("/v1/pages/") + kPage, "page.json").Repeatedly();
  fake.OnFixture("POST", std::string("/v1/pages/") + kPage + "/move", "page.json").Repeatedly();
  fake.OnFixture("GET", "/v1/comments", "comments.json").Repeatedly();
  fake.OnFixture("POST", "/v1/comments", "comment.json").Repeatedly();
  fake.OnFixture("POST", "/v1/file_uploads", "file_upload_created.json").Repeatedly();
  // The id in this path must be the one in file_upload_created.json, since the send step uses the
  // id from that reply.
  fake.OnFixture("POST", "/v1/file_uploads/45fa5f81-ee3b-4b1d-9243-49b259ba0bfa/send",
                 "file_upload_sent.json")
      .Repeatedly();
  // A slow page for the cancelled call.
  fake.On("GET", std::string("/v1/pages/") + kSlow, Reply{200, json::serialize(page), {}, 1500})
      .Repeatedly();
  // Repeats without end, so waiting out the one-second Retry-After and trying again brings another
  // 429.
  fake.On("GET", std::string("/v1/pages/") + kLimited,
          Reply{
              429,
              R"({"object":"error","status":429,"code":"rate_limited","message":"Slow down.","request_id":"req-429"})",
              {{"Retry-After", "1"}},
              0})
      .Repeatedly();
  // Missing under all three prefixes, so trying another kind does not find it either.
  for (const char* prefix : {"/v1/pages/", "/v1/databases/", "/v1/blocks/"}) {
    fake.OnCall("GET", std::string(prefix) + kMissing,
                [](const RecordedRequest&) { return NotFound(); })
        .Repeatedly();
  }

  TempDir home;
  const std::string upload = home.Write("notes.txt", "some notes\n");
  ProcessOptions options;
  // Both HOME and XDG_CONFIG_HOME point into the temporary directory, which keeps the developer's
  // own configuration out of the run.
  options.env = {{"NOTION_TOKEN", "secret_test"},
                 {"HOME", home.path()},
                 {"XDG_CONFIG_HOME", home.path()},
                 {"QUILLET_MCP_UPLOAD", upload}};
  options.timeout_ms = 90000;
  const ProcessResult run = RunProcess(
      {"node", (dir / "sdk_client_test.mjs").string(), QUILLET_LOOPBACK_BINARY}, options);
  EXPECT_EQ(run.status, 0) << run.error << "\nstdout:\n" << run.out << "\nstderr:\n" << run.err;
  // Exit status 0 alone would also pass a script that stopped early, so its closing phrase is
  // required too.
  EXPECT_NE(run.out.find("all checks passed"), std::string::npos) << run.out;
  fake.SkipVerify();  // the node side decides which requests it makes
}

}  // namespace
}  // namespace quillet::testing
