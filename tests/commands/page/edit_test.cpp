/*
 * Runs `page edit` end to end: a FakeNotion serves the page, a shell script plays the editor, and
 * the tests compare the requests sent, the messages and the fate of the temporary file. A run
 * reads the page and its blocks, lets the editor change the file, reads the page again, then
 * writes the differences block by block, reading a block just before it is changed or deleted.
 * Replies have to be queued before the run in that order, which the fixture's Blocks, Recheck and
 * Current do. The requests are then read back through Writes and Body, whose positions rest on the
 * same order.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "core/clock.h"
#include "support/fake_clock.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using content::samples::ListReply;
using content::samples::Raw;
using testing::FakeNotion;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;

constexpr const char* kPage = "54420374-595b-4363-9818-b5b58448aeeb";
// The same path serves two requests: GET lists the page's blocks and PATCH appends new ones, so
// the tests tell them apart by method.
const std::string kChildren = std::string("/v1/blocks/") + kPage + "/children";

// Any failure of stat counts as absent, not only a missing file.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A plain rich-text item in the service's shape; `extra` is merged into its annotations.
json::object Item(const std::string& text, const std::string& annotations = "") {
  // `annotations` is just a colour name: Item("red words", "red") gives "color":"red", and an
  // empty one gives "default". The text is pasted into the JSON as it is, so quotes and line
  // breaks must arrive already escaped: "x := 1\\ny := 2" in the source is \n in the JSON and a
  // real line break in the block.
  return Raw(R"({"type":"text","text":{"content":")" + text +
             R"(","link":null},"annotations":{"bold":false,"italic":false,"strikethrough":false,)"
             R"("underline":false,"code":false,"color":")" +
             (annotations.empty() ? "default" : annotations) + R"("},"plain_text":")" + text +
             R"(","href":null})");
}

// A fetched block with plain text; `runs` overrides the rich text.
json::object Block(const std::string& id, const std::string& type, const std::string& text,
                   json::array runs = {}) {
  // With `runs` given, `text` is not used at all; without them it becomes the single run.
  if (runs.empty()) runs.push_back(Item(text));
  json::object member;
  member["rich_text"] = std::move(runs);
  member["color"] = "default";
  if (type == "to_do") member["checked"] = false;
  json::object block;
  block["object"] = "block";
  block["id"] = id;
  block["type"] = type;
  block["has_children"] = false;
  // The parent is the page even for blocks that a test serves as children of a toggle or list
  // item; nesting comes only from which path the block is listed under.
  block["parent"] = {{"type", "page_id"}, {"page_id", kPage}};
  block[type] = std::move(member);
  return block;
}

// The title is pasted in unescaped, as in Item. Although has_children is true, tests queue no read
// of the child page's own blocks: the command shows it as a keep line without reading into it.
json::object ChildPage(const std::string& id, const std::string& title) {
  return Raw(R"({"object":"block","id":")" + id +
             R"(","type":"child_page","has_children":true,"child_page":{"title":")" + title +
             R"("}})");
}

// The page as the service sends it, edited at `when`.
std::string PageAt(const std::string& when) {
  // Only the edit time differs from the fixture; title and properties stay. That time is the
  // version the command compares with the one in the file's header.
  json::value page = testing::FixtureJson("page_in_page.json");
  page.as_object()["last_edited_time"] = when;
  return json::serialize(page);
}

// The first line of the made file. Its version is the fixture's edit time, the same as Recheck's
// default. The comment it opens is not closed here: it runs on through the help text to the `-->`
// before the title line.
const std::string kHeader =
    std::string("<!-- quillet page edit · page ") + kPage + " · version 2024-03-04T17:31:00.000Z\n";

// A fake editor: records its arguments and the file's (its last argument's) path, mode and
// content, then replaces the content with new.md, appends append.md or runs `sed -e $EDIT_SED`
// on it, and exits with $EDIT_EXIT.
class EditTest : public ::testing::Test {
 protected:
  // `for f; do :; done` leaves the last argument in f. The file is copied to seen.md before
  // anything changes it, so tests see what the command made. The changes then apply in a fixed
  // order: new.md, append.md, EDIT_SED. The explicit exit matters: without it the script would end
  // with the status of the last `[ ... ]` test, which is 1 when EDIT_INTERRUPT is unset.
  EditTest() {
    editor_ = dir_.Write("bin/fake-edit",
                         "#!/bin/sh\n"
                         "d='" +
                             dir_.path() +
                             "'\n"
                             "printf '%s\\n' \"$#\" \"$@\" > \"$d/args\"\n"
                             "for f; do :; done\n"
                             "printf %s \"$f\" > \"$d/path\"\n"
                             "stat -c %a \"$f\" > \"$d/mode\"\n"
                             "cp \"$f\" \"$d/seen.md\"\n"
                             "[ -f \"$d/new.md\" ] && cat \"$d/new.md\" > \"$f\"\n"
                             "[ -f \"$d/append.md\" ] && cat \"$d/append.md\" >> \"$f\"\n"
                             "[ -n \"$EDIT_SED\" ] && sed -i -e \"$EDIT_SED\" \"$f\"\n"
                             "[ -n \"$EDIT_INTERRUPT\" ] && kill -INT $PPID\n"
                             "exit ${EDIT_EXIT:-0}\n",
                         0755);
  }
  // The two reads every run starts with: the page (as given, else the fixture) and its blocks.
  void Blocks(const json::array& blocks, const std::string& page = "") {
    // An empty `page` means the fixture page under a page. A test that passes its own page sets
    // the title and the version the file is made from.
    if (page.empty()) {
      fake_.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
    } else {
      fake_.On("GET", std::string("/v1/pages/") + kPage, 200, page);
    }
    fake_.On("GET", kChildren, 200, ListReply(blocks));
  }
  // The second look at the page, just before writing.
  void Recheck(const std::string& when = "2024-03-04T17:31:00.000Z") {
    // Answers the same path as the first page read, so it has to be queued after Blocks. With the
    // default time the page counts as unchanged; a later time makes the command refuse to write.
    fake_.On("GET", std::string("/v1/pages/") + kPage, 200, PageAt(when));
  }
  testing::CliResult Edit(std::map<std::string, std::string> env = {},
                          std::vector<std::string> extra = {}) {
    // The editor is named by its full path in the flag, so neither VISUAL nor EDITOR nor a PATH
    // lookup plays a part. The EDIT_ variables in `env` reach the script through the run's
    // environment.
    std::vector<std::string> args{"page", "edit", kPage, "--editor", editor_};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(fake_, args, content::samples::WithEnv(std::move(env)));
  }
  // The script runs over the whole file, header and help text included, so patterns should be
  // anchored or specific: `^Beta$`, or `keep: child_page`, which the help text does not contain.
  testing::CliResult Sed(const std::string& script) { return Edit({{"EDIT_SED", script}}); }
  // The look at a block just before it is changed or deleted: the block as it stands now.
  void Current(const json::object& block) {
    // Queue one for each block a run updates or deletes, holding the block's full content, not
    // only its ID: a moved block is copied from what the page holds.
    fake_.On("GET", "/v1/blocks/" + std::string(block.at("id").as_string()), 200,
             json::serialize(block));
  }
  // A read of one block (GET /v1/blocks/ID), which Current answers.
  static bool IsBlockRead(const testing::RecordedRequest& r) {
    // "/v1/blocks/" is 11 characters long, so the search for another slash starts right at the ID.
    // "/v1/blocks/c1" has none and is a block read; "/v1/blocks/t1/children" has one at 13 and is
    // a list of children, which stays in Sent.
    return r.method == "GET" && r.path.rfind("/v1/blocks/", 0) == 0 &&
           r.path.find('/', 11) == std::string::npos;
  }
  // The requests, without the reads of single blocks.
  std::vector<testing::RecordedRequest> Sent() const {
    // Leaving these reads out keeps the positions used by Writes and Body the same however many
    // blocks are looked at before their writes.
    std::vector<testing::RecordedRequest> out;
    for (auto& r : fake_.Requests()) {
      if (!IsBlockRead(r)) out.push_back(r);
    }
    return out;
  }
  // The requests after the two reads every run starts with (reads of single blocks aside).
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    // Despite the name, reads are listed too: the second look at the page and the lists of nested
    // blocks. Only the first two requests are skipped, so after two runs without a Clear the
    // second run's opening reads show up here. Fewer than two requests give an empty list.
    const auto all = Sent();
    for (std::size_t i = 2; i < all.size(); ++i) out.push_back(all[i].method + " " + all[i].path);
    return out;
  }
  // `n` counts from the first request of the test: 0 is the page, 1 its blocks, 2 the second look,
  // so the first write is 3. Each list of nested blocks read before that moves it up by one.
  json::value Body(std::size_t n) const { return Sent().at(n).Json(); }
  // The path noted by the script in its last run. It is written without a line end, so it can be
  // used as it stands.
  std::string EditPath() const { return ReadFile(dir_.File("path")); }

  // The script's records and its new.md and append.md live here for the whole test, so they carry
  // over from one run to the next unless removed: a stale `path` would look like an editor that
  // ran.
  TempDir dir_;
  std::string editor_;
  FakeNotion fake_;
};

// How the second look at the page appears in Writes(), where it comes before the first write.
const std::string kGetPage = std::string("GET /v1/pages/") + kPage;

TEST_F(EditTest, FileShowsEveryBlockInOrderWithKeepLinesAndUnchangedWritesNothing) {
  Blocks({Block("p1", "paragraph", "Old text"), ChildPage("c1", "Roadmap"),
          Block("h1", "heading_2", "Part")});
  // No Recheck is queued: a file saved without changes ends the run before the page is looked at
  // again.
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "No changes made.\n");
  // The whole file is compared, so any change to the help text has to be made here too. It also
  // moves the line numbers expected in KeepLinesThatDoNotTieBackAreRefusedBeforeAnyWrite.
  EXPECT_EQ(
      ReadFile(dir_.File("seen.md")),
      kHeader +
          "     Save the file to write your changes: blocks you leave as they are stay "
          "untouched.\n"
          "     A line that starts with \"<!-- keep:\" stands for a block the file cannot carry\n"
          "     back as it is, so it is never rewritten from here: a child page or database, a\n"
          "     synced block, columns, a link preview (a block, or a mention in text), a block\n"
          "     the service does not let be written, a file uploaded to Notion (its link\n"
          "     expires), a block whose Markdown would not read back the same (or would read as\n"
          "     a keep line), one with blocks nested more than 10 levels down, and any block\n"
          "     holding one of these. Leave the line to keep the block where it is; delete it to\n"
          "     delete the block (a child page or database moves to the trash, and is asked\n"
          "     about first). Change the title line to rename the page; delete it to keep the\n"
          "     title. An empty file changes nothing. -->\n"
          "# Pricing research\n\n"
          "Old text\n\n"
          "<!-- keep: child_page \"Roadmap\" · id c1 -->\n\n"
          "## Part\n\n");
  // Only the owner may read or write the file, which holds the page's text. It is made outside the
  // test's own directory and is gone after a run that had nothing to write.
  EXPECT_EQ(ReadFile(dir_.File("mode")), "600\n");
  EXPECT_EQ(EditPath().find(dir_.path()), std::string::npos);
  EXPECT_NE(EditPath().find("/quillet-edit-"), std::string::npos);
  EXPECT_FALSE(Exists(EditPath()));
  EXPECT_EQ(Writes(), std::vector<std::string>{});
}

// A title cannot end the keep line's comment early, nor break it over lines.
TEST_F(EditTest, KeepLinesHoldAnyTitleAndStillTieBack) {
  // After JSON decoding the title holds `-->`, two double quotes and a line break. In the keep
  // line the arrow becomes `- ->`, while the quotes and the line break are shown as backslash
  // escapes, so the comment ends where it should and stays on one line.
  Blocks({ChildPage("c1", "Plans --> \\\"2025\\\"\\nnext"), Block("p1", "paragraph", "Text")});
  auto r = Edit();
  EXPECT_EQ(r.out, "No changes made.\n");
  const std::string seen = ReadFile(dir_.File("seen.md"));
  EXPECT_NE(seen.find("\n<!-- keep: child_page \"Plans - -> \\\"2025\\\"\\nnext\" · id c1 -->\n"),
            std::string::npos)
      << seen;

  // The first run used up its replies, so the reads are queued again. The summary of this run
  // shows the title with its arrow unbroken, since there it is not inside a comment; the quotes
  // and line break stay escaped.
  Blocks({ChildPage("c1", "Plans --> \\\"2025\\\"\\nnext"), Block("p1", "paragraph", "Text")});
  Recheck();
  Current(ChildPage("c1", "Plans --> \\\"2025\\\"\\nnext"));
  fake_.On("DELETE", "/v1/blocks/c1", 200, "{}");
  auto removed = Edit({{"EDIT_SED", "/keep: child_page/d"}}, {"--yes"});
  EXPECT_EQ(removed.out,
            "✓ Page updated (0 changed, 0 added, 1 removed; child page \"Plans --> "
            "\\\"2025\\\"\\nnext\" moved to the trash)\n")
      << removed.err;
}

// A changed title line renames the page through its own title property ("title" under a page,
// the database's name for it in a row); the parts of the title left as they were keep their
// look and link. The title is read again first: renamed elsewhere meanwhile, it is not
// written over. An emptied title line keeps the title.
TEST_F(EditTest, AChangedTitleLineRenamesThePage) {
  // A page that is a row of a database. Its title property is called "Name", where a page under a
  // page has "title".
  const std::string row = json::serialize(testing::FixtureJson("page.json"));
  const std::string page_path = std::string("/v1/pages/") + kPage;
  struct Case {
    const char* name;
    std::string page;  // empty: a page under a page ("Pricing research")
    const char* sed;
    const char* title_now;  // the title the read before the rename finds; empty: unchanged
    int status;
    std::vector<std::string> writes;
    const char* property;
    std::vector<std::string> runs;  // the rich text sent, "text|bold|link" each
    const char* out;
  } cases[] = {
      {"page under a page",
       "",
       "s/^# Pricing research$/# Pricing notes/",
       "",
       0,
       {kGetPage, kGetPage, "PATCH " + page_path},
       "title",
       {"Pricing notes||"},
       "✓ Page updated (0 changed, 0 added, 0 removed, title renamed)\n"},
      {"a row: its title property, bold and link kept",
       row,
       "s/^# Launch pricing page$/# Launch pricing page v2/",
       "",
       0,
       {kGetPage, kGetPage, "PATCH " + page_path},
       "Name",
       {"Launch |bold|", "pricing page||https://example.com/pricing", " v2||"},
       "✓ Page updated (0 changed, 0 added, 0 removed, title renamed)\n"},
      {"renamed elsewhere meanwhile",
       "",
       "s/^# Pricing research$/# Pricing notes/",
       "Pricing study",
       1,
       {kGetPage, kGetPage},
       "",
       {},
       ""},
      {"an emptied title line",
       "",
       "s/^# Pricing research$/#/",
       "",
       0,
       {},
       "",
       {},
       "No changes made.\n"},
      {"only its spacing changed",
       "",
       "s/^# Pricing research$/#   Pricing research /",
       "",
       0,
       {},
       "",
       {},
       "No changes made.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.Clear();
    Blocks({Block("p1", "paragraph", "Body")}, c.page);
    std::string now = c.page.empty() ? PageAt("2024-03-04T17:31:00.000Z") : c.page;
    // The path through `properties.title` fits the page under a page, which the one case with a
    // `title_now` uses; a row keeps its title under another name.
    if (*c.title_now != '\0') {
      json::value renamed = json::parse(now);
      renamed.at("properties").at("title").at("title").at(0).as_object()["plain_text"] =
          c.title_now;
      now = json::serialize(renamed);
    }
    // A rename takes two more reads of the page: the version check before any write, then the
    // title just before it is written. The first gets the title the file was made from, so only
    // the second can reveal a rename made elsewhere.
    if (!c.writes.empty()) {
      fake_.On("GET", page_path, 200, c.page.empty() ? PageAt("2024-03-04T17:31:00.000Z") : c.page);
      fake_.On("GET", page_path, 200, now);
    }
    if (c.status == 0 && !c.writes.empty())
      fake_.On("PATCH", page_path, 200,
               c.page.empty() ? PageAt("2024-03-04T17:32:00.000Z") : c.page);
    auto r = Sed(c.sed);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(Writes(), c.writes);
    // The refused rename ends with status 1 and keeps the edited file. That file lies outside the
    // test's directory, so the test has to remove it itself.
    if (c.status != 0) {
      EXPECT_NE(r.err.find("Error: rename of the page to \"Pricing notes\": the page's title was "
                           "changed since the file was made (\"Pricing research\", now \"Pricing "
                           "study\"); it was not renamed"),
                std::string::npos)
          << r.err;
      ::unlink(EditPath().c_str());
      continue;
    }
    EXPECT_EQ(r.out, c.out);
    if (c.runs.empty()) continue;
    // The rename is the last request of the run, so its body is found from the end.
    const json::value body = Sent().back().Json();
    const json::object& props = body.at("properties").as_object();
    // Exactly one property is sent, so the row's other properties are not touched by a rename.
    ASSERT_EQ(props.size(), 1u);
    std::vector<std::string> runs;
    // Each run is flattened to "text|bold|link". For "Launch pricing page v2" that gives "Launch
    // |bold|", then "pricing page" with its link, then " v2||": the added words form a run of
    // their own and do not take on the link before them.
    for (const json::value& item : props.at(c.property).at("title").as_array()) {
      const json::object& o = item.as_object();
      EXPECT_FALSE(o.contains("plain_text") || o.contains("href")) << json::serialize(o);
      const json::value& link = o.at("text").at("link");
      runs.push_back(std::string(o.at("text").at("content").as_string()) + "|" +
                     (o.at("annotations").at("bold").as_bool() ? "bold" : "") + "|" +
                     (link.is_null() ? "" : std::string(link.at("url").as_string())));
    }
    EXPECT_EQ(runs, c.runs);
  }
}

// Deleting the keep line of a child page moves the page to the trash: said first, asked on a
// terminal, refused without one unless --yes; nested in a deleted block, the same.
TEST_F(EditTest, AChildPageGoesToTheTrashOnlyWhenAskedFor) {
  // The toggle holds a child page, so the file cannot carry it and shows one keep line for the
  // whole toggle. Its children are still read, which is how the command can name the page inside.
  json::object toggle = Block("t", "toggle", "Old plans");
  toggle["has_children"] = true;
  // Every run here needs the same three reads; clearing first also drops the requests recorded by
  // the run before.
  auto reads = [&] {
    fake_.Clear();
    Blocks({Block("p1", "paragraph", "Body"), ChildPage("c1", "Roadmap"), toggle});
    fake_.On("GET", "/v1/blocks/t/children", 200, ListReply({ChildPage("c2", "Archive")}));
  };
  // The sed script drops only Roadmap's line, since Archive has none of its own. Without a
  // terminal or --yes the run stops after the reads: the page is not even looked at a second time.
  // The edited file is kept and serves the next two runs through --file, without an editor.
  reads();
  auto refused = Sed("/keep: child_page/d");
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("Note: child page \"Roadmap\" (id c1) moves to the trash with "
                             "everything in it\n"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("Error: this edit moves child page \"Roadmap\" to the trash; nothing "
                             "was written. Pass --yes to write it\n"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Writes(), std::vector<std::string>{"GET /v1/blocks/t/children"});
  const std::string kept = EditPath();
  EXPECT_TRUE(Exists(kept));

  // On a terminal: asked; anything but yes writes nothing.
  reads();
  testing::CliOptions at_terminal = content::samples::WithEnv({});
  at_terminal.stdin_is_terminal = true;
  // An empty line is the answer here, so it must count as the No of "[y/N]".
  at_terminal.stdin_text = "\n";
  auto declined = RunCli(fake_, {"page", "edit", kPage, "--file", kept}, at_terminal);
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.err.find("Note: this edit moves child page \"Roadmap\" to the trash.\nWrite "
                              "it? [y/N] "),
            std::string::npos)
      << declined.err;
  EXPECT_EQ(Writes(), std::vector<std::string>{"GET /v1/blocks/t/children"});

  // Only an agreed run gets as far as the second look at the page, so only here are Recheck,
  // Current and the DELETE queued.
  reads();
  Recheck();
  Current(ChildPage("c1", "Roadmap"));
  fake_.On("DELETE", "/v1/blocks/c1", 200, "{}");
  at_terminal.stdin_text = "y\n";
  auto agreed = RunCli(fake_, {"page", "edit", kPage, "--file", kept}, at_terminal);
  EXPECT_EQ(agreed.status, 0) << agreed.err;
  EXPECT_EQ(agreed.out,
            "✓ Page updated (0 changed, 0 added, 1 removed; child page \"Roadmap\" "
            "moved to the trash)\n");
  ::unlink(kept.c_str());

  // A child page inside a deleted toggle goes with it.
  reads();
  Recheck();
  json::object held = toggle;
  Current(held);
  // One DELETE of the toggle is enough; the page inside gets no request of its own. The count says
  // 1 removed, while the note and the summary name Archive, because that is what ends up in the
  // trash.
  fake_.On("DELETE", "/v1/blocks/t", 200, "{}");
  auto nested = Edit({{"EDIT_SED", "/keep: toggle/d"}}, {"--yes"});
  EXPECT_EQ(nested.status, 0) << nested.err;
  EXPECT_NE(nested.err.find("Note: child page \"Archive\" (id c2), inside toggle \"Old plans\" (id "
                            "t), moves to the trash with everything in it\n"),
            std::string::npos)
      << nested.err;
  EXPECT_EQ(nested.out,
            "✓ Page updated (0 changed, 0 added, 1 removed; child page \"Archive\" "
            "moved to the trash)\n");
}

TEST_F(EditTest, WhitespaceAtLineEndsAndBlankLinesAreNoChange) {
  Blocks({Block("p1", "paragraph", "Old text"), Block("b1", "bulleted_list_item", "item")});
  // The script adds blanks to the end of every line, header and title included, and puts blank
  // lines before and a tab after the paragraph. None of this may count as an edit, so no Recheck
  // is queued.
  auto r = Sed("s/$/   /; s/^Old text/\\n\\nOld text\\t/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "No changes made.\n");
  EXPECT_EQ(Writes(), std::vector<std::string>{});
  EXPECT_FALSE(Exists(EditPath()));
}

TEST_F(EditTest, OneWordFixedIsOnePatchOfThatBlock) {
  Blocks({Block("p1", "paragraph", "Intro"), Block("p2", "paragraph", "Teh plan is ready"),
          Block("h1", "heading_2", "Next")});
  Recheck();
  Current(Block("p2", "paragraph", "Teh plan is ready"));
  fake_.On("PATCH", "/v1/blocks/p2", 200, "{}");
  auto r = Sed("s/Teh plan/The plan/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Page updated (1 changed, 0 added, 0 removed)\n");
  EXPECT_EQ(Writes(), (std::vector<std::string>{kGetPage, "PATCH /v1/blocks/p2"}));
  // The body holds the rich text alone, without the block's unchanged colour and without the
  // `plain_text` and `href` of the fetched run. The read of p2 before the PATCH is not counted, so
  // the write is number 3.
  EXPECT_EQ(Body(3), json::parse(R"({"paragraph":{"rich_text":[{"type":"text",
      "text":{"content":"The plan is ready","link":null},"annotations":{"bold":false,
      "italic":false,"strikethrough":false,"underline":false,"code":false,"color":"default"}}]}})"));
  EXPECT_FALSE(Exists(EditPath()));
}

TEST_F(EditTest, FixingAWordKeepsTheMentionAndTheRedTextBesideIt) {
  // The mention is given as the service sends it, with name, avatar and person, to show below that
  // just the user's ID goes back.
  json::object mention = Raw(R"({"type":"mention","mention":{"type":"user","user":{"object":"user",
      "id":"u-ada","name":"Ada Lovelace","avatar_url":null,"type":"person","person":{}}},
      "annotations":{"bold":false,"italic":false,"strikethrough":false,"underline":false,
      "code":false,"color":"default"},"plain_text":"@Ada Lovelace","href":null})");
  Blocks({Block("p1", "paragraph", "",
                {Item("Ask "), mention, Item(" about the "), Item("red words", "red"),
                 Item(" and teh fix")})});
  Recheck();
  Current(Block("p1", "paragraph", "",
                {Item("Ask "), mention, Item(" about the "), Item("red words", "red"),
                 Item(" and teh fix")}));
  fake_.On("PATCH", "/v1/blocks/p1", 200, "{}");
  auto r = Sed("s/teh fix/the fix/");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Writes(), (std::vector<std::string>{kGetPage, "PATCH /v1/blocks/p1"}));
  const json::value body = Body(3);
  const json::array& sent = body.at("paragraph").at("rich_text").as_array();
  // An update replaces the whole rich text, so all five runs must be sent even though just the
  // last one changed. Leaving out the mention or the red run would erase it from the page.
  ASSERT_EQ(sent.size(), 5u) << json::serialize(sent);
  EXPECT_EQ(sent[0].at("text").at("content"), "Ask ");
  EXPECT_EQ(sent[1], json::parse(R"({"type":"mention","mention":{"user":{"id":"u-ada"}},
      "annotations":{"bold":false,"italic":false,"strikethrough":false,"underline":false,
      "code":false,"color":"default"}})"));
  EXPECT_EQ(sent[3].at("text").at("content"), "red words");
  EXPECT_EQ(sent[3].at("annotations").at("color"), "red");
  EXPECT_EQ(sent[4].at("text").at("content"), " and the fix");
  // The paragraph's own colour was not edited, so it is not part of the update.
  EXPECT_FALSE(body.at("paragraph").as_object().contains("color"));
}

// Mentions, colours and underline are text in the file: the paragraph is editable, a colour
// changed in its <span> is written, and the mention is sent back by its ID.
TEST_F(EditTest, MentionsAndColoursAreTextThatCanBeEdited) {
  json::object mention = Raw(R"({"type":"mention","mention":{"type":"user","user":{"object":"user",
      "id":"u-ada","name":"Ada Lovelace"}},"annotations":{"bold":false,"italic":false,
      "strikethrough":false,"underline":false,"code":false,"color":"default"},
      "plain_text":"@Ada Lovelace","href":null})");
  json::object heading = Block("h1", "heading_2", "Plan");
  heading["heading_2"].as_object()["color"] = "blue";
  const json::object paragraph =
      Block("p1", "paragraph", "",
            {Item("Ask "), mention, Item(" about the "), Item("red words", "red")});
  Blocks({paragraph, heading});
  Recheck();
  Current(paragraph);
  fake_.On("PATCH", "/v1/blocks/p1", 200, "{}");
  // One substitution changes both the attribute and the first word: `color="red">red words`
  // becomes `color="green">green words`, so the colour and the text must both arrive in the same
  // run.
  auto r = Sed("s/color=\"red\">red/color=\"green\">green/");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string seen = ReadFile(dir_.File("seen.md"));
  EXPECT_NE(seen.find("Ask <mention-user url=\"user://u-ada\">@Ada Lovelace</mention-user> about "
                      "the <span color=\"red\">red words</span>\n"),
            std::string::npos)
      << seen;
  // The heading's colour is shown in braces after its text. It reads back as it was, so the
  // heading is not among the writes.
  EXPECT_NE(seen.find("## Plan {color=\"blue\"}\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("<!-- keep: "), std::string::npos) << seen;
  ASSERT_EQ(Writes(), (std::vector<std::string>{kGetPage, "PATCH /v1/blocks/p1"}));
  const json::value body = Body(3);
  const json::array& sent = body.at("paragraph").at("rich_text").as_array();
  ASSERT_EQ(sent.size(), 4u) << json::serialize(sent);
  EXPECT_EQ(sent[1].at("mention").at("user"), (json::object{{"id", "u-ada"}}));
  EXPECT_EQ(sent[3].at("text").at("content"), "green words");
  EXPECT_EQ(sent[3].at("annotations").at("color"), "green");
}

TEST_F(EditTest, InsertDeleteAndMoveWriteOnlyTheDifference) {
  // The bodies show where a new block comes from. One typed into the file sends just its text,
  // {"text":{"content":"New one"}}, while a moved one is copied from the fetched block and so
  // carries type, annotations and colour. In both replacing cases the insert comes before the
  // delete, so a failure between the two leaves the original on the page.
  struct Case {
    const char* name;
    const char* sed;
    std::vector<std::string> writes;
    const char* first_body;  // of the first write after the recheck; empty: none
    const char* summary;
  } cases[] = {
      {"inserted between two",
       "s/^Beta$/New one\\n\\nBeta/",
       {kGetPage, "PATCH " + kChildren},
       R"({"children":[{"object":"block","type":"paragraph","paragraph":{"rich_text":[
          {"text":{"content":"New one"}}]}}],"after":"a"})",
       "0 changed, 1 added, 0 removed"},
      {"deleted",
       "/^Beta$/d",
       {kGetPage, "DELETE /v1/blocks/b"},
       "",
       "0 changed, 0 added, 1 removed"},
      // A block cannot change its type: the new one is written in its place, then it goes.
      {"made a heading",
       "s/^Beta$/## Beta/",
       {kGetPage, "PATCH " + kChildren, "DELETE /v1/blocks/b"},
       R"({"children":[{"object":"block","type":"heading_2","heading_2":{"rich_text":[
          {"text":{"content":"Beta"}}]}}],"after":"a"})",
       "0 changed, 1 added, 1 removed"},
      // Moved to the end: re-created after the last block from what the page holds (its
      // colour comes along), then the original goes.
      {"moved",
       "/^Alpha /d; $a Alpha {color=\"blue\"}",
       {kGetPage, "PATCH " + kChildren, "DELETE /v1/blocks/a"},
       R"({"children":[{"object":"block","type":"paragraph","paragraph":{"rich_text":[
          {"type":"text","text":{"content":"Alpha","link":null},"annotations":{"bold":false,
          "italic":false,"strikethrough":false,"underline":false,"code":false,"color":"default"}}],
          "color":"blue"}}],"after":"g"})",
       "0 changed, 1 added, 1 removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.Clear();
    json::object alpha = Block("a", "paragraph", "Alpha");
    alpha["paragraph"].as_object()["color"] = "blue";
    const json::array blocks{alpha, Block("b", "paragraph", "Beta"), ChildPage("c1", "Roadmap"),
                             Block("g", "paragraph", "Gamma")};
    Blocks(blocks);
    Recheck();
    // The expected writes also decide which replies are queued, in the same order. An insert must
    // be answered with a list holding the new block.
    for (const std::string& write : c.writes) {
      if (write == "PATCH " + kChildren) {
        fake_.On("PATCH", kChildren, 200, ListReply({Block("n1", "paragraph", "x")}));
      } else if (write.rfind("DELETE ", 0) == 0) {
        // Finds the block a DELETE names, so that the read before it can return that block in
        // full.
        for (const json::value& b : blocks) {
          if ("DELETE /v1/blocks/" + std::string(b.at("id").as_string()) == write) {
            Current(b.as_object());
          }
        }
        // "DELETE " is 7 characters long, so the rest of the string is the path.
        fake_.On("DELETE", write.substr(7), 200, "{}");
      }
    }
    auto r = Sed(c.sed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("✓ Page updated (") + c.summary + ")\n");
    EXPECT_EQ(Writes(), c.writes);
    if (*c.first_body != '\0') {
      // The page has no nested blocks to read, so the second look is request 2 and the first write
      // request 3.
      EXPECT_EQ(Body(3), json::parse(c.first_body));
    }
  }
}

TEST_F(EditTest, NestedBlocksAreShownAndAFixInsideOneIsOnePatchOfIt) {
  json::object toggle = Block("t1", "toggle", "Details");
  // This flag makes the command ask for the block's children; without it the two lists queued
  // below would not be read.
  toggle["has_children"] = true;
  json::object item = Block("l1", "bulleted_list_item", "Outer");
  item["has_children"] = true;
  Blocks({toggle, item});
  fake_.On("GET", "/v1/blocks/t1/children", 200,
           ListReply({Block("c1", "paragraph", "Inside txet"), Block("c2", "to_do", "Check")}));
  fake_.On("GET", "/v1/blocks/l1/children", 200,
           ListReply({Block("c3", "bulleted_list_item", "Inner")}));
  Recheck();
  Current(Block("c1", "paragraph", "Inside txet"));
  fake_.On("PATCH", "/v1/blocks/c1", 200, "{}");
  auto r = Sed("s/Inside txet/Inside text/");
  EXPECT_EQ(r.status, 0) << r.err;
  // The search for the title skips the header. A toggle's children stand between its summary and
  // `</details>`, and those of a list item are indented by two spaces.
  const std::string seen = ReadFile(dir_.File("seen.md"));
  EXPECT_EQ(seen.substr(seen.find("# Pricing")),
            "# Pricing research\n\n<details>\n<summary>Details</summary>\n\nInside txet\n\n"
            "- [ ] Check\n\n</details>\n\n- Outer\n  - Inner\n\n");
  // The children are read before the editor opens, in page order, so both lists come before the
  // second look at the page.
  std::vector<std::string> writes = Writes();
  EXPECT_EQ(writes,
            (std::vector<std::string>{"GET /v1/blocks/t1/children", "GET /v1/blocks/l1/children",
                                      kGetPage, "PATCH /v1/blocks/c1"}));
  EXPECT_EQ(r.out, "✓ Page updated (1 changed, 0 added, 0 removed)\n");
}

// Rows show only inside their table: a fixed cell is one PATCH of its row, cells and all.
TEST_F(EditTest, AFixInATableCellIsOnePatchOfItsRow) {
  // `cells` is a list of cells, each itself a list of rich-text runs, here one run per cell.
  auto row = [](const std::string& id, const std::string& a, const std::string& b) {
    json::object r;
    r["object"] = "block";
    r["id"] = id;
    r["type"] = "table_row";
    r["has_children"] = false;
    r["table_row"] = {{"cells", json::array{json::array{Item(a)}, json::array{Item(b)}}}};
    return r;
  };
  Blocks({Raw(R"({"object":"block","id":"tb","type":"table","has_children":true,
      "table":{"table_width":2,"has_column_header":true,"has_row_header":false}})")});
  fake_.On("GET", "/v1/blocks/tb/children", 200,
           ListReply({row("r1", "Command", "Use"), row("r2", "view", "shows a paeg")}));
  Recheck();
  Current(row("r2", "view", "shows a paeg"));
  fake_.On("PATCH", "/v1/blocks/r2", 200, "{}");
  auto r = Sed("s/a paeg/a page/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Writes(), (std::vector<std::string>{"GET /v1/blocks/tb/children", kGetPage,
                                                "PATCH /v1/blocks/r2"}));
  // The read of the table's rows comes before the second look, so the write is request 4: page,
  // blocks, rows, page, PATCH.
  const json::value body = Body(4);
  // The untouched first cell is sent as well, because the row's cells are written as a whole.
  EXPECT_EQ(body.at("table_row").at("cells").at(0).at(0).at("text").at("content"), "view");
  EXPECT_EQ(body.at("table_row").at("cells").at(1).at(0).at("text").at("content"), "shows a page");
}

// Nothing can be inserted above the first block: it takes the new first line's text (keeping
// its ID) and its own text goes to a new block after it; the summary counts both writes.
TEST_F(EditTest, NewFirstLineIsWrittenIntoTheFirstBlockAndItsTextMovesBelow) {
  Blocks({Block("a", "paragraph", "Alpha"), Block("b", "paragraph", "Beta")});
  Recheck();
  Current(Block("a", "paragraph", "Alpha"));
  fake_.On("PATCH", "/v1/blocks/a", 200, "{}");
  fake_.On("PATCH", kChildren, 200, ListReply({Block("n1", "paragraph", "Alpha")}));
  auto r = Sed("s/^Alpha$/Top\\n\\nAlpha/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Page updated (1 changed, 1 added, 0 removed)\n");
  EXPECT_NE(r.err.find("Note: paragraph \"Alpha\" (id a) takes the new first line's text"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Writes(),
            (std::vector<std::string>{kGetPage, "PATCH /v1/blocks/a", "PATCH " + kChildren}));
  // The update comes first and the insert follows with "after":"a". Between the two requests
  // Alpha's text is on the page in neither place, and the file still has it.
  EXPECT_EQ(Body(3).at("paragraph").at("rich_text").at(0).at("text").at("content"), "Top");
  const json::value body = Body(4);
  EXPECT_EQ(body.at("after"), "a");
  ASSERT_EQ(body.at("children").as_array().size(), 1u);
  EXPECT_EQ(
      body.at("children").at(0).at("paragraph").at("rich_text").at(0).at("text").at("content"),
      "Alpha");
}

TEST_F(EditTest, PageEditedMeanwhileWritesNothingAndKeepsTheFile) {
  Blocks({Block("p1", "paragraph", "Old text")});
  // Fourteen minutes later than the version in the file's header, so the run stops after this
  // read.
  Recheck("2024-03-04T17:45:00.000Z");
  auto r = Sed("s/Old/New/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Writes(), std::vector<std::string>{kGetPage});
  // Read now, because the retry below runs no editor and works on this very file.
  const std::string kept = EditPath();
  EXPECT_EQ(r.err, "Your edited file is kept: " + kept +
                       "\nTo write it over the newer version: quillet page edit " + kPage +
                       " --file " + kept +
                       " --force\n"
                       "Error: the page was edited since the file was made "
                       "(2024-03-04T17:31:00.000Z, now 2024-03-04T17:45:00.000Z); nothing was "
                       "written\n");
  ASSERT_TRUE(Exists(kept));
  EXPECT_NE(ReadFile(kept).find("New text"), std::string::npos);

  // The retry the message gives writes the kept file, and leaves it where it is.
  fake_.Clear();
  // The page now carries the newer time while the kept file still names the old one. With --force
  // that difference does not stop the run, and no second look at the page is made, so no Recheck
  // is queued and the PATCH is the only entry in Writes().
  Blocks({Block("p1", "paragraph", "Old text")}, PageAt("2024-03-04T17:45:00.000Z"));
  Current(Block("p1", "paragraph", "Old text"));
  fake_.On("PATCH", "/v1/blocks/p1", 200, "{}");
  auto retry = RunCli(fake_, {"page", "edit", kPage, "--file", kept, "--force"});
  EXPECT_EQ(retry.status, 0) << retry.err;
  EXPECT_EQ(retry.out, "✓ Page updated (1 changed, 0 added, 0 removed)\n");
  EXPECT_EQ(Writes(), std::vector<std::string>{"PATCH /v1/blocks/p1"});
  // A file named with --file belongs to the caller and stays after a successful run, unlike the
  // temporary file made for an editor.
  EXPECT_TRUE(Exists(kept));
  ::unlink(kept.c_str());
}

TEST_F(EditTest, FileReducedToTheTitleDeletesEveryBlockAndAnEmptyPageStaysEmpty) {
  json::array five;
  for (int i = 1; i <= 5; ++i) five.push_back(Block("b" + std::to_string(i), "to_do", "task"));
  Blocks(five);
  Recheck();
  // Each block is read and then deleted on its own, so five removals need five pairs of replies.
  for (int i = 1; i <= 5; ++i) {
    Current(Block("b" + std::to_string(i), "to_do", "task"));
    fake_.On("DELETE", "/v1/blocks/b" + std::to_string(i), 200, "{}");
  }
  // This replaces the whole file, header included. The title line that is left means "no blocks",
  // which is different from an empty file.
  dir_.Write("new.md", "# Pricing research\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Page updated (0 changed, 0 added, 5 removed)\n");
  // The second look at the page and five deletes.
  EXPECT_EQ(Writes().size(), 6u);

  fake_.Clear();
  Blocks({});
  // The script would otherwise copy new.md over the file again and then append to it.
  std::remove(dir_.File("new.md").c_str());
  dir_.Write("append.md", "\n   \n");
  auto empty = Edit();
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "No changes made.\n");
  // The two opening reads only: whitespace added to a page without blocks is no change.
  EXPECT_EQ(fake_.Requests().size(), 2u);
}

TEST_F(EditTest, EmptyFileAbortsWithNothingSent) {
  Blocks({Block("p1", "paragraph", "Old text")});
  // Blanks, tabs and line ends alone count as empty. That stops the run with an error instead of
  // deleting every block, and the file is removed since it holds nothing worth keeping.
  dir_.Write("new.md", " \n\n\t\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: the edited file is empty: nothing was changed\n");
  EXPECT_EQ(Writes(), std::vector<std::string>{});
  EXPECT_FALSE(Exists(EditPath()));
}

// Three writes (an update, an insert, a delete); each fails in turn.
TEST_F(EditTest, AFailedWriteStopsKeepsTheFileAndCountsWhatWasDone) {
  const std::string conflict =
      json::serialize(testing::FixtureJson("errors.json").at("conflict_error"));
  struct Case {
    // Index of the write that fails: 0 the update of p1, 1 the insert after p2, 2 the delete of
    // p3. It is also the number of writes already done.
    int failing;
    const char* applied;
    const char* failed;
  } cases[] = {
      {0,
       "Applied 0 of 3 changes (0 changed, 0 added, 0 removed); failed: update of paragraph "
       "\"One\" (id p1)",
       "Error: update of paragraph \"One\" (id p1): conflict_error: "},
      {1,
       "Applied 1 of 3 changes (1 changed, 0 added, 0 removed); failed: insert of paragraph "
       "\"Added\" after block p2",
       "Error: insert of paragraph \"Added\" after block p2: conflict_error: "},
      {2,
       "Applied 2 of 3 changes (1 changed, 1 added, 0 removed); failed: delete of paragraph "
       "\"Three\" (id p3)",
       "Error: delete of paragraph \"Three\" (id p3): conflict_error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    fake_.Clear();
    Blocks({Block("p1", "paragraph", "One"), Block("p2", "paragraph", "Two"),
            Block("p3", "paragraph", "Three")});
    Recheck();
    // Replies are queued only up to the failing write, since the run must not go on to the ones
    // after it.
    const bool ok[] = {c.failing != 0, c.failing != 1, c.failing != 2};
    Current(Block("p1", "paragraph", "One"));
    fake_.On("PATCH", "/v1/blocks/p1", ok[0] ? 200 : 409, ok[0] ? "{}" : conflict);
    if (c.failing >= 1) {
      fake_.On("PATCH", kChildren, ok[1] ? 200 : 409,
               ok[1] ? ListReply({Block("n1", "paragraph", "Added")}) : conflict);
    }
    if (c.failing >= 2) {
      Current(Block("p3", "paragraph", "Three"));
      fake_.On("DELETE", "/v1/blocks/p3", 409, conflict);
    }
    // After a partial write the kept file takes the page's version as it is now.
    if (c.failing >= 1) Recheck("2024-03-04T17:40:00.000Z");
    auto r = Sed("s/^One$/One fixed/; s/^Two$/Two\\n\\nAdded/; /^Three$/d");
    EXPECT_EQ(r.status, 1);
    // The writes up to the failing one, then (after a partial write) the page's version.
    EXPECT_EQ(Writes().size(), static_cast<std::size_t>(2 + c.failing + (c.failing >= 1)));
    const std::string kept = EditPath();
    // The count of what was applied is the first line of the error output, before the path of the
    // kept file and the error itself.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.applied);
    EXPECT_NE(r.err.find("Your edited file is kept: " + kept + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.failed), std::string::npos) << r.err;
    EXPECT_NE(ReadFile(kept).find("One fixed"), std::string::npos);
    ::unlink(kept.c_str());
  }
}

TEST_F(EditTest, CtrlCDuringTheWritesFinishesTheRequestAndStops) {
  Blocks({Block("p1", "paragraph", "One"), Block("p2", "paragraph", "Two")});
  Recheck();
  Current(Block("p1", "paragraph", "One"));
  // Answers the third read of the page, made after the interrupted run because one change had
  // already been written.
  Recheck("2024-03-04T17:40:00.000Z");
  // The signal goes to the test's own process while the request is being answered, so the run's
  // handler must be in place or the whole test program would end. The reply is still a 200: the
  // change counts as applied, and the stop comes before the next one.
  fake_.OnCall("PATCH", "/v1/blocks/p1", [](const testing::RecordedRequest&) {
    ::kill(::getpid(), SIGINT);
    return testing::Reply{200, "{}", {}, 0};
  });
  auto r = Sed("s/^One$/One fixed/; s/^Two$/Two fixed/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Writes(), (std::vector<std::string>{kGetPage, "PATCH /v1/blocks/p1", kGetPage}));
  const std::string kept = EditPath();
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Interrupted: applied 1 of 2 changes (1 changed, 0 added, 0 removed); next, not sent: "
            "update of paragraph \"Two\" (id p2)");
  EXPECT_NE(r.err.find("Error: interrupted\n"), std::string::npos);
  EXPECT_TRUE(Exists(kept));
  ::unlink(kept.c_str());
}

// A clock on which the first wait is where Ctrl-C is pressed.
class CtrlCInTheWait final : public Clock {
 public:
  // Both times come from the inner clock; only Sleep behaves differently.
  std::chrono::steady_clock::time_point Now() const override { return inner_.Now(); }
  std::chrono::system_clock::time_point WallNow() const override { return inner_.WallNow(); }
  void Sleep(std::chrono::steady_clock::duration d) const override {
    // The signal is sent once, at the first wait. The loop then gives the handler up to 1000
    // pauses of a millisecond, about a second, to note it.
    if (!pressed_) {
      pressed_ = true;
      ::kill(::getpid(), SIGINT);
      // The signal may reach another thread; its handler notes it there.
      for (int i = 0; i < 1000 && !Interrupted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A wait cut short never reaches the inner clock, so Sleeps() lists only the waits that were
    // carried through.
    if (!Interrupted()) inner_.Sleep(d);
  }
  std::vector<std::chrono::steady_clock::duration> Sleeps() const { return inner_.Sleeps(); }

 private:
  testing::FakeClock inner_;
  // Mutable because Clock declares Sleep const.
  mutable bool pressed_ = false;
};

TEST_F(EditTest, CtrlCDuringARateLimitWaitEndsItAndSendsNothingMore) {
  const json::object one = Block("p1", "paragraph", "One");
  Blocks({one, Block("p2", "paragraph", "Two")});
  Recheck();
  Current(one);
  // The service asks for a wait of 20 seconds before the request is sent again; that wait is where
  // the clock presses Ctrl-C.
  fake_.On("PATCH", "/v1/blocks/p1",
           testing::Reply{
               429,
               R"({"object":"error","status":429,"code":"rate_limited","message":"Slow down"})",
               {{"Retry-After", "20"}},
               0});
  CtrlCInTheWait clock;
  testing::CliOptions options =
      content::samples::WithEnv({{"EDIT_SED", "s/^One$/One fixed/; s/^Two$/Two fixed/"}});
  // Edit() has no way to pass a clock, so the command is run directly. The options hold just a
  // pointer, and the clock has to outlive the run.
  options.clock = &clock;
  auto r = RunCli(fake_, {"page", "edit", kPage, "--editor", editor_}, options);
  EXPECT_EQ(r.status, 1);
  // The refused PATCH is not sent again after the wait, and the next change not at all.
  EXPECT_EQ(Writes(), (std::vector<std::string>{kGetPage, "PATCH /v1/blocks/p1"}));
  EXPECT_TRUE(clock.Sleeps().empty());  // the 20 s were not waited out
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Interrupted: applied 0 of 2 changes (0 changed, 0 added, 0 removed); next, not sent: "
            "update of paragraph \"One\" (id p1)");
  EXPECT_NE(r.err.find("Error: interrupted\n"), std::string::npos) << r.err;
  const std::string kept = EditPath();
  EXPECT_TRUE(Exists(kept));
  ::unlink(kept.c_str());
}

TEST_F(EditTest, KeepLinesThatDoNotTieBackAreRefusedBeforeAnyWrite) {
  // The numbers count lines of the made file: 12 of header and help, the title on 13, "Old" on 15,
  // the keep line on 17. Sed's `p` prints that line twice, so the second copy is on 18. The last
  // case reads back without fault and fails only when the changes are worked out, so its message
  // names no line.
  struct Case {
    const char* sed;
    const char* error;
  } cases[] = {
      {"s/id c1/id 0bad/",
       "Error: read edited file: line 17: the keep line names no block this "
       "file stood for (id 0bad); put the line back as it was, or delete it\n"},
      {"/keep: child_page/p",
       "Error: read edited file: line 18: a second keep line for block c1; "
       "a block stands in one place only\n"},
      {"s/ · id c1 -->/ -->/",
       "Error: read edited file: line 17: a keep line must end with \" · id "
       "ID -->\"; put the line back as it was, or delete it\n"},
      {"/keep: child_page/d; $a <!-- keep: child_page \"Roadmap\" · id c1 -->",
       "Error: the keep line of child_page \"Roadmap\" (id c1) was moved, but the block cannot be "
       "re-created in its new place (a page moves only as a page, not inside another block); put "
       "the line back where it was\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sed);
    Blocks({Block("p1", "paragraph", "Old"), ChildPage("c1", "Roadmap"),
            Block("p2", "paragraph", "Last")});
    auto r = Sed(c.sed);
    EXPECT_EQ(r.status, 1);
    const std::string kept = EditPath();
    // The message about the kept file comes first; the comparison starts at the error itself.
    EXPECT_EQ(r.err.substr(r.err.find("Error: ")), c.error);
    EXPECT_TRUE(Exists(kept));
    ::unlink(kept.c_str());
  }
  // The requests of all four cases are checked together, as the fake is not cleared between them.
  for (const auto& q : fake_.Requests()) EXPECT_EQ(q.method, "GET");
}

TEST_F(EditTest, WhatTheServiceWouldRefuseStopsTheEditBeforeAnyWrite) {
  Blocks({Block("p1", "paragraph", "One"), Block("p2", "paragraph", "Two")});
  // The link's address is 2112 characters long. The fix to p1 would be accepted on its own, but
  // one block that would be refused holds back the whole edit, before even the second look at the
  // page.
  dir_.Write("append.md", "[long](https://e.x/" + std::string(2100, 'a') + ")\n");
  auto r = Sed("s/^One$/One fixed/");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error: nothing was written: "), std::string::npos) << r.err;
  EXPECT_EQ(Writes(), std::vector<std::string>{});
  const std::string kept = EditPath();
  EXPECT_TRUE(Exists(kept));
  ::unlink(kept.c_str());
}

// A failing editor leaves no file behind; a missing one is found before the page is read.
TEST_F(EditTest, EditorFailuresRemoveTheFile) {
  Blocks({Block("p1", "paragraph", "x")});
  auto failed = Edit({{"EDIT_EXIT", "3"}});
  EXPECT_EQ(failed.err, "Error: editor failed: exit status 3\n");
  EXPECT_FALSE(Exists(EditPath()));

  auto missing = RunCli(fake_, {"page", "edit", kPage, "--editor", "missing-editor"},
                        content::samples::WithEnv({{"PATH", dir_.File("bin") + ":/usr/bin:/bin"}}));
  EXPECT_EQ(missing.err,
            "Error: editor failed: exec: \"missing-editor\": executable file not found in $PATH\n");
  // Both requests belong to the first run; the missing editor added none.
  EXPECT_EQ(fake_.Requests().size(), 2u);
}

// A setting may carry arguments, as git allows ("code --wait"): it runs through the shell
// with the file as the last argument, a path with blanks staying one argument.
TEST_F(EditTest, EditorSettingWithArguments) {
  const std::string spaced = dir_.Write("my tools/ed", ReadFile(editor_), 0755);
  struct Case {
    std::string flag;
    std::map<std::string, std::string> env;
    // The count includes the file: `-n --line '1 2'` gives 4, because the quoted "1 2" stays one
    // argument and the file comes last.
    std::string args;  // the count, then one line per argument before the file
  } cases[] = {
      {"--editor=fake-edit --wait", {}, "2\n--wait\n"},
      {"", {{"EDITOR", "fake-edit -n --line '1 2'"}}, "4\n-n\n--line\n1 2\n"},
      {"", {{"VISUAL", "'" + spaced + "' -f"}}, "2\n-f\n"},
      {"--editor=" + editor_, {}, "1\n"},
  };
  for (Case& c : cases) {
    // The bare name fake-edit is found through this PATH, which is the run's own; the script also
    // needs the system directories for its tools.
    c.env["PATH"] = dir_.File("bin") + ":/usr/bin:/bin";
    Blocks({Block("p1", "paragraph", "x")});
    std::vector<std::string> args{"page", "edit", kPage};
    if (!c.flag.empty()) args.push_back(c.flag);
    auto r = RunCli(fake_, args, content::samples::WithEnv(c.env));
    EXPECT_EQ(r.status, 0) << c.flag << r.err;
    const std::string file = ReadFile(dir_.File("path"));
    EXPECT_EQ(ReadFile(dir_.File("args")), c.args + file + "\n") << c.flag;
    EXPECT_NE(file.find("/quillet-edit-"), std::string::npos) << file;
  }
}

// Neither an empty PATH entry (the working directory, to a shell) nor a relative one finds
// an editor, with or without arguments: a file of that name in the working directory must
// not run.
TEST_F(EditTest, EditorLookupSkipsEmptyAndRelativePathEntries) {
  // The process ID keeps the name apart from installed programs and from another run of the tests
  // in the same directory.
  const std::string name = "quillet-test-editor-" + std::to_string(::getpid());
  const std::string in_cwd = std::filesystem::current_path() / name;
  {
    // The inner scope closes the file before it is run, as a program still open for writing cannot
    // be executed. The copy has the test directory's path written into it, so it would leave its
    // record there, too.
    std::ofstream f(in_cwd);
    f << ReadFile(editor_);
  }
  std::filesystem::permissions(in_cwd, std::filesystem::perms::owner_all);
  const std::string relative_bin =
      std::filesystem::relative(dir_.File("bin"), std::filesystem::current_path());
  for (const std::string& editor :
       {name, name + " --wait", std::string("fake-edit"), std::string("fake-edit --wait")}) {
    for (const std::string& path : {std::string(":/usr/bin:/bin"), std::string("/usr/bin::/bin"),
                                    relative_bin + ":/usr/bin:/bin"}) {
      // The record of an editor that ran is the only sign the test has, so it must be gone before
      // each combination.
      std::remove(dir_.File("path").c_str());
      // A plain name is looked up before the page is read; the shell looks later.
      const bool through_shell = editor.find(' ') != std::string::npos;
      // Only a setting with arguments gets as far as reading the page, so replies are queued for
      // that case alone. The Clear at the end of the loop keeps anything unused from answering the
      // next run.
      if (through_shell) Blocks({Block("p1", "paragraph", "x")});
      auto r = RunCli(fake_, {"page", "edit", kPage, "--editor", editor},
                      content::samples::WithEnv({{"PATH", path}}));
      EXPECT_EQ(r.status, 1) << editor << " with PATH " << path;
      EXPECT_FALSE(Exists(dir_.File("path"))) << editor << " with PATH " << path;
      fake_.Clear();
    }
  }
  std::filesystem::remove(in_cwd);
}

TEST_F(EditTest, CtrlCInTheEditorLeavesTheRunToCleanUp) {
  Blocks({Block("p1", "paragraph", "x")});
  // The script sends SIGINT to the process that started it and then exits with 130, the shell's
  // usual status for a program ended by that signal. The run has to outlive the signal, or nobody
  // would remove the file.
  auto r = Edit({{"EDIT_INTERRUPT", "1"}, {"EDIT_EXIT", "130"}});
  EXPECT_EQ(r.err, "Error: editor failed: exit status 130\n");
  EXPECT_FALSE(Exists(EditPath()));
}

TEST_F(EditTest, EditorChosenFromFlagVisualEditorOnTheRunsPath) {
  const std::string path = dir_.File("bin") + ":/usr/bin:/bin";
  // The flag goes before VISUAL and VISUAL before EDITOR. An empty VISUAL counts as not set, but
  // one naming a missing program is an error: the run does not fall back to EDITOR.
  struct Case {
    std::vector<std::string> flags;
    std::map<std::string, std::string> env;
    bool ran;
  } cases[] = {
      {{}, {{"VISUAL", "fake-edit"}, {"EDITOR", "missing-editor"}}, true},
      {{}, {{"VISUAL", ""}, {"EDITOR", "fake-edit"}}, true},
      {{}, {{"VISUAL", "missing-editor"}, {"EDITOR", "fake-edit"}}, false},
      {{"--editor", "fake-edit"}, {{"VISUAL", "missing-editor"}}, true},
  };
  for (Case& c : cases) {
    // A missing editor is found before the page is read, so replies queued for that case would be
    // left over for the next one.
    if (c.ran) Blocks({Block("p1", "paragraph", "x")});
    c.env["PATH"] = path;
    std::vector<std::string> args{"page", "edit", kPage};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    std::remove(dir_.File("path").c_str());
    auto r = RunCli(fake_, args, content::samples::WithEnv(c.env));
    EXPECT_EQ(Exists(dir_.File("path")), c.ran) << r.err;
    EXPECT_EQ(r.status, c.ran ? 0 : 1) << r.err;
  }
}

// One block of every type the file shows: each comes back as itself, so saving the file
// unchanged writes nothing, and a line added at the end is one insert after the last block.
TEST_F(EditTest, EveryShownTypeComesBackAsItself) {
  json::object done = Block("td", "to_do", "Done task");
  // Block sets no ticked box, language or icon, so these three are given by hand; each must
  // survive the way to the file and back for the block to count as unchanged.
  done["to_do"].as_object()["checked"] = true;
  json::object code = Block("cg", "code", "x := 1\\ny := 2");
  code["code"].as_object()["language"] = "go";
  json::object callout = Block("co", "callout", "Careful");
  callout["callout"].as_object()["icon"] = {{"type", "emoji"}, {"emoji", "⚠️"}};
  const json::array page{
      Block("a", "paragraph", "Para"),
      Block("b", "heading_1", "One"),
      Block("c", "heading_2", "Two"),
      Block("d", "heading_3", "Three"),
      Block("e", "bulleted_list_item", "Bullet"),
      Block("f", "numbered_list_item", "Num"),
      done,
      Block("g", "toggle", "Toggle"),
      Block("h", "quote", "Quote"),
      callout,
      code,
      Raw(R"({"object":"block","id":"dv","type":"divider","divider":{}})"),
      Raw(R"({"object":"block","id":"bm","type":"bookmark","bookmark":{"url":"https://e.x","caption":[]}})"),
      Raw(R"({"object":"block","id":"im","type":"image","image":{"type":"external","external":{"url":"https://i.x/a.png"},"caption":[]}})"),
      Raw(R"({"object":"block","id":"eq","type":"equation","equation":{"expression":"e=mc^2"}})"),
      Block("ml", "paragraph", "first\\nsecond")};
  Blocks(page);
  auto unchanged = Edit();
  EXPECT_EQ(unchanged.out, "No changes made.\n");
  const std::string seen = ReadFile(dir_.File("seen.md"));
  for (const char* shown :
       {"\n- [x] Done task\n", "\n```go\nx := 1\ny := 2\n```\n", "\n1. Num\n"}) {
    EXPECT_NE(seen.find(shown), std::string::npos) << shown;
  }

  Blocks(page);
  // The fake is not cleared after the first run, so Writes() below opens with this run's own page
  // and block reads, followed by the second look and the insert. For the same reason the body is
  // taken from the last request instead of Body(3).
  Recheck();
  fake_.On("PATCH", kChildren, 200, ListReply({Block("n1", "paragraph", "extra line")}));
  dir_.Write("append.md", "extra line\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Page updated (0 changed, 1 added, 0 removed)\n");
  EXPECT_EQ(Writes(), (std::vector<std::string>{kGetPage, "GET " + kChildren, kGetPage,
                                                "PATCH " + kChildren}));
  // The insert goes after "ml", the paragraph with a line break inside it, which shows that its
  // two lines were read back as one block.
  EXPECT_EQ(fake_.Requests().back().Json(), json::parse(R"({"children":[{"object":"block",
      "type":"paragraph","paragraph":{"rich_text":[{"text":{"content":"extra line"}}]}}],
      "after":"ml"})"));
}
}  // namespace
}  // namespace quillet::commands
