/*
 * Checks how `block list` reads a parent's children and prints them as text, Markdown or JSON.
 * Replies are scripted by path, in places with the query, and the tests compare the output with
 * expected text and the recorded requests with the lists the command should have read. Paging
 * comes first, then the depth of the tree, failed branches, JSON and empty lists. Where one fake
 * serves several runs, it is cleared between them or its reply is marked as repeatable.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using content::samples::ListReply;
using content::samples::Paragraphs;
using content::samples::WithId;
using testing::FakeNotion;
using testing::RunCli;

std::string Lines(int first, int n) {
  std::string out;
  for (int i = first; i < first + n; ++i) out += "Line " + std::to_string(i) + "\n";
  return out;
}

TEST(BlockList, OnePageOrAllPagesFromTheCursor) {
  FakeNotion fake;
  // The reply says that more follows at cursor c2; without --all the command still stops after
  // this page.
  fake.On("GET", "/v1/blocks/ba5e0000000000000000000000000001/children?page_size=100", 200,
          ListReply(Paragraphs(1, 100), true, "c2"));

  auto one = RunCli(fake, {"block", "list", "ba5e0000000000000000000000000001"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, Lines(1, 100));
  EXPECT_EQ(fake.Requests().size(), 1u);

  // Drops the requests recorded in the run before, so the count and the index below start afresh.
  fake.Clear();
  fake.On("GET", "/v1/blocks/ba5e0000000000000000000000000001/children?page_size=100", 200,
          ListReply(Paragraphs(1, 100), true, "c2"));
  fake.On("GET",
          "/v1/blocks/ba5e0000000000000000000000000001/children?page_size=100&start_cursor=c2", 200,
          ListReply(Paragraphs(101, 50)));
  auto all = RunCli(fake, {"block", "list", "ba5e0000000000000000000000000001", "--all"});
  EXPECT_EQ(all.out, Lines(1, 150));
  ASSERT_EQ(fake.Requests().size(), 2u);
  // The cursor must come from the first reply, and the page size is sent again with it.
  EXPECT_EQ(fake.Requests()[1].query, "page_size=100&start_cursor=c2");

  fake.Clear();
  // Only the page at c2 is scripted now: a run that ignored --cursor would ask for the first page
  // and find no reply.
  fake.On("GET",
          "/v1/blocks/ba5e0000000000000000000000000001/children?page_size=100&start_cursor=c2", 200,
          ListReply(Paragraphs(101, 50)));
  auto from = RunCli(
      fake, {"block", "list", "ba5e0000000000000000000000000001", "--cursor", "c2", "--all"});
  EXPECT_EQ(from.out, Lines(101, 50));
  EXPECT_EQ(fake.Requests().size(), 1u);
}

// A toggle with a child toggle with a grandchild, and a sibling whose list of children comes
// back empty; only the children lists of PATHS are served, the ones a run is expected to read.
void ScriptTree(FakeNotion& fake, const std::vector<std::string>& paths) {
  // t, x and t1 claim children, while s does not. A path left out of the list gets no reply here,
  // so a run that reads deeper than its case expects does not get the tree it asked for.
  for (const auto& path : paths) {
    if (path == "/v1/blocks/ba5e0000000000000000000000000001/children")
      fake.On("GET", path, 200,
              ListReply({WithId("t", "toggle", "Top", true), WithId("x", "to_do", "Hidden", true),
                         WithId("s", "paragraph", "Sibling")}));
    if (path == "/v1/blocks/t/children")
      fake.On("GET", path, 200, ListReply({WithId("t1", "toggle", "Child", true)}));
    if (path == "/v1/blocks/t1/children")
      fake.On("GET", path, 200, ListReply({WithId("t11", "paragraph", "Grand")}));
    if (path == "/v1/blocks/x/children") fake.On("GET", path, 200, ListReply({}));
  }
}

// Leaves out the query, so the expected lists need not repeat the page size.
std::vector<std::string> Paths(const FakeNotion& fake) {
  std::vector<std::string> paths;
  for (const auto& r : fake.Requests()) paths.push_back(r.path);
  return paths;
}

// Depth n prints n levels and reads just the lists needed for them: --depth 2 reads the children
// of t and x but not those of t1, so Child appears without Grand. Depth 0 gives the same as depth
// 1. s claims no children and is not asked for at any depth.
TEST(BlockList, DepthInTextAndMarkdown) {
  struct Case {
    std::vector<std::string> flags;
    const char* out;
    // The lists the run should read, the parent's first; ScriptTree serves exactly these.
    std::vector<std::string> paths;
  } cases[] = {
      {{"--depth", "0"},
       "▸ Top\n☐ Hidden\nSibling\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children"}},
      {{"--depth", "1"},
       "▸ Top\n☐ Hidden\nSibling\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children"}},
      {{"--depth", "2"},
       "▸ Top\n  ▸ Child\n☐ Hidden\nSibling\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children", "/v1/blocks/t/children",
        "/v1/blocks/x/children"}},
      {{"--depth", "3"},
       "▸ Top\n  ▸ Child\n    Grand\n☐ Hidden\nSibling\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children", "/v1/blocks/t/children",
        "/v1/blocks/t1/children", "/v1/blocks/x/children"}},
      {{"--depth", "3", "--md"},
       "<details>\n<summary>Top</summary>\n\n<details>\n<summary>Child</summary>\n\nGrand\n\n"
       "</details>\n\n</details>\n\n- [ ] Hidden\n\nSibling\n\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children", "/v1/blocks/t/children",
        "/v1/blocks/t1/children", "/v1/blocks/x/children"}},
      {{"--depth", "2", "--format", "markdown"},
       "<details>\n<summary>Top</summary>\n\n<details>\n<summary>Child</summary>\n\n"
       "</details>\n\n</details>\n\n- [ ] Hidden\n\nSibling\n\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children", "/v1/blocks/t/children",
        "/v1/blocks/x/children"}},
      // Text and Markdown fetch the whole tree unless --depth is given.
      {{},
       "▸ Top\n  ▸ Child\n    Grand\n☐ Hidden\nSibling\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children", "/v1/blocks/t/children",
        "/v1/blocks/t1/children", "/v1/blocks/x/children"}},
      {{"--md", "--all"},
       "<details>\n<summary>Top</summary>\n\n<details>\n<summary>Child</summary>\n\nGrand\n\n"
       "</details>\n\n</details>\n\n- [ ] Hidden\n\nSibling\n\n",
       {"/v1/blocks/ba5e0000000000000000000000000001/children", "/v1/blocks/t/children",
        "/v1/blocks/t1/children", "/v1/blocks/x/children"}},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    ScriptTree(fake, c.paths);
    std::vector<std::string> args{"block", "list", "ba5e0000000000000000000000000001"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out) << c.flags.back();
    // Children of different blocks are read side by side: which request comes first varies.
    auto paths = Paths(fake);
    // The first entry stays out of the sort: the parent's list has to be read before its blocks
    // are known, so its place is fixed.
    std::sort(paths.begin() + 1, paths.end());
    auto want = c.paths;
    std::sort(want.begin() + 1, want.end());
    EXPECT_EQ(paths, want) << c.flags.back();
  }
}

TEST(BlockList, ABranchThatCannotBeReadFailsTheList) {
  // In every form: a tree with a list missing is not the tree.
  for (const std::vector<std::string> form :
       {std::vector<std::string>{"--depth", "2"}, std::vector<std::string>{"--md"},
        std::vector<std::string>{"--depth", "2", "-f", "ndjson"}}) {
    FakeNotion fake;
    fake.On("GET", "/v1/blocks/ba5e0000000000000000000000000001/children", 200,
            ListReply({WithId("t", "toggle", "Top", true), WithId("x", "to_do", "Hidden", true)}));
    // Asked for beside x's: both are in flight at once.
    fake.On("GET", "/v1/blocks/t/children", 200, ListReply({WithId("t1", "paragraph", "Child")}));
    // x fails while its sibling t can be read. Nothing may be printed before the whole tree is in,
    // or stdout would hold half of it.
    fake.OnFixture("GET", "/v1/blocks/x/children", "errors.json", 404);
    std::vector<std::string> args{"block", "list", "ba5e0000000000000000000000000001"};
    args.insert(args.end(), form.begin(), form.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1) << form.back();
    EXPECT_EQ(r.out, "") << form.back();
    // The message names the block whose list failed, not the parent that was asked for.
    EXPECT_NE(r.err.find("children of block x: "), std::string::npos) << r.err;
    fake.Clear();
  }
}

TEST(BlockList, JsonCarriesChildrenAndNullForNothing) {
  FakeNotion fake;
  // The children of t1 are not scripted, as depth 2 stops above them.
  ScriptTree(fake, {"/v1/blocks/ba5e0000000000000000000000000001/children", "/v1/blocks/t/children",
                    "/v1/blocks/x/children"});
  // --format json wins over --md: the output is parsed as JSON below.
  auto r = RunCli(fake, {"block", "list", "ba5e0000000000000000000000000001", "--depth", "2",
                         "--md", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  json::value v = json::parse(r.out);
  // results is the single key: the paging fields of the service's reply are not passed on.
  ASSERT_EQ(v.as_object().size(), 1u);
  const json::array& results = v.at("results").as_array();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].at("_children").at(0).at("id"), "t1");
  // x claims children but its list came back empty; that becomes null, not an empty array.
  EXPECT_TRUE(results[1].at("_children").is_null());
  EXPECT_EQ(r.out.back(), '\n');

  FakeNotion empty;
  empty.On("GET", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, ListReply({}))
      .Repeatedly();
  auto none =
      RunCli(empty, {"block", "list", "ba5e0000000000000000000000000001", "--format", "json"});
  // At the top level, unlike in _children, an empty list stays an array. The text form prints
  // nothing and still ends with status 0.
  EXPECT_EQ(none.out, "{\n  \"results\": []\n}\n");
  auto text = RunCli(empty, {"block", "list", "ba5e0000000000000000000000000001"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "");
}

TEST(BlockList, FixtureOfEveryTypeAndAnUnwrappedError) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/blocks/ba5e0000000000000000000000000001/children", "blocks.json")
      .Repeatedly();
  // --depth 1 keeps the run to the one scripted list, whatever children the fixture's blocks
  // claim.
  auto r = RunCli(fake, {"block", "list", "ba5e0000000000000000000000000001", "--depth", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"# Goals\n", "☑ Agree on price points\n", "☐ Update the FAQ\n", "───\n",
                           "🖼  [image]\n", "🔗 https://example.org/articles/saas-pricing\n"}) {
    // Looks for single lines, so the rest of the fixture's output is not pinned here.
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  }
  auto md =
      RunCli(fake, {"block", "list", "ba5e0000000000000000000000000001", "--md", "--depth", "1"});
  // Stops at the opening parenthesis: the address itself is not pinned.
  EXPECT_NE(md.out.find("[Competitor page, March snapshot]("), std::string::npos);
  EXPECT_NE(
      md.out.find("[video](https://www.youtube.com/watch?v=aBcD3fGh1Jk) {type=\"video\"}\n\n"),
      std::string::npos);

  FakeNotion failing;
  failing.On("GET", "/v1/blocks/ba5e0000000000000000000000000001/children", 404,
             json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
  auto err = RunCli(failing, {"block", "list", "ba5e0000000000000000000000000001"});
  EXPECT_EQ(err.status, 1);
  // The service's code follows "Error: " directly, with no name of a step in between.
  EXPECT_EQ(err.err.rfind("Error: object_not_found: ", 0), 0u) << err.err;
}

}  // namespace
}  // namespace quillet::commands
