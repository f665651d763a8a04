/*
 * Moves blocks between three forms: Markdown text, the shape the program writes and the shape the
 * service sends. ParseEditMarkdown gives written blocks, AsFetched fills in what the service would
 * have added, and EditMarkdown renders that result, so a parsed block and one from the page can be
 * compared as plain strings. Parsed blocks must pass through AsFetched before they are rendered,
 * or their nested blocks would still sit under the type's member. The functions share no state and
 * work on copies.
 */
#include "content/edit_dialect.h"

#include <boost/json/value.hpp>

#include "content/block_text.h"
#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// The view points into `o`, so it holds only while that member stays in place. A missing member
// and one that is no string both give an empty view.
std::string_view StringAt(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

json::object FetchedItem(const json::object& written) {
  json::object item = written;
  std::string_view type = StringAt(item, "type");
  if (type.empty()) {
    type = item.contains("equation") ? "equation" : item.contains("mention") ? "mention" : "text";
    item["type"] = type;
  }
  // Stays null unless a text item has a link with a non-empty url: {"text": {"content": "hi",
  // "link": {"url": "u"}}} gives plain "hi" and href "u".
  json::value href = nullptr;
  std::string plain;
  if (type == "text") {
    if (const json::value* text = item.if_contains("text"); text && text->is_object()) {
      plain = StringAt(text->get_object(), "content");
      const json::value* link = text->get_object().if_contains("link");
      if (link != nullptr && link->is_object()) {
        if (std::string_view url = StringAt(link->get_object(), "url"); !url.empty()) href = url;
      }
    }
  } else if (type == "equation") {
    if (const json::value* eq = item.if_contains("equation"); eq && eq->is_object()) {
      plain = StringAt(eq->get_object(), "expression");
    }
  } else {
    plain = StringAt(item, "plain_text");
  }
  // Values the item already has win over the derived ones. Do not read `type` from here on: it may
  // point into `item`, whose members can move when one is added.
  if (!item.contains("plain_text")) item["plain_text"] = plain;
  if (!item.contains("href")) item["href"] = href;
  json::object annotations;
  for (const char* flag : {"bold", "italic", "strikethrough", "underline", "code"}) {
    annotations[flag] = false;
  }
  annotations["color"] = "default";
  // Laid over the defaults, so {"bold": true} ends with bold true, the other four flags false and
  // color "default".
  if (const json::value* given = item.if_contains("annotations"); given && given->is_object()) {
    for (const auto& [key, value] : given->get_object()) annotations[key] = value;
  }
  item["annotations"] = std::move(annotations);
  return item;
}

void FetchedRichText(json::value& rich) {
  if (!rich.is_array()) return;
  for (json::value& element : rich.get_array()) {
    if (element.is_object()) element = FetchedItem(element.get_object());
  }
}

}  // namespace

std::string EditMarkdown(const json::object& fetched) {
  std::string out;
  RenderBlockMarkdown(out, fetched, 0);
  return TrimLineEnds(out);
}

json::array ParseEditMarkdown(std::string_view text) {
  MarkdownOptions options;
  options.keep_long_links = true;  // refused with the file kept, never dropped unseen
  options.mention_names = true;    // so that a mention reads back as the file shows it
  return ParseMarkdownToBlocks(text, options);
}

json::object AsFetched(const json::object& written) {
  json::object block = written;
  const std::string type(BlockType(block));
  json::value* member = type.empty() ? nullptr : block.if_contains(type);
  json::array children;
  if (member != nullptr && member->is_object()) {
    json::object& m = member->get_object();
    for (const char* key : {"rich_text", "caption"}) {
      if (json::value* rich = m.if_contains(key)) FetchedRichText(*rich);
    }
    // Each cell is a rich-text array of its own, hence one more level of looping.
    if (json::value* cells = m.if_contains("cells"); cells && cells->is_array()) {
      for (json::value& cell : cells->get_array()) FetchedRichText(cell);
    }
    // Nested blocks go through this same conversion, level by level, and then leave the member, so
    // that they stand in one place only. Elements that are not objects are dropped.
    if (json::value* nested = m.if_contains("children"); nested && nested->is_array()) {
      for (const json::value& child : nested->get_array()) {
        if (child.is_object()) children.emplace_back(AsFetched(child.get_object()));
      }
      m.erase("children");
    }
  }
  // Set from the children collected above, whatever the input said, because edit_document.cpp
  // takes a true flag without `_children` as nested blocks that were not read.
  block["has_children"] = !children.empty();
  if (!children.empty()) block["_children"] = std::move(children);
  return block;
}

// Blank lines are only counted until a filled line follows, which is how those at the end vanish:
// "\na \n\nb\n" gives "a\n\nb", with no final line break. Code blocks get no special treatment, so
// blanks at their line ends go too.
std::string TrimLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pending_blank = 0;
  bool started = false;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      if (started) ++pending_blank;
      continue;
    }
    if (started) out.append(pending_blank + 1, '\n');
    pending_blank = 0;
    started = true;
    out.append(line);
  }
  return out;
}

}  // namespace quillet::content
