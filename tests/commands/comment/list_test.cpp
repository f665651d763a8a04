// comment list: the request, both output modes, and the cursor loop over pages.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet {
namespace {

using testing::FakeNotion;
using testing::FixtureJson;
using testing::RunCli;

// The hyphenated form of the 32 hex digits that end the link in the first test. Comparing requests
// against it shows that an ID taken from a link is sent with hyphens.
constexpr const char* kBlock = "17f9adfb-3f2d-4aa0-940b-d39c1e3459b7";

// Dereferences the result of render::Indented without a check, so it is for values known to
// render. The added newline is the one the command prints after its JSON.
std::string Pretty(const boost::json::value& v) { return *render::Indented(v) + "\n"; }

// The fixture's two comments split over two pages joined by cursor "c2".
std::pair<boost::json::object, boost::json::object> TwoPages() {
  auto first = FixtureJson("comments.json").as_object();
  // The copy must be taken before anything is cut, so that both pages start from the full pair.
  // The first page then keeps comment 1 and the second comment 2.
  auto second = first;
  first["results"].as_array().pop_back();
  first["has_more"] = true;
  first["next_cursor"] = "c2";
  // Only the results change here. The second page keeps the fixture's own has_more and
  // next_cursor, and the cursor loop stops on them: the --all test counts exactly two requests.
  second["results"].as_array().erase(second["results"].as_array().begin());
  return {first, second};
}

TEST(CommentList, ShowsEachCommentWithDateOnly) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/comments", "comments.json");
  auto r = RunCli(fake, {"comment", "list",
                         "https://www.notion.so/acme/Callout-17f9adfb3f2d4aa0940bd39c1e3459b7"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Comment:        Is this date final? The numbers in Pricing research still say April.\n"
            "  ID: e2462a63-0742-40d5-be6b-5e8bdc61e5f4  Created: 2024-03-05\n"
            "\n"
            "Comment:        Yes, see the announcement draft. Final.\n"
            "  ID: 83a9ebdf-ceec-471c-9195-f780351a2d67  Created: 2024-03-05\n"
            "\n");
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  // The page size of 100 is sent although no flag asked for it.
  EXPECT_EQ(reqs[0].target, std::string("/v1/comments?block_id=") + kBlock + "&page_size=100");
}

TEST(CommentList, JsonWithoutAllPrintsTheFirstReplyWhole) {
  FakeNotion fake;
  auto [first, second] = TwoPages();
  fake.OnJson("GET", "/v1/comments", first);
  auto r = RunCli(fake, {"comment", "list", kBlock, "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The reply is printed with has_more and next_cursor still in it, so a caller can go on from
  // "c2" with --cursor.
  EXPECT_EQ(r.out, Pretty(first));
  EXPECT_EQ(fake.Requests().size(), 1u);  // has_more alone never fetches more
}

TEST(CommentList, AllFollowsTheCursorFromTheGivenOne) {
  auto [first, second] = TwoPages();
  for (bool json : {false, true}) {
    // A new fake for each mode, so that indexes 0 and 1 below count this run's requests alone.
    FakeNotion fake;
    // Two replies queued on one route are handed out in order: the first request gets the page
    // that names "c2", the second gets the last page.
    fake.OnJson("GET", "/v1/comments", first);
    fake.OnJson("GET", "/v1/comments", second);
    std::vector<std::string> args = {"comment", "list", kBlock, "--all", "--cursor", "c1"};
    if (json) args.insert(args.end(), {"--format", "json"});
    auto r = RunCli(fake, args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = fake.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    // "c1" comes from the command line and "c2" from the first reply's next_cursor. The block and
    // the page size have to be repeated with every page.
    EXPECT_EQ(reqs[0].query, std::string("block_id=") + kBlock + "&page_size=100&start_cursor=c1");
    EXPECT_EQ(reqs[1].query, std::string("block_id=") + kBlock + "&page_size=100&start_cursor=c2");
    if (json) {
      boost::json::object expected;
      // With --all the output is a new object holding only the joined results. The paging members
      // of the single replies are dropped, since they would describe one page and not the whole.
      expected["results"] = FixtureJson("comments.json").as_object()["results"];
      EXPECT_EQ(r.out, Pretty(expected));
    } else {
      // The text searched for runs from the end of page one's comment into page two's, so it shows
      // that a page boundary looks like any other gap between comments.
      EXPECT_NE(r.out.find("Created: 2024-03-05\n\nComment:        Yes, see"), std::string::npos)
          << r.out;
    }
  }
}

TEST(CommentList, NothingCollected) {
  auto empty = FixtureJson("comments.json").as_object();
  empty["results"] = boost::json::array();
  FakeNotion fake;
  // Three runs share this fake, each asking once, so the reply must not be used up.
  fake.OnJson("GET", "/v1/comments", empty).Repeatedly();
  auto text = RunCli(fake, {"comment", "list", kBlock});
  EXPECT_EQ(text.out, "No comments found.\n");
  auto json = RunCli(fake, {"comment", "list", kBlock, "--format", "json"});
  EXPECT_EQ(json.out, Pretty(empty));
  auto all = RunCli(fake, {"comment", "list", kBlock, "--format", "json", "--all"});
  // Here --all prints its own object with an empty array, while the run before it printed the
  // service's reply unchanged.
  EXPECT_EQ(all.out, "{\n  \"results\": []\n}\n");
}

TEST(CommentList, FailureOnALaterPageDropsEverything) {
  auto [first, second] = TwoPages();
  FakeNotion fake;
  fake.OnJson("GET", "/v1/comments", first);
  fake.OnJson("GET", "/v1/comments",
              FixtureJson("errors.json").as_object()["internal_server_error"],
              500)
      .Repeatedly();  // a read is sent again after a server error
  auto r = RunCli(fake, {"comment", "list", kBlock, "--all"});
  EXPECT_EQ(r.status, 1);
  // Page one had already arrived with a comment in it, so empty output means that text is held
  // back until the last page is in.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Error: list comments: internal_server_error: ", 0), 0u) << r.err;
}

TEST(CommentList, NoTokenSendsNothing) {
  FakeNotion fake;
  testing::CliOptions options;
  options.env["NOTION_TOKEN"] = "<unset>";
  auto r = RunCli(fake, {"comment", "list", kBlock}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet
