// Markdown → blocks over any text: every block it makes has a JSON form, and renders back.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/append_children.h"
#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"
#include "content/render_text.h"
#include "render/json.h"

// Broken expectations abort, which the fuzzer records as a crash; results cast to void may take
// any value, as those calls only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The parity of the size picks the option, so both modes get exercised without spending an input
  // byte on it.
  auto blocks = quillet::content::ParseMarkdownToBlocks(text, {.keep_comments = size % 2 == 0});
  if (!quillet::render::Compact(blocks)) std::abort();
  (void)quillet::content::CheckBlockLimits(blocks);
  (void)quillet::content::FitsOneRequest(blocks);
  // Nested blocks can only raise the count above the number of top-level ones.
  if (quillet::content::CountBlocks(blocks) < blocks.size()) std::abort();
  // What is printed reads back without trouble.
  std::string markdown;
  quillet::content::RenderMarkdown(markdown, blocks);
  // Reparsed with default options; the result must encode, but is not compared with the first
  // blocks.
  auto again = quillet::content::ParseMarkdownToBlocks(markdown);
  if (!quillet::render::Compact(again)) std::abort();
  (void)quillet::content::MarkdownToRichText(text.substr(0, 256));
  std::string out;
  for (const auto& b : blocks) {
    // Must precede the get_object() calls below, which require an object.
    if (!b.is_object()) std::abort();
    quillet::content::RenderBlockRecursive(out, b.get_object(), 0);
    quillet::content::RenderBlockMarkdown(out, b.get_object(), 0);
    quillet::content::RenderBlockMarkdownToBuffer(out, b.get_object(), 0);
  }
  return 0;
}
