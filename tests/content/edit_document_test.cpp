#include "content/edit_document.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>

#include "content/block_samples.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::Raw;
using samples::WithId;

constexpr const char* kKeep = "<!-- keep: child_page \"Roadmap\" · id c1 -->";

json::object Code(const std::string& id, const char* text, const char* language = "plain text") {
  json::object block =
      samples::Text("code", {text}, std::string(R"("language":")") + language + "\"");
  block["id"] = id;
  return block;
}

json::object ChildPage(const std::string& id) {
  return Raw(R"({"object":"block","id":")" + id +
             R"(","type":"child_page","has_children":true,"child_page":{"title":"Roadmap"}})");
}

EditDocument Made(const json::array& blocks, std::string_view title = "Plans") {
  return BuildEditDocument("p1", "2024-03-04T17:31:00.000Z", title, blocks);
}

// The entries read back, one per "|": a keep line as "keep ID", a block as its Markdown.
std::string Summary(const std::vector<EditEntry>& entries) {
  std::string out;
  for (const EditEntry& entry : entries) {
    if (!out.empty()) out += " | ";
    out += entry.marker ? "keep " + entry.id : entry.key;
  }
  return out;
}

std::string Read(std::string_view text, const EditDocument& made) {
  auto entries = ReadEditDocument(text, made);
  return entries ? Summary(*entries) : "error: " + entries.error().message();
}

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string CrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A code block holding what looks like a fence must not end the reader's code block early
// (or start one), or the keep line below is read as code and its block deleted.
TEST(ReadEditDocument, FenceLookalikesInCodeLeaveTheKeepLineBelowAKeepLine) {
  struct Case {
    const char* name;
    json::object code;
  } cases[] = {
      {"tildes inside backticks", Code("k", "~~~\\nstep")},
      {"a shorter backtick run inside a longer fence", Code("k", "```\\nstep\\n```")},
      {"an indented fence lookalike", Code("k", "  ~~~~ not a fence\\n   ```")},
      {"a fence with a language inside", Code("k", "```sh\\necho\\n```", "markdown")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EditDocument made = Made({c.code, ChildPage("c1"), WithId("p2", "paragraph", "After")});
    ASSERT_FALSE(made.entries[0].marker) << made.text;
    EXPECT_EQ(Read(made.text, made), made.entries[0].key + " | keep c1 | After");
  }

  // Fences the user types follow the same rules: a closing fence is of the opening's mark and
  // at least its length, at most three spaces in.
  const EditDocument made = Made({WithId("p1", "paragraph", "Intro"), ChildPage("c1")});
  struct Typed {
    const char* code;
    const char* read;
  } typed[] = {
      {"~~~\n```\n~~~\n", "````\n```\n````"},
      {"````\n```\n````\n", "````\n```\n````"},
      {"```\n    ```\n```\n", "````\n    ```\n````"},
      {"~~~~\n~~~\n ~~~~\n", "```\n~~~\n```"},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.code);
    EXPECT_EQ(Read(Replaced(made.text, "Intro\n", std::string("Intro\n\n") + t.code), made),
              std::string("Intro | ") + t.read + " | keep c1");
  }
}

TEST(ReadEditDocument, KeepLinesInsideCodeBlocks) {
  const EditDocument made = Made({WithId("p1", "paragraph", "Intro"), ChildPage("c1")});
  // A fence left open above a keep line would take it for code.
  EXPECT_EQ(Read(Replaced(made.text, "Intro\n", "Intro\n\n```\nx = 1\n"), made),
            "error: line 20: this keep line is inside the code block that starts at line 17, "
            "which is not closed above it; close the code block, or delete the line");
  // A closed code block may show keep lines of other pages as the text they are.
  const std::string other = "<!-- keep: child_page \"Elsewhere\" · id 9f -->";
  EXPECT_EQ(Read(Replaced(made.text, "Intro\n", "Intro\n\n```\n" + other + "\n```\n"), made),
            "Intro | ```\n" + other + "\n``` | keep c1");
  // A block whose own text the reader would take for a keep line or a header stands as a
  // keep line itself.
  const EditDocument showing =
      Made({Code("k", "<!-- keep: child_page \\\"Roadmap\\\" · id c1 -->"),
            WithId("p2", "paragraph", "See <!-- keep: lines -->"), ChildPage("c1")});
  EXPECT_TRUE(showing.entries[0].marker);
  EXPECT_TRUE(showing.entries[1].marker);
  EXPECT_EQ(Read(showing.text, showing), "keep k | keep p2 | keep c1");
}

// A keep line taken into a quote, a list or a paragraph would be dropped with its block.
TEST(ReadEditDocument, AKeepLineThatIsNotAWholeLineIsAnErrorNamingIt) {
  const EditDocument made = Made(
      {WithId("p1", "paragraph", "Intro"), ChildPage("c1"), WithId("p2", "paragraph", "After")});
  const std::string keep(kKeep);
  const std::string alone =
      "a keep line must stand alone on its line, as it was written, with nothing before "
      "\"<!-- keep:\"; put the line back as it was, or delete it";
  struct Case {
    std::string from, to, error;
  } cases[] = {
      {keep, "> " + keep, "line 17: " + alone},
      {keep, "- " + keep, "line 17: " + alone},
      {keep, "   " + keep, "line 17: " + alone},
      {keep, "\t" + keep, "line 17: " + alone},
      {"Intro\n\n" + keep, "Intro " + keep, "line 15: " + alone},  // vim J
      {keep + "\n\nAfter", keep + " After",
       "line 17: a keep line must end with \" · id ID -->\"; put the line back as it was, or "
       "delete it"},
      {keep, "<!--keep: child_page \"Roadmap\" · id c1 -->", "line 17: " + alone},
      {keep, "<!-- KEEP: child_page \"Roadmap\" · id c1 -->", "line 17: " + alone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(Read(Replaced(made.text, c.from, c.to), made), "error: " + c.error);
  }
  EXPECT_EQ(Read(Replaced(made.text, keep, keep + " \t\r"), made), "Intro | keep c1 | After");
}

// A comment is dropped whole: one left open would drop the blocks up to the next keep line.
TEST(ReadEditDocument, ACommentLeftOpenIsAnError) {
  const EditDocument made = Made(
      {WithId("p1", "paragraph", "Intro"), ChildPage("c1"), WithId("p2", "paragraph", "After")});
  struct Case {
    const char* from;
    const char* to;
    const char* read;
  } cases[] = {
      {"Intro\n", "<!-- a note -->\nIntro\n", "Intro | keep c1 | After"},
      {"Intro\n", "<!--\na note\n-->\nIntro\n", "Intro | keep c1 | After"},
      {"Intro\n", "<!-- a note\nIntro\n",
       "error: line 15: the comment that starts here is not closed before the keep line at line 18; "
       "close it with \"-->\", or delete it"},
      {"After\n", "<!-- a note\nAfter\n",
       "error: line 19: the comment that starts here is not closed; close it with \"-->\", or "
       "delete it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(Read(Replaced(made.text, c.from, c.to), made), c.read);
  }
}

TEST(ReadEditDocument, TheTitleIsTheOneLineAfterTheHeader) {
  const EditDocument made = Made(
      {WithId("h", "heading_1", "Intro"), ChildPage("c1"), WithId("p2", "paragraph", "After")});
  const std::string all = "# Intro | keep c1 | After";
  const std::string header = made.text.substr(0, made.text.find("-->\n") + 4);
  struct Case {
    const char* name;
    std::string text;
    std::string read;
  } cases[] = {
      {"unchanged", made.text, all},
      {"the title line deleted", Replaced(made.text, "# Plans\n", ""), all},
      {"the title line and the blank line deleted", Replaced(made.text, "# Plans\n\n", ""), all},
      {"the title line changed", Replaced(made.text, "# Plans\n", "# Plans for 2025\n"), all},
      {"the title line emptied", Replaced(made.text, "# Plans\n", "#\n"), all},
      {"a byte-order mark", "\xEF\xBB\xBF" + made.text, all},
      {"blank lines above the header", "\n \n" + made.text, all},
      {"a line below the title", Replaced(made.text, "# Plans\n", "# Plans\nNew\n"),
       "New | " + all},
      {"no header", made.text.substr(header.size()), all},
      {"CR LF line ends", CrLf(made.text), all},
      {"text above the header", "Stray\n" + made.text,
       "error: line 2: the comment that starts the file stands below other text; nothing may "
       "stand above it"},
      {"the header twice", Replaced(made.text, "After", header + "After"),
       "error: line 19: a second copy of the comment that starts the file; delete it"},
      {"the title joined to the header (vim J)",
       Replaced(made.text, "nothing. -->\n# Plans", "nothing. --> # Plans"),
       "error: line 12: text after the \"-->\" that ends the comment at the top of the file; put "
       "it on a line of its own"},
      {"the header's last line deleted",
       Replaced(made.text, "     title. An empty file changes nothing. -->\n", ""),
       "error: line 12: the comment at the top of the file is not closed before this line; put "
       "back the \"-->\" that ended it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.text, made), c.read);
  }
  EXPECT_EQ(ReadEditFileOrigin("\xEF\xBB\xBF" + made.text).page_id, "p1");
  EXPECT_EQ(ReadEditFileOrigin("Stray\n" + made.text).page_id, "");
}

// The file shows the title on one line; the lines it held are no blocks.
TEST(ReadEditDocument, ATitleHoldingLineBreaksIsOneLine) {
  const EditDocument made = Made({WithId("p1", "paragraph", "Body")}, "Plans\nnext\r\nyear");
  EXPECT_NE(made.text.find("\n# Plans next  year\n\nBody\n"), std::string::npos) << made.text;
  EXPECT_EQ(Read(made.text, made), "Body");
}

// Rich text holding a mention the service takes no writes of cannot be written back or
// re-created: the block stands as a keep line.
TEST(BuildEditDocument, ABlockHoldingAnUnwritableMentionIsAKeepLine) {
  json::object block = WithId("p1", "paragraph", "See ");
  block["paragraph"].as_object()["rich_text"].as_array().push_back(
      Raw(R"({"type":"mention","mention":{"type":"link_preview","link_preview":{"url":
          "https://github.com/x/y/pull/1"}},"annotations":{"bold":false,"italic":false,
          "strikethrough":false,"underline":false,"code":false,"color":"default"},
          "plain_text":"https://github.com/x/y/pull/1","href":"https://github.com/x/y/pull/1"})"));
  const EditDocument made = Made({block, WithId("p2", "paragraph", "Plain")});
  EXPECT_TRUE(made.entries[0].marker);
  EXPECT_FALSE(made.entries[1].marker);
}

}  // namespace
}  // namespace quillet::content
