#include "content/render_markdown.h"

#include <boost/json/array.hpp>

#include "content/block_text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

enum class Sink { kStdout, kBuffer };

// prefix + lead + text + tail
void Item(std::string& out, int indent, std::string_view lead, const json::object& block,
          std::string_view type, std::string_view tail) {
  AppendIndent(out, indent);
  out.append(lead);
  AppendBlockText(out, block, type);
  out.append(tail);
}

bool Checked(const json::object& block) {
  const json::value* to_do = block.if_contains("to_do");
  if (to_do == nullptr || !to_do->is_object()) return false;
  const json::value* checked = to_do->get_object().if_contains("checked");
  return checked != nullptr && checked->is_bool() && checked->get_bool();
}

std::string_view CalloutIcon(const json::object& block) {
  if (const json::value* callout = block.if_contains("callout"); callout && callout->is_object()) {
    const json::value* icon = callout->get_object().if_contains("icon");
    if (icon != nullptr && icon->is_object()) {
      const json::value* emoji = icon->get_object().if_contains("emoji");
      if (emoji != nullptr && emoji->is_string()) return emoji->get_string();
    }
  }
  return "💡";
}

// `file.url` when `file` is an object, else `external.url`, else empty.
std::string_view MediaUrl(const json::object& block, std::string_view type) {
  const json::value* member = block.if_contains(type);
  if (member == nullptr || !member->is_object()) return {};
  const json::object& media = member->get_object();
  for (std::string_view source : {"file", "external"}) {
    const json::value* holder = media.if_contains(source);
    if (holder == nullptr || !holder->is_object()) continue;
    const json::value* url = holder->get_object().if_contains("url");
    return url != nullptr && url->is_string() ? std::string_view(url->get_string())
                                              : std::string_view();
  }
  return {};
}

bool IsObjectMember(const json::object& block, std::string_view key) {
  const json::value* v = block.if_contains(key);
  return v != nullptr && v->is_object();
}

std::string_view BookmarkCaption(const json::object& block) {
  const json::value* caption = block.at("bookmark").get_object().if_contains("caption");
  if (caption == nullptr || !caption->is_array() || caption->get_array().empty()) return {};
  const json::object* first = caption->get_array().front().if_object();
  if (first == nullptr) return {};
  const json::value* plain = first->if_contains("plain_text");
  return plain != nullptr && plain->is_string() ? std::string_view(plain->get_string())
                                                : std::string_view();
}

void Link(std::string& out, int indent, std::string_view lead, std::string_view label,
          std::string_view url) {
  AppendIndent(out, indent);
  out.append(lead);
  out.push_back('[');
  out.append(label);
  out.append("](");
  out.append(url);
  out.append(")\n\n");
}

// The shared table; `sink` selects the column where the two renderers differ.
void Render(std::string& out, const json::object& block, int indent, Sink sink) {
  const std::string_view type = BlockType(block);
  const bool full = sink == Sink::kStdout;
  if (type == "paragraph") {
    const std::size_t start = out.size();
    AppendIndent(out, indent);
    const std::size_t text_start = out.size();
    AppendBlockText(out, block, type);
    if (out.size() == text_start) {
      out.resize(start);  // an empty paragraph is one bare newline
      out.push_back('\n');
    } else {
      out.append("\n\n");
    }
  } else if (type == "heading_1") {
    Item(out, indent, "# ", block, type, "\n\n");
  } else if (type == "heading_2") {
    Item(out, indent, "## ", block, type, "\n\n");
  } else if (type == "heading_3") {
    Item(out, indent, "### ", block, type, "\n\n");
  } else if (type == "bulleted_list_item" || type == "toggle") {
    Item(out, indent, "- ", block, type, "\n");
  } else if (type == "numbered_list_item") {
    Item(out, indent, "1. ", block, type, "\n");
  } else if (type == "to_do") {
    Item(out, indent, Checked(block) ? "- [x] " : "- [ ] ", block, type, "\n");
  } else if (type == "quote") {
    Item(out, indent, "> ", block, type, "\n\n");
  } else if (type == "callout") {
    AppendIndent(out, indent);
    out.append("> ");
    out.append(CalloutIcon(block));
    out.push_back(' ');
    AppendBlockText(out, block, type);
    out.append("\n\n");
  } else if (type == "code") {
    std::string_view language = NestedString(block, "code", "language");
    if (language == "plain text") language = {};
    AppendIndent(out, indent);
    out.append("```");
    out.append(language);
    out.push_back('\n');
    AppendBlockText(out, block, type);  // the code itself is not indented
    out.push_back('\n');
    AppendIndent(out, indent);
    out.append("```\n\n");
  } else if (type == "divider") {
    AppendIndent(out, indent);
    out.append("---\n\n");
  } else if (type == "bookmark") {
    if (!IsObjectMember(block, "bookmark")) return;
    const std::string_view url = NestedString(block, "bookmark", "url");
    const std::string_view label = full ? BookmarkCaption(block) : std::string_view();
    Link(out, indent, "", label.empty() ? url : label, url);
  } else if (type == "image") {
    const std::string_view url = MediaUrl(block, type);
    if (!url.empty()) Link(out, indent, "!", "image", url);
  } else if (full && type == "video") {
    const std::string_view url = MediaUrl(block, type);
    if (!url.empty()) Link(out, indent, "", "video", url);
  } else if (full && type == "embed") {
    if (IsObjectMember(block, "embed")) {
      Link(out, indent, "", "embed", NestedString(block, "embed", "url"));
    }
  } else if (full && type == "equation") {
    if (!IsObjectMember(block, "equation")) return;
    AppendIndent(out, indent);
    out.append("$$\n");
    AppendIndent(out, indent);
    out.append(NestedString(block, "equation", "expression"));
    out.push_back('\n');
    AppendIndent(out, indent);
    out.append("$$\n\n");
  } else if (full && type == "table_of_contents") {
    AppendIndent(out, indent);
    out.append("[TOC]\n\n");
  } else if (full && (type == "column_list" || type == "synced_block")) {
    // Containers: only their children are written.
  } else {
    const std::size_t start = out.size();
    AppendIndent(out, indent);
    const std::size_t text_start = out.size();
    AppendBlockText(out, block, type);
    if (out.size() == text_start) {
      out.resize(start);
    } else {
      out.append("\n\n");
    }
  }
}

}  // namespace

void renderBlockMarkdown(std::string& out, const json::object& block, int indent) {
  Render(out, block, indent, Sink::kStdout);
  const json::value* children = block.if_contains("_children");
  if (children == nullptr || !children->is_array()) return;
  for (const json::value& child : children->get_array()) {
    if (const json::object* obj = child.if_object()) renderBlockMarkdown(out, *obj, indent + 1);
  }
}

void renderBlockMarkdownToBuffer(std::string& buf, const json::object& block, int indent) {
  Render(buf, block, indent, Sink::kBuffer);
}

}  // namespace quillet::content
