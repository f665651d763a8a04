/*
 * Runs `page create` against a fake Notion service and checks the exit status, the printed text
 * and the JSON bodies sent. A test registers canned replies, runs the command, then reads the
 * recorded requests back by index, so the order of requests is part of what is checked. Under a
 * page the create request goes out directly; with --db the schema is read first and gives each
 * key=value argument its type. Content travels inside the create request or in appends after it.
 * Tests that index requests over several runs on one fake call Clear in between, so that each run
 * counts from zero.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kParent = "54420374-595b-4363-9818-b5b58448aeeb";
constexpr const char* kDatabase = "81330e48-f097-419f-9c32-30ad309e521e";

// The rich text the command is expected to send: one item with nothing but its content. Bodies are
// compared whole, so an extra field sent by the command, such as a type, would fail the tests that
// use this.
json::value Text(const std::string& content) {
  return json::array{json::object{{"text", json::object{{"content", content}}}}};
}

// The parent's id is given with a space on either side, and page_id must be the bare id. Comparing
// the whole body also shows that neither Name=x nor an empty children list is sent.
TEST(PageCreateTest, UnderAPageSendsOnlyParentAndTitle) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/pages", "page_in_page.json");
  // Without --db the key=value argument is not read.
  auto r = RunCli(fake, {"page", "create", std::string(" ") + kParent + " ", "--title",
                         "Pricing research", "Name=x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "✓ Created: Pricing research\n"
      "ID:             54420374-595b-4363-9818-b5b58448aeeb\n"
      "URL:            https://www.notion.so/Pricing-research-54420374595b43639818b5b58448aeeb\n");
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/v1/pages");
  EXPECT_EQ(requests[0].Json(),
            (json::value{{"parent", {{"page_id", kParent}}},
                         {"properties", {{"title", {{"title", Text("Pricing research")}}}}}}));
}

// --file: the Markdown goes with the create request when it fits in one; otherwise the
// page is created empty and the content appended to it.
TEST(PageCreateTest, BodyFromAMarkdownFile) {
  TempDir dir;
  const std::string small = dir.Write("notes.md", "# Plan\n\n- [x] **done**\n");
  std::string many;
  // The blank line after each makes 150 separate paragraphs, more than the 100 blocks one request
  // carries here.
  for (int i = 0; i < 150; ++i) many += "para " + std::to_string(i) + "\n\n";
  const std::string big = dir.Write("big.md", many);
  // The reply in page_in_page.json gives the new page the same id as kParent. The path is
  // therefore that of the created page, to which the content is appended, though it reads like the
  // parent's.
  const std::string kChildren = std::string("/v1/blocks/") + kParent + "/children";

  FakeNotion fake;
  fake.OnFixture("POST", "/v1/pages", "page_in_page.json");
  // The title "T" differs from the heading "# Plan", so the heading stays in the content as the
  // first block.
  auto r = RunCli(fake, {"page", "create", kParent, "--title", "T", "--file", small});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(fake.Requests().size(), 1u);
  const json::value body = fake.Requests()[0].Json();
  const json::value& children = body.at("children");
  EXPECT_EQ(children.at(0).at("type"), "heading_1");
  EXPECT_EQ(children.at(1).at("to_do").at("checked"), true);

  fake.Clear();
  fake.OnFixture("POST", "/v1/pages", "page_in_page.json");
  // One reply for each append: 150 blocks go as 100 and then 50.
  for (int batch = 0; batch < 2; ++batch) {
    fake.On("PATCH", kChildren, 200, R"({"object":"list","results":[]})");
  }
  auto b = RunCli(fake, {"page", "create", kParent, "--title", "T", "--file", big});
  EXPECT_EQ(b.status, 0) << b.err;
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Content too long for one request is left out of the create altogether and not split between it
  // and the appends. That makes three requests: the create and two appends.
  EXPECT_FALSE(requests[0].Json().as_object().contains("children"));
  EXPECT_EQ(requests[1].path, kChildren);
  EXPECT_EQ(requests[1].Json().at("children").as_array().size(), 100u);
  EXPECT_EQ(requests[2].Json().at("children").as_array().size(), 50u);

  fake.Clear();
  fake.OnFixture("POST", "/v1/pages", "page_in_page.json");
  // The create succeeds and the first append fails. The page exists by then, so the error must
  // give its id; otherwise the user could not find the page to add the content to it.
  fake.On("PATCH", kChildren, 500,
          R"({"object":"error","status":500,"code":"internal_server_error","message":"boom"})");
  auto f = RunCli(fake, {"page", "create", kParent, "--title", "T", "--file", big});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err.rfind(std::string("Error: page ") + kParent +
                            " created; add its content: internal_server_error: boom\n",
                        0),
            0u)
      << f.err;

  // A missing file and --file together with --body are both refused before the create, so no empty
  // page is left behind.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--file", dir.File("missing.md")},
        std::vector<std::string>{"--file", small, "--body", "x"}}) {
    FakeNotion none;
    std::vector<std::string> all{"page", "create", kParent, "--title", "T"};
    all.insert(all.end(), args.begin(), args.end());
    auto e = RunCli(none, all);
    EXPECT_EQ(e.status, 1);
    EXPECT_TRUE(none.Requests().empty()) << e.err;
  }
}

TEST(PageCreateTest, BodyIsOneParagraphVerbatimAndLongTextIsSplit) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/pages", "page_in_page.json");
  // The text begins like a heading and holds a newline, yet it must arrive as one paragraph with
  // both unchanged; only --file reads Markdown.
  auto r = RunCli(fake, {"page", "create", kParent, "--title", "T", "--body",
                         "# not markdown\nsecond line", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // With --format json the service's reply is printed instead of the summary. Parsing it first
  // leaves spacing and key order out of the comparison.
  EXPECT_EQ(json::parse(r.out), FixtureJson("page_in_page.json"));
  json::value paragraph = {{"object", "block"},
                           {"type", "paragraph"},
                           {"paragraph", {{"rich_text", Text("# not markdown\nsecond line")}}}};
  EXPECT_EQ(fake.Requests()[0].Json().at("children"), json::array{paragraph});

  // Over the service's 2000-unit item limit: consecutive items, nothing lost.
  fake.Clear();
  fake.OnFixture("POST", "/v1/pages", "page_in_page.json");
  // One character over the limit, so the title splits into items of 2000 and 1.
  std::string title(2001, 't');
  // The text before "end" comes to 1999 + 2 = 2001 units, so a cut at exactly 2000 would fall
  // inside the emoji. The first item must stop at 1999 and the emoji move whole into the second.
  std::string body = std::string(1999, 'b') + "😀" + "end";  // the emoji is 2 units
  r = RunCli(fake, {"page", "create", kParent, "--title", title, "--body", body});
  EXPECT_EQ(r.status, 0) << r.err;
  json::value sent = fake.Requests()[0].Json();
  json::array title_items = sent.at("properties").at("title").at("title").as_array();
  ASSERT_EQ(title_items.size(), 2u);
  // size() counts bytes, which equals the service's units here because the title is plain ASCII.
  EXPECT_EQ(title_items[0].at("text").at("content").as_string().size(), 2000u);
  EXPECT_EQ(title_items[1].at("text").at("content"), "t");
  json::array body_items = sent.at("children").at(0).at("paragraph").at("rich_text").as_array();
  ASSERT_EQ(body_items.size(), 2u);
  EXPECT_EQ(body_items[0].at("text").at("content").as_string(), std::string(1999, 'b'));
  EXPECT_EQ(body_items[1].at("text").at("content"), "😀end");
}

TEST(PageCreateTest, UnderADatabaseTypesArgumentsThroughTheSchema) {
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/databases/") + kDatabase, "database.json");
  // This reply describes another page. The printed "Created: B" therefore comes from the title
  // that was sent, while the ID and URL lines come from the reply.
  fake.OnFixture("POST", "/v1/pages", "page.json");
  // An argument splits at its first "=", so "Summary=b=c" gives the value "b=c". "Spec URL=" has
  // an empty value, which is sent as a null url.
  auto r = RunCli(fake, {"page", "create", kDatabase, "--db", "Name=A", "Status=Todo",
                         "Summary=b=c", "Spec URL=", "Status=Done", "--title", "B"});
  EXPECT_EQ(r.status, 0) << r.err;
  // --title replaces the Name=A argument, and the last Status wins.
  EXPECT_EQ(
      r.out,
      "✓ Created: B\n"
      "ID:             953f8bdd-3f60-4000-8de5-65ba24a56ee9\n"
      "URL:            https://www.notion.so/Launch-pricing-page-953f8bdd3f6040008de565ba24a56ee9\n");
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  // The same kind of argument takes a different shape for each property, as title, status,
  // rich_text or url, by its type in the schema. The order of keys does not matter in this
  // comparison.
  EXPECT_EQ(requests[1].Json(), (json::value{{"parent", {{"database_id", kDatabase}}},
                                             {"properties",
                                              {{"Name", {{"title", Text("B")}}},
                                               {"Status", {{"status", {{"name", "Done"}}}}},
                                               {"Summary", {{"rich_text", Text("b=c")}}},
                                               {"Spec URL", {{"url", nullptr}}}}}}));
}

TEST(PageCreateTest, UnderADatabaseWithoutTitleIsANewRow) {
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/databases/") + kDatabase, "database.json");
  fake.OnJson("POST", "/v1/pages", {{"object", "page"}, {"id", "p-1"}, {"url", ""}});
  auto r = RunCli(fake, {"page", "create", kDatabase, "--db"});
  EXPECT_EQ(r.status, 0) << r.err;
  // An empty url prints no URL line.
  EXPECT_EQ(r.out, "✓ Created: New row\nID:             p-1\n");
  // Index 1 is the create: the schema is read even when there are no arguments to type. The
  // properties key is sent as an empty object and not left out.
  EXPECT_EQ(fake.Requests()[1].Json(), (json::value{{"parent", {{"database_id", kDatabase}}},
                                                    {"properties", json::object()}}));
}

TEST(PageCreateTest, RejectedInputSendsNothingToCreate) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
    // 0 when the arguments alone show the mistake, 1 when the schema has to be read to find it.
    std::size_t requests;
  };
  // A missing "=" is found before the schema is read, even after a valid argument. Property names
  // must match exactly: "status" is not "Status", and the leading space in " Name" is kept, unlike
  // the spaces around a parent's id.
  const Case cases[] = {
      {{"page", "create", kParent}, "Error: --title is required\n", 0},
      {{"page", "create", kDatabase, "--db", "Status=Todo", "Status"},
       "Error: invalid property format \"Status\", expected key=value\n",
       0},
      {{"page", "create", kDatabase, "--db", "Approved=maybe"},
       "Error: value \"maybe\" for checkbox property \"Approved\" is not true/yes/1 or "
       "false/no/0\n",
       1},
      {{"page", "create", kDatabase, "--db", "status=Todo"},
       "Error: property \"status\" not found in database schema\n",
       1},
      {{"page", "create", kDatabase, "--db", " Name=x"},
       "Error: property \" Name\" not found in database schema\n",
       1},
  };
  for (const Case& c : cases) {
    FakeNotion fake;  // the schema at most: nothing is created
    if (c.requests > 0)
      fake.OnFixture("GET", std::string("/v1/databases/") + kDatabase, "database.json");
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fake.Requests().size(), c.requests) << c.err;
  }
}

TEST(PageCreateTest, ServiceErrorsAreWrapped) {
  // One fixture holds several error bodies by name; the HTTP status is given apart, as the last
  // argument of OnJson.
  json::value errors = FixtureJson("errors.json");
  FakeNotion fake;
  fake.OnJson("GET", std::string("/v1/databases/") + kDatabase, errors.at("object_not_found"), 404);
  auto r = RunCli(fake, {"page", "create", kDatabase, "--db", "Name=x"});
  EXPECT_EQ(r.status, 1);
  // The prefix names the step that failed, here the schema read and below the create. Only the
  // start is compared, since the service's own message follows.
  EXPECT_TRUE(r.err.starts_with("Error: get database schema: object_not_found: ")) << r.err;

  fake.OnJson("POST", "/v1/pages", errors.at("validation_error_property_name"), 400);
  r = RunCli(fake, {"page", "create", kParent, "--title", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: create page: validation_error: ")) << r.err;
}

// The token is checked before anything is sent, so the message is the command's own and not an
// error from the service.
TEST(PageCreateTest, NoTokenNoRequest) {
  FakeNotion fake;
  CliOptions options;
  options.env["NOTION_TOKEN"] = "<unset>";
  auto r = RunCli(fake, {"page", "create", kParent, "--title", "x"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: not authenticated. Run 'quillet auth login' or set NOTION_TOKEN\n");
  EXPECT_TRUE(fake.Requests().empty());
}

// page view -f md → page create --file → page view -f md gives the same text: the first
// "# " line is the title, not a heading of the content; with --title equal to it, too.
TEST(PageCreateTest, MarkdownRoundTripKeepsTheTitleOnce) {
  TempDir dir;
  const std::string page_id = "54420374-595b-4363-9818-b5b58448aeeb";
  FakeNotion source;
  source.OnFixture("GET", "/v1/pages/" + page_id, "page_in_page.json");
  source.OnJson("GET", "/v1/blocks/" + page_id + "/children",
                json::parse(R"({"object":"list","has_more":false,"next_cursor":null,"results":[
                  {"object":"block","id":"b1","type":"paragraph","has_children":false,
                   "paragraph":{"rich_text":[{"type":"text","plain_text":"First line",
                     "text":{"content":"First line"}}]}}]})"));
  auto viewed = RunCli(source, {"page", "view", page_id, "-f", "md"});
  ASSERT_EQ(viewed.status, 0) << viewed.err;
  // The view must begin with the title as a heading, or the file written from it would not test
  // what create does with that first line.
  ASSERT_TRUE(viewed.out.starts_with("# Pricing research\n\n")) << viewed.out;
  const std::string file = dir.Write("page.md", viewed.out);

  for (std::vector<std::string> extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--title", "Pricing research"}}) {
    FakeNotion target;
    target.OnFixture("POST", "/v1/pages", "page_in_page.json");
    // There is no --title in the first run, which is refused when no file is given; here the
    // file's first heading supplies it.
    std::vector<std::string> args = {"page", "create", kParent, "--file", file};
    args.insert(args.end(), extra.begin(), extra.end());
    auto created = RunCli(target, args);
    ASSERT_EQ(created.status, 0) << created.err;
    const json::value body = target.Requests().at(0).Json();
    EXPECT_EQ(body.at("properties").at("title").at("title"), Text("Pricing research"));
    // The source page has one paragraph. A heading kept as content would make two children.
    ASSERT_EQ(body.at("children").as_array().size(), 1u) << body;
    EXPECT_EQ(body.at("children").at(0).at("type"), "paragraph");
  }

  // Another --title keeps the heading as content.
  FakeNotion other;
  other.OnFixture("POST", "/v1/pages", "page_in_page.json");
  auto r = RunCli(other, {"page", "create", kParent, "--file", file, "--title", "Copy"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(other.Requests().at(0).Json().at("children").at(0).at("type"), "heading_1");
}

}  // namespace
}  // namespace quillet::testing
