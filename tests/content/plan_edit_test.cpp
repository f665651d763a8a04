// PlanEdit on its own: the blocks a page holds and the edited file → the exact writes.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <functional>
#include <string>
#include <vector>

#include "content/block_diff.h"
#include "content/block_samples.h"
#include "content/edit_document.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::WithId;

constexpr const char* kPage = "page";

std::string TextOf(const json::object& member) {
  std::string out;
  const json::value* rich = member.if_contains("rich_text");
  if (rich == nullptr || !rich->is_array()) return out;
  for (const json::value& item : rich->get_array()) {
    const json::value* text = item.as_object().if_contains("text");
    if (text != nullptr) out += text->at("content").as_string();
  }
  return out;
}

// One line per write: "update a: New text", "insert after a: paragraph Top, toggle Det (+1)",
// "delete b".
std::string Describe(const EditChange& change) {
  switch (change.kind) {
    case EditChange::Kind::kUpdate: {
      const auto& [type, member] = *change.body.begin();
      return "update " + change.block_id + ": " + TextOf(member.as_object());
    }
    case EditChange::Kind::kDelete: return "delete " + change.block_id;
    case EditChange::Kind::kTitle: return "rename " + change.block_id;
    case EditChange::Kind::kInsert: {
      std::string out = "insert";
      if (change.block_id != kPage) out += " under " + change.block_id;
      out += change.after.empty() ? std::string(" at the end:") : " after " + change.after + ":";
      for (std::size_t k = 0; k < change.blocks.size(); ++k) {
        const json::object& block = change.blocks[k].as_object();
        const std::string type(block.at("type").as_string());
        const json::object& member = block.at(type).as_object();
        out += (k == 0 ? " " : ", ") + type + " " + TextOf(member);
        if (const json::value* kids = member.if_contains("children")) {
          out += " (+" + std::to_string(kids->as_array().size()) + ")";
        }
      }
      return out;
    }
  }
  return {};
}

struct Planned {
  std::vector<std::string> writes;
  std::string summary;
  std::vector<std::string> notes;
  std::string error;
};

// The file made from `blocks`, changed by `edit` (the blocks' part of the file, after the
// title, split at blank lines: one element per one-paragraph block), then planned.
Planned Plan(const json::array& blocks,
             const std::function<void(std::vector<std::string>&)>& edit) {
  const EditDocument doc = BuildEditDocument(kPage, "v1", "Title", blocks);
  const std::size_t body = doc.text.find("# Title\n\n") + 9;
  std::vector<std::string> parts;
  for (std::size_t at = body; at < doc.text.size();) {
    const std::size_t end = doc.text.find("\n\n", at);
    parts.push_back(doc.text.substr(at, end - at));
    at = end == std::string::npos ? doc.text.size() : end + 2;
  }
  edit(parts);
  std::string text = doc.text.substr(0, body);
  for (const std::string& part : parts) text += part + "\n\n";
  Planned out;
  auto entries = ReadEditDocument(text, doc);
  if (!entries) {
    out.error = entries.error().message();
    return out;
  }
  auto plan = PlanEdit(kPage, doc.entries, *entries);
  if (!plan) {
    out.error = plan.error().message();
    return out;
  }
  for (const EditChange& change : plan->changes) out.writes.push_back(Describe(change));
  out.summary = DescribeChanges(*plan, plan->changes.size());
  out.notes = plan->notes;
  return out;
}

json::object Toggle(const std::string& id, const char* text, json::array children) {
  json::object t = WithId(id, "toggle", text, true);
  t["_children"] = std::move(children);
  return t;
}

using Edit = std::function<void(std::vector<std::string>&)>;
Edit Insert(std::size_t at, std::string md) {
  return [=](std::vector<std::string>& p) { p.insert(p.begin() + static_cast<long>(at), md); };
}
Edit Replace(std::size_t at, std::string md) {
  return [=](std::vector<std::string>& p) { p[at] = md; };
}
Edit Erase(std::size_t at) {
  return [=](std::vector<std::string>& p) { p.erase(p.begin() + static_cast<long>(at)); };
}

TEST(PlanEditTest, SmallEditsGiveExactlyTheirWrites) {
  const json::array two{WithId("a", "paragraph", "Alpha"), WithId("b", "paragraph", "Beta")};
  struct Case {
    const char* name;
    json::array blocks;
    Edit edit;
    std::vector<std::string> writes;
    const char* summary;
  } cases[] = {
      {"a word fixed",
       two,
       Replace(1, "Beta fixed"),
       {"update b: Beta fixed"},
       "1 changed, 0 added, 0 removed"},
      {"inserted between",
       two,
       Insert(1, "New"),
       {"insert after a: paragraph New"},
       "0 changed, 1 added, 0 removed"},
      {"deleted", two, Erase(0), {"delete a"}, "0 changed, 0 added, 1 removed"},
      // The first block takes the new line's text; its own text moves below it.
      {"new first line",
       two,
       Insert(0, "Top"),
       {"update a: Top", "insert after a: paragraph Alpha"},
       "1 changed, 1 added, 0 removed"},
      // A first block of another type cannot take the text: it is re-created below the new
      // line, nested blocks and all, and counted.
      {"new first line above a toggle",
       {Toggle("t", "Details", {WithId("c", "paragraph", "Inside")}),
        WithId("b", "paragraph", "Beta")},
       Insert(0, "Top"),
       {"insert after t: paragraph Top, toggle Details (+1)", "delete t"},
       "0 changed, 2 added, 1 removed"},
      // A type change of the first block: the new block goes after the old one, which is
      // deleted; the unchanged second block is not touched.
      {"first block made a heading",
       two,
       Replace(0, "## Alpha"),
       {"insert after a: heading_2 Alpha", "delete a"},
       "0 changed, 1 added, 1 removed"},
      // The old first block goes and a new line takes its place: inserted after it.
      {"first block replaced",
       two,
       Replace(0, "Something else entirely"),
       {"insert after a: paragraph Something else entirely", "delete a"},
       "0 changed, 1 added, 1 removed"},
      {"moved to the end",
       two,
       [](std::vector<std::string>& p) { std::swap(p[0], p[1]); },
       {"insert after b: paragraph Alpha", "delete a"},
       "0 changed, 1 added, 1 removed"},
      {"fixed inside a toggle",
       {Toggle("t", "Details",
               {WithId("c1", "paragraph", "Inside txet"), WithId("c2", "paragraph", "More")})},
       [](std::vector<std::string>& p) {
         for (std::string& part : p) {
           if (part.find("txet") != std::string::npos) part.replace(part.find("txet"), 4, "text");
         }
       },
       {"update c1: Inside text"},
       "1 changed, 0 added, 0 removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Planned planned = Plan(c.blocks, c.edit);
    EXPECT_EQ(planned.error, "");
    EXPECT_EQ(planned.writes, c.writes);
    EXPECT_EQ(planned.summary, c.summary);
  }
}

TEST(PlanEditTest, ANewFirstLineSaysWhatBecomesOfTheFirstBlock) {
  const Planned kept = Plan({WithId("a", "paragraph", "Alpha")}, Insert(0, "Top"));
  ASSERT_EQ(kept.notes.size(), 1u);
  EXPECT_EQ(kept.notes[0],
            "paragraph \"Alpha\" (id a) takes the new first line's text and its own text moves "
            "to a new block below it (the service inserts blocks only after another block)");
  const Planned recreated =
      Plan({Toggle("t", "Details", {WithId("c", "paragraph", "Inside")})}, Insert(0, "Top"));
  ASSERT_EQ(recreated.notes.size(), 1u);
  EXPECT_EQ(recreated.notes[0],
            "toggle \"Details\" (id t) is re-created below the new first lines and gets a new ID "
            "(the service inserts blocks only after another block)");
  const Planned refused = Plan({samples::Raw(R"({"object":"block","id":"c1","type":"child_page",
      "has_children":true,"child_page":{"title":"Roadmap"}})")},
                               Insert(0, "Top"));
  EXPECT_NE(refused.error.find("new blocks cannot go above child_page \"Roadmap\" (id c1)"),
            std::string::npos)
      << refused.error;
}

// Long, repetitive pages: the alignment follows the edit, not a cut-off on the page's size.
TEST(PlanEditTest, LongRepetitivePagesGiveTheEditsOwnWrites) {
  const char* phrases[] = {"Status update",  "No change", "See above",   "Done",
                           "Pending review", "Blocked",   "In progress", "Next week"};
  json::array many;
  for (int i = 0; i < 2200; ++i) {
    many.emplace_back(WithId("p" + std::to_string(i), "paragraph", phrases[(i * 5 + i / 8) % 8]));
  }
  const Planned two_lines = Plan(many, [](std::vector<std::string>& p) {
    p[700] += " today";
    p[1500] += " again";
  });
  EXPECT_EQ(two_lines.writes,
            (std::vector<std::string>{
                "update p700: " + std::string(phrases[(700 * 5 + 700 / 8) % 8]) + " today",
                "update p1500: " + std::string(phrases[(1500 * 5 + 1500 / 8) % 8]) + " again"}));

  // Two alternating texts: one line inserted and one deleted touch no other block.
  json::array alternating;
  for (int i = 0; i < 4000; ++i) {
    alternating.emplace_back(WithId("b" + std::to_string(i), "paragraph", i % 2 ? "Odd" : "Even"));
  }
  const Planned shifted = Plan(alternating, [](std::vector<std::string>& p) {
    p.insert(p.begin() + 1000, "Inserted");
    p.erase(p.begin() + 3001);
  });
  EXPECT_EQ(shifted.writes,
            (std::vector<std::string>{"insert after b999: paragraph Inserted", "delete b3000"}));
}

}  // namespace
}  // namespace quillet::content

namespace quillet::content {
namespace {

// A block colour is part of the file: changed there it is written, taken off it goes back to
// default, and a colour the file does not show is left alone.
TEST(PlanEditTest, BlockColourFollowsTheFile) {
  json::object blue = WithId("h", "heading_2", "Plan for the second quarter");
  blue["heading_2"].as_object()["color"] = "blue";
  auto colour_sent = [&](const std::string& md) -> std::string {
    Planned p = Plan(json::array{blue}, Replace(0, md));
    if (!p.error.empty()) return "error: " + p.error;
    if (p.writes.empty()) return "none";
    return p.writes[0];
  };
  EXPECT_EQ(colour_sent("## Plan for the second quarter {color=\"blue\"}"), "none");
  EXPECT_EQ(colour_sent("## Plan for the second quarter {color=\"red\"}").substr(0, 8), "update h");
  EXPECT_EQ(colour_sent("## Plan for the second quarter").substr(0, 8), "update h");
}

}  // namespace
}  // namespace quillet::content
