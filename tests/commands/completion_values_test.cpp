// What shell completion offers for the program's own flags and arguments, through the
// completion request the scripts send.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kDb = "1e21287c-e783-413b-9d31-2d8a2d2187fe";
constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
// Objects with just the members completion reads: the names of their properties.
constexpr const char* kSmallSchema =
    R"({"object":"database","properties":{"Name":{"type":"title"},"Status":{"type":"status"},)"
    R"("Due":{"type":"date"}}})";

// The last word is the one being completed. An empty last word means the user has typed nothing of
// it yet, so a call must pass "" rather than leave it out.
std::vector<std::string> Request(std::vector<std::string> words) {
  words.insert(words.begin(), "__complete");
  return words;
}

TEST(CompletionValues, FixedSetsNeedNoService) {
  struct Case {
    std::vector<std::string> words;
    const char* reply;
  };
  const Case cases[] = {
      {{"search", "--type", ""}, "page\ndatabase\n:4\n"},
      {{"page", "view", "x", "-f", "m"}, "md\n:4\n"},
      {{"db", "export", "x", "--format", ""}, "csv\njson\nmd\nndjson\n:4\n"},
      {{"block", "append", "x", "-t", "h"}, "h1\nh2\nh3\n:4\n"},
      {{"db", "query", "x", "-s", "Due:"}, "Due:asc\tascending\nDue:desc\tdescending\n:4\n"},
      // Values a flag accepts complete by themselves.
      {{"search", "--color", ""}, "auto\nalways\nnever\n:4\n"},
      {{"block", "append", "x", "--lang", "py"}, "python\n:4\n"},
      {{"block", "insert", "x", "--lang", "pl"}, ":4\n"},  // "plain text" is two words
  };
  for (const auto& c : cases) {
    auto r = RunCli(Request(c.words));  // no service at all
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.reply) << ::testing::PrintToString(c.words);
  }
}

TEST(CompletionValues, ProfileNamesFromTheProfileFile) {
  TempDir dir;
  // Only the default profile has a workspace name, so it alone gets a description; work is listed
  // bare, without a tab.
  dir.Write("quillet/config.json",
            R"({"current_profile":"work","profiles":{"default":{"token":"a",)"
            R"("workspace_name":"Northwind Studio"},"work":{"token":"b"}}})",
            0600);
  CliOptions options;
  options.env["XDG_CONFIG_HOME"] = dir.path();
  for (const auto& words : {std::vector<std::string>{"auth", "switch", ""},
                            std::vector<std::string>{"auth", "logout", ""},
                            std::vector<std::string>{"auth", "login", "--profile", ""}}) {
    auto r = RunCli(Request(words), options);
    EXPECT_EQ(r.out, "default\tNorthwind Studio\nwork\n:4\n") << words[1];
  }
  EXPECT_EQ(RunCli(Request({"auth", "switch", "w"}), options).out, "work\n:4\n");
  // The command takes a single profile, so a second argument gets no candidates, only the
  // directive line.
  EXPECT_EQ(RunCli(Request({"auth", "switch", "work", ""}), options).out, ":4\n");
}

TEST(CompletionValues, PropertyNamesFromOneSchemaRequest) {
  FakeNotion fake;
  const std::string db_path = std::string("/v1/databases/") + kDb;
  const std::string page_path = std::string("/v1/pages/") + kPage;
  struct Case {
    std::vector<std::string> words;
    const char* reply;
    // A reference, so the two path strings must be declared before the cases and outlive them.
    const std::string& path;  // the one request
  };
  // Candidates keep the schema's order. For --columns only the part after the last comma is
  // completed, and the rest is repeated: "Name,D" becomes "Name,Due". Arguments that set a value
  // get a trailing "=", while filter, sort and column names do not. Name is offered again even
  // though "Name=x" was already given.
  const Case cases[] = {
      {{"db", "query", kDb, "-F", "S"}, "Status\n:6\n", db_path},
      {{"db", "query", kDb, "--sort", ""}, "Name\nStatus\nDue\n:6\n", db_path},
      {{"db", "query", kDb, "--columns", "Name,D"}, "Name,Due\n:6\n", db_path},
      {{"db", "add", kDb, "Name=x", ""}, "Name=\nStatus=\nDue=\n:6\n", db_path},
      {{"page", "set", kPage, "Du"}, "Due=\n:6\n", page_path},
  };
  for (const auto& c : cases) {
    // A single reply is set up for each case, so the names have to come from one request.
    fake.On("GET", c.path, 200, kSmallSchema);
    auto r = RunCli(fake, Request(c.words));
    EXPECT_EQ(r.out, c.reply) << ::testing::PrintToString(c.words);
    EXPECT_EQ(r.err, "");
    fake.Clear();  // the one reply was used, and nothing else was asked
  }
}

TEST(CompletionValues, PagesAndDatabasesByTitle) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/search", "search_results.json");
  auto r = RunCli(fake, Request({"page", "view", "Road"}));
  EXPECT_EQ(r.status, 0) << r.err;
  // IDs stand for the typed title: the shells must not match them against it.
  EXPECT_TRUE(r.out.ends_with("\n:68\n")) << r.out;
  EXPECT_NE(r.out.find("69b25f73-64ef-495d-91e5-b341f88a3232\t"), std::string::npos) << r.out;
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The typed text is passed on as the search query, and the command decides the filter: page view
  // asks for pages, db query for databases.
  json::value body = requests[0].Json();
  EXPECT_EQ(body.at("query"), "Road");
  EXPECT_EQ(body.at("filter").at("value"), "page");

  // Clearing also empties the request log, which is why one request is expected again below.
  fake.Clear();
  fake.OnFixture("POST", "/v1/search", "search_results.json");
  RunCli(fake, Request({"db", "query", ""}));
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Requests()[0].Json().at("filter").at("value"), "database");
}

// The service's text never reaches the shell raw: a title's controls are shown escaped, a
// candidate that is not an ID (or a name holding a control) is left out, so that nothing can
// pass for another candidate or for the directive line.
TEST(CompletionValues, ServiceTextCannotInjectIntoTheReply) {
  auto page = [](std::string id, std::string title) {
    return json::object{
        {"object", "page"},
        {"id", std::move(id)},
        {"properties",
         json::object{{"Name", json::object{{"type", "title"},
                                            {"title", json::array{json::object{
                                                          {"plain_text", std::move(title)}}}}}}}}};
  };
  const json::object reply{
      {"object", "list"},
      {"has_more", false},
      {"results", json::array{page(kPage, "Road\x1b]52;c;aGk=\x07map\u202e\xc2\x9b\tnext\nline"),
                              page("abc\n:4\nevil", "Injected"), page("not-an-id", "Plain"),
                              page("953f8bdd3f6040008de565ba24a56ee0", "Bare")}}};
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", reply);
  auto r = RunCli(fake, Request({"page", "view", "Road"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kPage) +
                       "\tRoad\\x1b]52;c;aGk=\\x07map\\u202e\\u009b next\n"
                       "953f8bdd3f6040008de565ba24a56ee0\tBare\n:68\n");

  fake.Clear();
  fake.On("GET", std::string("/v1/databases/") + kDb, 200,
          R"({"object":"database","properties":{"Name":{"type":"title"},)"
          R"("Bad\n:0\nx":{"type":"text"},"Esc\u001b[2J":{"type":"text"}}})");
  r = RunCli(fake, Request({"db", "query", kDb, "-F", ""}));
  EXPECT_EQ(r.out, "Name\n:6\n");
}

// Completion runs while the user is still typing a command, so a failure must not show. A server
// error on the schema and an unreadable search reply both end with status 0, an empty stderr and
// no candidates.
TEST(CompletionValues, FailuresOfferNothingAndPrintNothing) {
  FakeNotion fake;
  fake.On("GET", std::string("/v1/databases/") + kDb, 500, R"({"object":"error"})");
  fake.On("POST", "/v1/search", 200, "not json");
  for (const auto& words : {std::vector<std::string>{"db", "query", kDb, "-F", ""},
                            std::vector<std::string>{"page", "view", ""}}) {
    auto r = RunCli(fake, Request(words));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with(":")) << r.out;  // the directive line alone
    EXPECT_EQ(r.err, "");
  }
  // Without a token nothing is asked at all.
  fake.Clear();
  CliOptions no_token;
  no_token.env["NOTION_TOKEN"] = "<unset>";
  auto r = RunCli(fake, Request({"page", "view", ""}), no_token);
  EXPECT_EQ(r.out, ":4\n");
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::testing
