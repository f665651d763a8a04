// The text and Markdown block renderers over any parsed JSON: a block, or an array of them,
// with any members and `_children` nested to the parser's depth limit.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/render_markdown.h"
#include "content/render_text.h"

namespace {
void RenderAll(const boost::json::object& block, std::string& out) {
  quillet::content::RenderBlockRecursive(out, block, 0);
  quillet::content::RenderBlockMarkdown(out, block, 1);
  quillet::content::RenderBlockMarkdownToBuffer(out, block, 2);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  boost::system::error_code ec;
  boost::json::parse_options opts;
  opts.max_depth = 512;
  opts.allow_invalid_utf8 = true;
  auto v =
      boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), ec, {}, opts);
  if (ec) return 0;
  std::string out;
  if (v.is_object()) {
    RenderAll(v.get_object(), out);
    // A list reply: its results are blocks.
    if (auto* r = v.get_object().if_contains("results"); r && r->is_array()) {
      for (const auto& b : r->get_array())
        if (b.is_object()) RenderAll(b.get_object(), out);
      quillet::content::RenderMarkdown(out, r->get_array());
    }
    quillet::content::AppendRichTextMarkdown(out, v.get_object().if_contains("rich_text"));
  }
  if (v.is_array()) {
    for (const auto& b : v.get_array())
      if (b.is_object()) RenderAll(b.get_object(), out);
    quillet::content::RenderMarkdown(out, v.get_array());
    quillet::content::AppendRichTextMarkdown(out, &v);
  }
  return 0;
}
