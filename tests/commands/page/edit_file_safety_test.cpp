// `page edit --file` with edited files that once cost blocks: code that looks like a fence,
// keep lines moved into other markup, a title line gone, a byte-order mark; and the rich text
// held by the page as it is written back.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <functional>
#include <string>
#include <vector>

#include "content/block_samples.h"
#include "content/edit_document.h"
#include "content/edit_record.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using content::samples::ListReply;
using content::samples::Raw;
using content::samples::WithId;
using testing::FakeNotion;
using testing::RunCli;
using testing::TempDir;

constexpr const char* kPage = "54420374-595b-4363-9818-b5b58448aeeb";
constexpr const char* kVersion = "2024-03-04T17:31:00.000Z";
const std::string kPagePath = std::string("/v1/pages/") + kPage;
const std::string kChildren = std::string("/v1/blocks/") + kPage + "/children";

json::object ChildPage(const std::string& id) {
  return Raw(R"({"object":"block","id":")" + id +
             R"(","type":"child_page","has_children":true,"child_page":{"title":"Roadmap"}})");
}

json::object Code(const std::string& id, const char* text) {
  json::object block = content::samples::Text("code", {text}, R"("language":"plain text")");
  block["id"] = id;
  return block;
}

std::string PageAt(const std::string& when) {
  json::value page = testing::FixtureJson("page_in_page.json");
  page.as_object()["last_edited_time"] = when;
  return json::serialize(page);
}

class EditFileSafety : public ::testing::Test {
 protected:
  // The file `page edit` makes of these blocks.
  std::string Made(const json::array& blocks) const {
    return content::BuildEditDocument(kPage, kVersion, "Pricing research", blocks).text;
  }
  // The page's two reads, then (when the file is read without fault) its look just before
  // writing; edited at `when`.
  void Page(const json::array& blocks, const std::string& when = kVersion, bool recheck = true) {
    fake_.On("GET", kPagePath, 200, PageAt(when));
    fake_.On("GET", kChildren, 200, ListReply(blocks));
    if (recheck) fake_.On("GET", kPagePath, 200, PageAt(when));
  }
  testing::CliResult Edit(const std::string& text) {
    const std::string file = dir_.Write("edited.md", text);
    return RunCli(fake_, {"page", "edit", kPage, "--file", file});
  }
  // The block `id` of `blocks` as the page holds it now: the read before writing it.
  void Current(const json::array& blocks, const std::string& id) {
    for (const auto& b : blocks)
      if (b.as_object().at("id") == id.c_str())
        fake_.On("GET", "/v1/blocks/" + id, 200, json::serialize(b));
  }
  // Every request after the first two reads, as "METHOD path", without reads of one block.
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    const auto all = fake_.Requests();
    for (std::size_t i = 2; i < all.size(); ++i) {
      const bool block_read = all[i].method == "GET" && all[i].path.rfind("/v1/blocks/", 0) == 0 &&
                              all[i].path.find('/', 11) == std::string::npos;
      if (!block_read) out.push_back(all[i].method + " " + all[i].path);
    }
    return out;
  }

  TempDir dir_;
  FakeNotion fake_;
};

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A code block showing how to write a fence once flipped the reader's fence state: the
// child page's keep line below was read as code and the page deleted.
TEST_F(EditFileSafety, AFixBelowCodeThatShowsAFenceLeavesTheChildPage) {
  for (const char* code : {"~~~\\nstep", "```\\nstep\\n```"}) {
    SCOPED_TRACE(code);
    fake_.Clear();
    const json::array blocks{Code("k", code), ChildPage("c1"),
                             WithId("p2", "paragraph", "Teh end")};
    Page(blocks);
    Current(blocks, "p2");
    fake_.On("PATCH", "/v1/blocks/p2", 200, "{}");
    auto r = Edit(Replaced(Made(blocks), "Teh end", "The end"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ Page updated (1 changed, 0 added, 0 removed)\n");
    EXPECT_EQ(Writes(), (std::vector<std::string>{"GET " + kPagePath, "PATCH /v1/blocks/p2"}));
  }
}

TEST_F(EditFileSafety, AKeepLineInAQuoteOrJoinedToAParagraphWritesNothing) {
  const json::array blocks{WithId("p1", "paragraph", "Intro"), ChildPage("c1"),
                           WithId("p2", "paragraph", "Teh end")};
  const std::string keep = "<!-- keep: child_page \"Roadmap\" · id c1 -->";
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {keep, "> " + keep}, {"Intro\n\n" + keep, "Intro " + keep}}) {
    SCOPED_TRACE(to);
    fake_.Clear();
    Page(blocks, kVersion, false);
    auto r = Edit(Replaced(Replaced(Made(blocks), from, to), "Teh end", "The end"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: read edited file: line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a keep line must stand alone on its line"), std::string::npos) << r.err;
    for (const auto& q : fake_.Requests()) EXPECT_EQ(q.method, "GET");
  }
}

// The first heading of the page is not the title because the title line went.
TEST_F(EditFileSafety, DeletingTheTitleLineKeepsTheFirstHeading) {
  const json::array blocks{WithId("h", "heading_1", "Overview"),
                           WithId("p2", "paragraph", "Teh end")};
  for (const char* title : {"# Pricing research\n", "# Pricing research\n\n"}) {
    SCOPED_TRACE(title);
    fake_.Clear();
    Page(blocks);
    Current(blocks, "p2");
    fake_.On("PATCH", "/v1/blocks/p2", 200, "{}");
    auto r = Edit(Replaced(Replaced(Made(blocks), title, ""), "Teh end", "The end"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Writes(), (std::vector<std::string>{"GET " + kPagePath, "PATCH /v1/blocks/p2"}));
  }
}

// A byte-order mark once hid the header: the file's version went unread (so a stale file was
// written over a newer page) and the header and title were written as blocks.
TEST_F(EditFileSafety, AByteOrderMarkIsNoText) {
  const json::array blocks{WithId("p1", "paragraph", "Teh end")};
  const std::string edited = "\xEF\xBB\xBF" + Replaced(Made(blocks), "Teh end", "The end");
  Page(blocks, "2024-03-04T17:45:00.000Z");
  auto stale = Edit(edited);
  EXPECT_EQ(stale.status, 1);
  EXPECT_NE(stale.err.find("the page was edited since the file was made"), std::string::npos)
      << stale.err;
  EXPECT_EQ(Writes(), std::vector<std::string>{"GET " + kPagePath});

  fake_.Clear();
  Page(blocks);
  Current(blocks, "p1");
  fake_.On("PATCH", "/v1/blocks/p1", 200, "{}");
  auto r = Edit(edited);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Writes(), (std::vector<std::string>{"GET " + kPagePath, "PATCH /v1/blocks/p1"}));
}

// Mentions go back as the request types have them: the member of their kind without the
// `type` the service adds, and what they name by id only.
TEST_F(EditFileSafety, MentionsAreWrittenBackInTheRequestForm) {
  auto mention = [](const std::string& kind, const std::string& member, const std::string& shown) {
    return Raw(R"({"type":"mention","mention":{"type":")" + kind + R"(",")" + kind + R"(":)" +
               member +
               R"(},"annotations":{"bold":false,"italic":false,"strikethrough":false,
               "underline":false,"code":false,"color":"default"},"plain_text":")" +
               shown + R"(","href":null})");
  };
  const json::object user = mention(
      "user",
      R"({"object":"user","id":"u1","name":"Ada","avatar_url":null,"type":"person","person":{}})",
      "@Ada");
  const json::object page = mention("page", R"({"id":"pg1"})", "Plan");
  const json::object date =
      mention("date", R"({"start":"2024-03-29","end":null,"time_zone":null})", "March 29, 2024");
  json::object fixed = WithId("p1", "paragraph", "Ask ");
  json::array& rich = fixed["paragraph"].as_object()["rich_text"].as_array();
  rich.push_back(user);
  rich.push_back(json::parse(content::samples::Rich({" about teh "})).as_array()[0]);
  rich.push_back(page);
  json::object moved = WithId("p2", "paragraph", "Due ");
  moved["paragraph"].as_object()["rich_text"].as_array().push_back(date);
  const json::array blocks{fixed, moved, WithId("p3", "paragraph", "Third"),
                           WithId("p4", "paragraph", "Last")};
  Page(blocks);
  Current(blocks, "p1");
  fake_.On("PATCH", "/v1/blocks/p1", 200, "{}");
  fake_.On("PATCH", kChildren, 200, ListReply({WithId("n1", "paragraph", "Due")}));
  Current(blocks, "p2");
  fake_.On("DELETE", "/v1/blocks/p2", 200, "{}");
  std::string text = Replaced(Made(blocks), "about teh", "about the");
  const std::size_t due = text.find("Due ");
  const std::string due_line = text.substr(due, text.find('\n', due) - due);
  text = Replaced(text, due_line + "\n\n", "") + due_line + "\n";
  auto r = Edit(text);
  EXPECT_EQ(r.status, 0) << r.err;
  // The fixed block is updated in place; the moved one is written again from what the page
  // holds (a copy), then deleted.
  json::value patched, copy;
  for (const auto& q : fake_.Requests()) {
    if (q.method == "PATCH" && q.path == "/v1/blocks/p1") patched = q.Json();
    if (q.method == "PATCH" && q.path == kChildren) copy = q.Json();
  }
  ASSERT_TRUE(patched.is_object() && copy.is_object())
      << ::testing::PrintToString(Writes()) << r.err;
  const json::array& sent = patched.at("paragraph").at("rich_text").as_array();
  ASSERT_EQ(sent.size(), 4u) << json::serialize(sent);
  EXPECT_EQ(sent[1].at("mention"), json::parse(R"({"user":{"id":"u1"}})"));
  EXPECT_EQ(sent[3].at("mention"), json::parse(R"({"page":{"id":"pg1"}})"));
  EXPECT_EQ(copy.at("children").at(0).at("paragraph").at("rich_text").at(1).at("mention"),
            json::parse(R"({"date":{"start":"2024-03-29","end":null,"time_zone":null}})"));
}

// A kept file records the title it showed: renamed elsewhere within the same minute, the page
// is not renamed back to the file's old title line (the page's own time has not moved).
TEST_F(EditFileSafety, AKeptFileDoesNotRenameBackATitleChangedSince) {
  const json::array blocks{WithId("p1", "paragraph", "Body")};
  const std::string kept =
      content::WithEditRecord(Made(blocks), content::RecordPage("Pricing research", blocks))
          .value();
  json::value renamed = json::parse(PageAt(kVersion));
  renamed.at("properties").at("title").at("title").at(0).as_object()["plain_text"] =
      "Pricing study";
  fake_.On("GET", kPagePath, 200, json::serialize(renamed));
  fake_.On("GET", kChildren, 200, ListReply(blocks));
  fake_.On("GET", kPagePath, 200, json::serialize(renamed));
  auto r = Edit(kept);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Writes(), std::vector<std::string>{"GET " + kPagePath});
  EXPECT_NE(r.err.find("Error: the page's title was changed on the page since the file was made "
                       "(now \"Pricing study\"); nothing was written\n"),
            std::string::npos)
      << r.err;
}

// Rich text of the request types has no `plain_text` or `href` (nor a link preview mention):
// the parsed mention carries the name it shows only to read back as shown. New blocks, nested
// ones too, and a first block that takes a new first line's text send none of it.
TEST_F(EditFileSafety, NewBlocksSendOnlyWhatTheRequestTypesHave) {
  const json::array blocks{WithId("p1", "paragraph", "First"), WithId("p2", "paragraph", "Last")};
  Page(blocks);
  Current(blocks, "p1");
  fake_.On("PATCH", "/v1/blocks/p1", 200, "{}");
  fake_.On("PATCH", kChildren, 200, ListReply({WithId("n1", "paragraph", "x")}));
  fake_.On("PATCH", kChildren, 200, ListReply({WithId("n2", "bulleted_list_item", "x")}));
  fake_.On("PATCH", "/v1/blocks/n2/children", 200,
           ListReply({WithId("n3", "bulleted_list_item", "x")}));
  const std::string ada = R"(<mention-user url="user://u1">@Ada</mention-user>)";
  std::string text = Replaced(Made(blocks), "First\n", "Ask " + ada + "\n\nFirst\n");
  text += "- Ask " + ada +
          " and [docs](https://example.com)\n"
          "  - Then <mention-link-preview url=\"https://github.com/x\">x</mention-link-preview>\n";
  auto r = Edit(text);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<json::value> items;  // every rich-text item sent, at any depth
  std::function<void(const json::value&)> collect = [&](const json::value& v) {
    if (const json::object* o = v.if_object()) {
      for (const auto& [key, member] : *o) {
        if (key == "rich_text") {
          for (const json::value& item : member.as_array()) items.push_back(item);
        } else {
          collect(member);
        }
      }
    } else if (const json::array* a = v.if_array()) {
      for (const json::value& e : *a) collect(e);
    }
  };
  for (const auto& q : fake_.Requests()) {
    if (q.method == "PATCH") collect(q.Json());
  }
  ASSERT_GE(items.size(), 6u) << ::testing::PrintToString(Writes());
  std::size_t mentions = 0, links = 0;
  for (const json::value& item : items) {
    SCOPED_TRACE(json::serialize(item));
    for (const auto& [key, member] : item.as_object()) {
      EXPECT_TRUE(key == "type" || key == "text" || key == "mention" || key == "equation" ||
                  key == "annotations")
          << key;
    }
    if (const json::value* m = item.as_object().if_contains("mention")) {
      EXPECT_EQ(*m, json::parse(R"({"user":{"id":"u1"}})"));
      ++mentions;
    }
    if (const json::value* t = item.as_object().if_contains("text")) {
      if (const json::value* link = t->as_object().if_contains("link"); link && !link->is_null()) {
        ++links;
      }
    }
  }
  EXPECT_EQ(mentions, 2u);  // the first line's, written into p1, and the new list item's
  EXPECT_EQ(links, 2u);     // [docs], and the link preview as a link to its address
}

}  // namespace
}  // namespace quillet::commands
