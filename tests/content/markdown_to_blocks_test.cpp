/*
 * Checks the Markdown parser and the block builders against expected results written out by hand.
 * Most cases are tables of Markdown and the compact string that shape::Blocks gives for the parsed
 * blocks. Where the shape would hide a difference, such as the exact members of a rich text item,
 * the JSON itself is compared. Further tests cover input that ends in the middle of a link,
 * extreme nesting, overlong text, and the mapping of block type names. The tests share no state
 * and can run in any order.
 */
#include "content/markdown_to_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <functional>
#include <string>

#include "content/markdown_shape.h"
#include "content/render_markdown.h"
#include "content/write_blocks.h"

namespace quillet::content {
namespace {

namespace json = boost::json;

using shape::Blocks;

// The table also fixes the lenient cases. Headings of four to six hashes become heading_3, the
// deepest level produced here, while "#word" without a space stays a paragraph. A callout takes a
// leading emoji as its icon, so "🔥 Hot tip" gives callout(🔥):Hot tip, and otherwise gets the icon
// of its kind. A relative link keeps only its text, and a local image stays as its Markdown
// source.
TEST(ParseMarkdownToBlocks, EachConstruct) {
  struct Case {
    const char* markdown;
    const char* blocks;
  } cases[] = {
      {"# Title\n\nplain line", "heading_1:Title|paragraph:plain line|"},
      {"## Two\n### Three", "heading_2:Two|heading_3:Three|"},
      {"#### four\n##### five\n###### six", "heading_3:four|heading_3:five|heading_3:six|"},
      {"Setext one\n===\nSetext two\n---", "heading_1:Setext one|heading_2:Setext two|"},
      {"#word", "paragraph:#word|"},
      {"wrapped\nlines  \nbreak", "paragraph:wrapped lines\nbreak|"},
      {"- [ ] open\n- [x] done\n- [X] also", "to_do[ ]:open|to_do[x]:done|to_do[x]:also|"},
      {"- dash\n* star", "bulleted_list_item:dash|bulleted_list_item:star|"},
      {"- a\n  - b\n    - c\n- d",
       "bulleted_list_item:a{bulleted_list_item:b{bulleted_list_item:c|}|}|bulleted_list_item:d|"},
      {"1. one\n2. two\n   - [ ] sub",
       "numbered_list_item:one|numbered_list_item:two{to_do[ ]:sub|}|"},
      {"- loose\n\n  more text\n\n- next",
       "bulleted_list_item:loose{paragraph:more text|}|bulleted_list_item:next|"},
      {"12. twelve", "numbered_list_item:twelve|"},
      {"2024", "paragraph:2024|"},
      {"> quoted\n> on two lines", "quote:quoted on two lines|"},
      {"> first\n>\n> second", "quote:first{paragraph:second|}|"},
      {"> [!NOTE]\n> Read this", "callout(ℹ️):Read this|"},
      {"> [!warning]\n> **Careful**", "callout(⚠️):**Careful**|"},
      {"> [!TIP]\n> 🔥 Hot tip", "callout(🔥):Hot tip|"},
      {"> [!NOTE]\n\nnot inside", "callout(ℹ️):|paragraph:not inside|"},
      {"---\n\n***\n\n___", "divider|divider|divider|"},
      {"***both***", "paragraph:**_both_**|"},
      {"**b** *i* ~~s~~ `c`", "paragraph:**b** _i_ ~s~ `c`|"},
      {"~~**nested**~~", "paragraph:**~nested~**|"},
      {"[link](https://e.x/a) and <https://auto.link> and www.bare.org",
       "paragraph:[link](https://e.x/a) and [https://auto.link](https://auto.link) and "
       "[www.bare.org](http://www.bare.org)|"},
      {"[relative](docs/a.md)", "paragraph:relative|"},
      {"Energy $E=mc^2$ here", "paragraph:Energy $E=mc^2$ here|"},
      {"$$\n\\int_0^1 x\\,dx\n$$", "equation:\\int_0^1 x\\,dx|"},
      {"![A chart](https://img.example/c.png)",
       "image(https://img.example/c.png)(caption A chart)|"},
      {"![local](img/c.png)", "paragraph:![local](img/c.png)|"},
      {"| a | b |\n|---|---|\n| 1 | **2** |", "table(2,header){table_row:a:b|table_row:1:**2**|}|"},
      {"|  |  |\n|---|---|\n| 1 | 2 |", "table(2){table_row:1:2|}|"},
      {"<details>\n<summary>More <b>info</b></summary>\n\nHidden\n\n- item\n\n</details>\n\nAfter",
       "toggle:More <b>info</b>{paragraph:Hidden|bulleted_list_item:item|}|paragraph:After|"},
      {"<details><summary>**Outer**</summary>\n\n<details>\n<summary>Inner</summary>\n\nx\n\n"
       "</details>\n\n</details>",
       "toggle:**Outer**{toggle:Inner{paragraph:x|}|}|"},
      {"<div>kept as text</div>", "paragraph:<div>kept as text</div>|"},
      {"<details\nno end", "paragraph:<details\nno end|"},
      {"<!-- a comment -->\ntext", "paragraph:text|"},
      {"\\*not\\* emphasis &amp; &copy; &#233;", "paragraph:*not* emphasis & © é|"},
      {"  spaced out  ", "paragraph:spaced out|"},
      {"   \n\t\n", ""},
      {"", ""},
      {"\xff\xfe bytes", "paragraph:\xff\xfe bytes|"},  // not UTF-8: kept, never a crash
      {"---\r\n# Head\r\n", "divider|heading_1:Head|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Blocks(ParseMarkdownToBlocks(c.markdown)), c.blocks) << c.markdown;
  }
}

// The first word after the fence picks the language: sh becomes shell, JS becomes javascript, and
// an unknown or missing one becomes plain text. A quoted title turns into the caption. Spaces
// inside the code are kept and the last line break is dropped, and a fence that is never closed
// runs to the end of the text.
TEST(ParseMarkdownToBlocks, CodeBlocksAndLanguages) {
  struct Case {
    const char* markdown;
    const char* blocks;
  } cases[] = {
      {"```bash\necho 1\n  echo 2  \n```\nafter", "code(bash):echo 1\n  echo 2  |paragraph:after|"},
      {"```\nx\n```", "code(plain text):x|"},
      {"```  go  \n```", "code(go):|"},
      {"```sh\nls\n```\n```JS title=a.js\n1\n```\n~~~py\n2\n~~~",
       "code(shell):ls|code(javascript):1|code(python):2|"},
      {"```brainfuck\n+\n```", "code(plain text):+|"},
      {"```python title=\"Rounding helper\"\nx\n```", "code(python):x(caption Rounding helper)|"},
      {"```\n\n# not a heading\n", "code(plain text):\n# not a heading|"},
      {"    indented\n    code", "code(plain text):indented\ncode|"},
      {"- item\n\n  ```rb\n  puts 1\n  ```", "bulleted_list_item:item{code(ruby):puts 1|}|"},
      {"```\r\na\r\n```\r\n", "code(plain text):a|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Blocks(ParseMarkdownToBlocks(c.markdown)), c.blocks) << c.markdown;
  }
}

TEST(ParseMarkdownToBlocks, WrittenItemsStayMinimal) {
  // Plain text is the bare {"text":{"content":…}} item; marks and links only where given.
  json::array blocks = ParseMarkdownToBlocks("plain **bold** [l](https://e.x)");
  // Compared as serialised JSON because the shape cannot tell a bare item from one with empty or
  // false members. The comparison is exact, so the order of members counts as well.
  EXPECT_EQ(
      json::serialize(blocks[0].at("paragraph").at("rich_text")),
      R"([{"text":{"content":"plain "}},{"text":{"content":"bold"},"annotations":{"bold":true}},)"
      R"({"text":{"content":" "}},{"text":{"content":"l","link":{"url":"https://e.x"}}}])");
  // Without keep_comments the same input loses its comment, as the first table shows. With it, the
  // comment becomes a "_marker" block that carries its full text.
  EXPECT_EQ(json::serialize(ParseMarkdownToBlocks("<!-- kept -->", {.keep_comments = true})),
            R"([{"object":"block","type":"_marker","_marker":{"text":"<!-- kept -->"}}])");
  const json::value rich = MarkdownToRichText("a *b* $c$");
  EXPECT_EQ(shape::Rich(&rich), "a _b_ $c$");
}

// A text that ends inside a link, with more bytes after it in memory: only the text given
// is read.
TEST(ParseMarkdownToBlocks, TextCutInsideALink) {
  const std::string buffer = "# T\n\n![alt](https://img.example/x.png)\n\nmore";
  // The cut falls right after ".png", and the next byte in the buffer is the closing parenthesis.
  // A parser that read past the end of the view would find it and produce an image block.
  const std::string_view cut = std::string_view(buffer).substr(0, buffer.find(".png") + 4);
  // With no closing parenthesis there is no image, so the opening characters stay as text and the
  // bare address becomes a link to itself.
  EXPECT_EQ(Blocks(ParseMarkdownToBlocks(cut)),
            "heading_1:T|paragraph:![alt]([https://img.example/x.png](https://img.example/x.png)|");
}

// Nesting past 32 levels stays at the 32nd: the text is kept, the tree stays shallow enough
// for everything that walks it.
TEST(ParseMarkdownToBlocks, DeepNestingIsBounded) {
  // A std::function held by reference lets the lambda call itself. A block without children counts
  // as 1 and an empty array as 0.
  std::function<std::size_t(const json::array&)> depth = [&](const json::array& blocks) {
    std::size_t deepest = 0;
    for (const json::value& v : blocks) {
      const json::object& b = v.as_object();
      // Parsed blocks carry their children inside the type's own member, so that is the only place
      // searched.
      const json::value* kids = b.at(b.at("type").as_string()).as_object().if_contains("children");
      deepest = std::max(deepest, 1 + (kids != nullptr ? depth(kids->as_array()) : 0));
    }
    return deepest;
  };
  std::string list;
  // Each item is indented two spaces more than the one before, from 0 up to 398, which asks for
  // 200 nested lists.
  for (int i = 0; i < 200; ++i) list += std::string(2 * i, ' ') + "- item\n";
  for (const std::string& markdown : {std::string(2 * 100000, '>') + " deep", list}) {
    const json::array blocks = ParseMarkdownToBlocks(markdown);
    // Depth counts blocks, so 33 leaves room for 32 nested ones and one more inside the deepest.
    EXPECT_LE(depth(blocks), 33u);
    std::string out;
    RenderMarkdown(out, blocks);
    // The size tells the two inputs apart: the quote markers make 200,005 characters, the list
    // only 41,200. Rendering the result also shows that the bounded tree can be walked and that
    // its text was not dropped.
    EXPECT_NE(out.find(markdown.size() > 100000 ? "deep" : "item"), std::string::npos);
  }
}

TEST(ParseMarkdownToBlocks, LongLineBecomesSeveralRichTextItems) {
  // An item holds at most 2000 characters, so 4500 are split into 2000, 2000 and 500. The two size
  // assertions come first because the indexes below depend on them.
  const std::string line(4500, 'a');
  json::array blocks = ParseMarkdownToBlocks(line);
  ASSERT_EQ(blocks.size(), 1u);
  const json::array& rich = blocks[0].at("paragraph").at("rich_text").as_array();
  ASSERT_EQ(rich.size(), 3u);
  EXPECT_EQ(rich[0].at("text").at("content").as_string().size(), 2000u);
  EXPECT_EQ(rich[2].at("text").at("content").as_string().size(), 500u);
}

// Names are matched with their case, so "h1" is mapped but "H1" is not. A name without a mapping,
// the empty one included, comes back unchanged and not as an error.
TEST(MapBlockType, ShortNamesAndPassThrough) {
  struct Case {
    const char* given;
    const char* service;
  } cases[] = {
      {"p", "paragraph"},
      {"paragraph", "paragraph"},
      {"h1", "heading_1"},
      {"heading1", "heading_1"},
      {"h2", "heading_2"},
      {"heading2", "heading_2"},
      {"h3", "heading_3"},
      {"heading3", "heading_3"},
      {"todo", "to_do"},
      {"bullet", "bulleted_list_item"},
      {"numbered", "numbered_list_item"},
      {"quote", "quote"},
      {"code", "code"},
      {"callout", "callout"},
      {"divider", "divider"},
      {"toggle", "toggle"},
      {"H1", "H1"},
      {"h4", "h4"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MapBlockType(c.given), c.service) << c.given;
}

// The same padded text goes through both builders: MakeTextBlock gives "hi", MakeCommandLineBlock
// keeps "  hi  ". The language "go" passed with a paragraph leaves no trace in the JSON, since
// only the code block uses it.
TEST(WriteBlocks, TextBlocksTrimButCommandLineBlocksDoNot) {
  EXPECT_EQ(
      json::serialize(MakeTextBlock("quote", "  hi  ")),
      R"({"object":"block","type":"quote","quote":{"rich_text":[{"text":{"content":"hi"}}]}})");
  EXPECT_EQ(
      json::serialize(MakeCommandLineBlock("paragraph", "  hi  ", "go")),
      R"({"object":"block","type":"paragraph","paragraph":{"rich_text":[{"text":{"content":"  hi  "}}]}})");
  // An empty language falls back to "plain text", the same value the parser gives a fence without
  // one.
  EXPECT_EQ(MakeCommandLineBlock("code", "x", "").at("code").at("language"), "plain text");
  EXPECT_EQ(MakeCommandLineBlock("code", "x", "go").at("code").at("language"), "go");
}

}  // namespace
}  // namespace quillet::content
