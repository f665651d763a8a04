// Requests outside databases under Notion-Version 2026-03-11: in_trash for archived, append
// positions for after, data_source in search, meeting_notes by its title; every body is
// checked against the SDK's types of that version.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/sdk_body_check.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
constexpr const char* kLatest = "2026-03-11";

// `args` is taken by value, so the version flag is appended to a copy, after the command's own
// words. {"page", "delete", kPage} thus runs as page delete kPage --notion-version 2026-03-11.
CliResult RunLatest(const FakeNotion& fake, std::vector<std::string> args) {
  args.insert(args.end(), {"--notion-version", kLatest});
  return RunCli(fake, args);
}

Reply JsonReply(const json::value& v) { return Reply{200, json::serialize(v), {}, 0}; }

// Answers an append by echoing the posted children as a list, each with an ID added. The counter
// fills the last digit, so two children come back with IDs ending in 1 and 2. A body without a
// "children" array makes `at` or `as_array` throw, so such a request gets no made-up success.
Reply Created(const RecordedRequest& request) {
  json::array results;
  int n = 0;
  // The parsed body needs a name of its own: the loop walks a reference into it, and a temporary
  // returned by Json() could be gone before the first child is read.
  const json::value body = request.Json();
  for (const json::value& child : body.at("children").as_array()) {
    json::object block = child.as_object();
    block["id"] = "b10c0000-0000-4000-8000-00000000000" + std::to_string(++n);
    results.push_back(block);
  }
  return JsonReply(json::object{{"object", "list"}, {"results", std::move(results)}});
}

TEST(LatestVersionRequests, TrashRestoreAndPositionsSpeakTheNewWords) {
  FakeNotion fake;
  // Trash and restore are both a PATCH of the same page and differ only in the body, so one
  // repeated reply serves the two runs.
  fake.OnFixture("PATCH", std::string("/v1/pages/") + kPage, "page.json").Repeatedly();
  // Insert and append post to the same children path, so both are answered by `Created`, whose
  // results match what was sent.
  fake.OnCall("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", Created)
      .Repeatedly();
  ASSERT_EQ(RunLatest(fake, {"page", "delete", kPage}).status, 0);
  ASSERT_EQ(RunLatest(fake, {"page", "restore", kPage}).status, 0);
  auto insert = RunLatest(fake, {"block", "insert", "ba5e0000000000000000000000000001", "Section",
                                 "--after", "0123456789abcdef0123456789abcdef", "-t", "h2"});
  ASSERT_EQ(insert.status, 0) << insert.err;
  ASSERT_EQ(RunLatest(fake, {"block", "append", "ba5e0000000000000000000000000001", "Tail"}).status,
            0);
  const auto requests = fake.Requests();
  // Each command makes exactly one request, in the order run: trash, restore, insert, append. This
  // has to be an ASSERT because the checks below index up to requests[3].
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& r : requests) EXPECT_EQ(r.Header("notion-version"), kLatest);
  EXPECT_EQ(requests[0].Json(), json::parse(R"({"in_trash":true})"));
  EXPECT_EQ(requests[1].Json(), json::parse(R"({"in_trash":false})"));
  const json::value placed = requests[2].Json();
  // The whole object is compared, so an extra member would fail too. The ID arrives without
  // dashes, just as it was given to --after.
  EXPECT_EQ(
      placed.at("position"),
      json::parse(
          R"({"type":"after_block","after_block":{"id":"0123456789abcdef0123456789abcdef"}})"));
  // The old member must be gone, not sent beside `position`.
  EXPECT_EQ(placed.as_object().count("after"), 0u);
  // At the end: no position at all, which the service reads as the end.
  EXPECT_EQ(requests[3].Json().as_object().count("position"), 0u);
  // Where the SDK's types are not installed this check is skipped and the assertions above stand
  // alone. An empty string means no type errors in any of the four bodies.
  if (SdkTypesInstalled()) EXPECT_EQ(SdkTypeErrors(requests), "");
}

// Search finds data sources now: the filter names them, and each is shown by its database's
// title (asked for once per database) and its own name.
TEST(LatestVersionRequests, SearchShowsDataSourcesByTheirDatabase) {
  FakeNotion fake;
  // Builds one search result. Both sources made with it name the same parent database, which is
  // what lets the test see whether the title lookup is shared.
  auto source = [](const char* id, const char* name) {
    return json::object{
        {"object", "data_source"},
        {"id", id},
        {"title", json::array{json::object{{"plain_text", name}}}},
        {"parent",
         {{"type", "database_id"}, {"database_id", "dbdb0000-0000-4000-8000-000000000001"}}},
        {"last_edited_time", "2026-01-02T03:04:05.000Z"}};
  };
  fake.OnJson("POST", "/v1/search",
              json::object{{"object", "list"},
                           {"results",
                            json::array{source("d5000000-0000-4000-8000-00000000000a", "Tasks"),
                                        source("d5000000-0000-4000-8000-00000000000b", "Archive")}},
                           {"has_more", false},
                           {"next_cursor", nullptr}});
  // The search results hold only the parent's ID, so the word "Projects" can reach the output only
  // through this reply.
  fake.OnJson("GET", "/v1/databases/dbdb0000-0000-4000-8000-000000000001",
              json::object{{"object", "database"},
                           {"id", "dbdb0000-0000-4000-8000-000000000001"},
                           {"title", json::array{json::object{{"plain_text", "Projects"}}}}});
  auto r = RunLatest(fake, {"search", "--type", "database"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Projects › Tasks"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Projects › Archive"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("data source"), std::string::npos) << r.out;
  const auto requests = fake.Requests();
  // One search and one database lookup. Asking again for the second source would make three.
  ASSERT_EQ(requests.size(), 2u);
  // The user still types "database" for --type; the value sent is translated to the object name
  // this version uses.
  EXPECT_EQ(requests[0].Json().at("filter"),
            json::parse(R"({"property":"object","value":"data_source"})"));
  if (SdkTypesInstalled()) EXPECT_EQ(SdkTypeErrors(requests), "");
}

// Meeting notes (transcription before) carry a title, not rich text.
TEST(LatestVersionRequests, MeetingNotesShowTheirTitle) {
  FakeNotion fake;
  // The content sits under a key named after the block's type, and there is no `rich_text` in it,
  // so output built from rich text alone would lose the title. With `has_children` false there is
  // nothing nested to fetch.
  const json::object notes{{"object", "block"},
                           {"id", "b10c0000-0000-4000-8000-000000000001"},
                           {"type", "meeting_notes"},
                           {"has_children", false},
                           {"meeting_notes",
                            {{"title", json::array{json::object{{"plain_text", "Weekly sync"}}}},
                             {"status", "notes_ready"}}}};
  // Repeated because the same list is read twice, once for the plain output and once for --md.
  fake.OnJson("GET", "/v1/blocks/ba5e0000000000000000000000000001/children",
              json::object{{"object", "list"},
                           {"results", json::array{notes}},
                           {"has_more", false},
                           {"next_cursor", nullptr}})
      .Repeatedly();
  auto text = RunLatest(fake, {"block", "list", "ba5e0000000000000000000000000001"});
  EXPECT_NE(text.out.find("Weekly sync"), std::string::npos) << text.out << text.err;
  auto md = RunLatest(fake, {"block", "list", "ba5e0000000000000000000000000001", "--md"});
  EXPECT_NE(md.out.find("Weekly sync"), std::string::npos) << md.out << md.err;
}

// The check itself: a body the types refuse is reported, with the request it came from.
TEST(LatestVersionRequests, TheTypeCheckRefusesAWrongBody) {
  // The other tests check their bodies only where the compiler is installed; this one says
  // when it is not.
  ASSERT_TRUE(SdkTypesInstalled())
      << "run scripts/install-deps: it installs TypeScript and @notionhq/client into tests/mcp";
  // The request is filled in by hand and no command is run, so a failure here points at the
  // checker and not at the CLI.
  RecordedRequest bad;
  bad.method = "PATCH";
  bad.path = "/v1/blocks/x/children";
  // The position is wrong on purpose: its type is "after" with a bare string, where the insert
  // above sends "after_block" with an object holding the ID.
  bad.body = R"({"children":[],"position":{"type":"after","after":"x"}})";
  const std::string errors = SdkTypeErrors({bad});
  EXPECT_NE(errors.find("PATCH /v1/blocks/x/children"), std::string::npos) << errors;
  // "error TS" is how the TypeScript compiler begins its diagnostic codes, so finding it shows the
  // types were really checked and the report is not some other failure.
  EXPECT_NE(errors.find("error TS"), std::string::npos) << errors;
}

}  // namespace
}  // namespace quillet::testing
