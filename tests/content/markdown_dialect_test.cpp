// The dialect's forms for what plain Markdown has none of: block and text colour,
// underline, mentions, callout icons and colours, toggle headings. Each form read and
// written back gives the same blocks; plain text stays plain.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>

#include "content/markdown_shape.h"
#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"

namespace quillet::content {
namespace {

namespace json = boost::json;

using shape::Blocks;

// Markdown → blocks (checked), → Markdown (checked) → blocks the same again.
TEST(MarkdownDialect, EachFormBothWays) {
  // A row drives two checks: its Markdown is parsed and compared with the blocks text, then
  // rendered, parsed again and compared with the same text. A new form therefore needs just one
  // row.
  struct Case {
    // In the raw literals a backslash reaches the parser as typed, so \{ is an escaped brace; in
    // the ordinary literals \n is a line break.
    const char* markdown;
    // Braces straight after the type hold the colour, while braces after the text hold the
    // children: heading_2{gray}(toggle):Folded heading{paragraph:Inside|}| is a gray toggle
    // heading with one paragraph in it. A callout has its icon in parentheses, and a bar ends each
    // block.
    const char* blocks;
  } cases[] = {
      {R"(Blue words {color="blue"})", "paragraph{blue}:Blue words|"},
      {R"(## Red heading {color="red_background"})", "heading_2{red_background}:Red heading|"},
      {R"(- item {color="green"})", "bulleted_list_item{green}:item|"},
      {R"(> quoted {color="gray"})", "quote{gray}:quoted|"},
      {R"(a <span color="red">red</span> and <span underline="true">under</span> word)",
       "paragraph:a <red>red</> and +under+ word|"},
      {R"(<span color="blue_background" underline="true">**both**</span>)",
       "paragraph:**<blue_background>+both+</>**|"},
      {R"(ask <mention-user url="user://ff6562fa-3eae-4fc1-93cd-995638736adf">@Ada</mention-user>.)",
       "paragraph:ask @user:ff6562fa-3eae-4fc1-93cd-995638736adf.|"},
      {R"(<mention-page url="https://www.notion.so/54420374595b43639818b5b58448aeeb">Pricing</mention-page> now)",
       "paragraph:@page:54420374-595b-4363-9818-b5b58448aeeb now|"},
      {R"(see <mention-database url="https://www.notion.so/11fc249414ae42c9af4869b5409ec305f"/>)",
       "paragraph:see @database:11fc249414ae42c9af4869b5409ec305f|"},
      {R"(due <mention-date start="2024-03-29T09:00:00.000+01:00" end="2024-03-30" time-zone="Europe/Berlin">March 29</mention-date>)",
       R"(paragraph:due @date{"start":"2024-03-29T09:00:00.000+01:00","end":"2024-03-30","time_zone":"Europe/Berlin"}|)"},
      {R"(<mention-link-preview url="https://github.com/o/r/pull/42">PR 42</mention-link-preview>)",
       R"(paragraph:@link_preview{"url":"https://github.com/o/r/pull/42"}|)"},
      {"> [!NOTE] {color=\"blue_background\"}\n> 💡 Bright idea",
       "callout{blue_background}(💡):Bright idea|"},
      {"> [!NOTE] {icon=\"https://e.x/i.png\"}\n> With a picture",
       "callout(https://e.x/i.png):With a picture|"},
      {"<details>\n<summary>## Folded heading {color=\"gray\"}</summary>\n\nInside\n\n</details>",
       "heading_2{gray}(toggle):Folded heading{paragraph:Inside|}|"},
      {"<details><summary>Plain toggle {color=\"red\"}</summary>\n\nx\n\n</details>",
       "toggle{red}:Plain toggle{paragraph:x|}|"},
      // Look-alikes stay text.
      {R"(braces \{color="blue"} kept)", R"(paragraph:braces {color="blue"} kept|)"},
      {R"(ends \{color="blue"})", R"(paragraph:ends {color="blue"}|)"},
      {R"(odd {colour=blue})", R"(paragraph:odd {colour=blue}|)"},
      {R"(unknown {colour="blue"})", R"(paragraph:unknown {colour="blue"}|)"},
      {R"(no such colour {color="teal"})", R"(paragraph:no such colour {color="teal"}|)"},
      {R"([x](https://e.x) {type="poster"})", R"(paragraph:[x](https://e.x) {type="poster"}|)"},
      {R"(<span color="teal">kept</span>)", R"(paragraph:<span color="teal">kept</span>|)"},
      {"> [!NOTE] {size=\"big\"}\n> text", "callout(ℹ️):{size=\"big\"} text|"},
      {R"(<span class="x">kept</span>)", R"(paragraph:<span class="x">kept</span>|)"},
      {R"(<mention-user>no url</mention-user>)",
       R"(paragraph:<mention-user>no url</mention-user>|)"},
  };
  for (const Case& c : cases) {
    const json::array blocks = ParseMarkdownToBlocks(c.markdown);
    // Checked against fixed text before the round trip, because a form wrongly read as plain text
    // could survive rendering and a second parse unchanged.
    EXPECT_EQ(Blocks(blocks), c.blocks) << c.markdown;
    std::string markdown;
    RenderMarkdown(markdown, blocks);
    // The rendered Markdown is not compared with the row's own, so the renderer may spell a form
    // differently as long as it reads back the same. The look-alikes depend on this step:
    // \{color="blue"} at the end of a line parses to text without the backslash, and if it were
    // rendered bare, the second parse would take it as a colour.
    EXPECT_EQ(Blocks(ParseMarkdownToBlocks(markdown)), c.blocks) << c.markdown << "\n→\n"
                                                                 << markdown;
  }
}

// Text with none of these stays as it was written.
TEST(MarkdownDialect, PlainDocumentsStayPlain) {
  // The sample has no brace and no span of its own, so one found in the output can only come from
  // the renderer.
  const char* kPlain = "# Title\n\nSome *text* with a [link](https://e.x).\n\n- one\n- two\n";
  std::string markdown;
  RenderMarkdown(markdown, ParseMarkdownToBlocks(kPlain));
  // A brace here would mean that attributes were written for a block that has none to show.
  EXPECT_EQ(markdown.find('{'), std::string::npos) << markdown;
  // The tag is left open in the search so that a span with any attribute is found, be it colour or
  // underline.
  EXPECT_EQ(markdown.find("<span"), std::string::npos) << markdown;
}

}  // namespace
}  // namespace quillet::content
