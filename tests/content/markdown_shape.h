#pragma once
// A compact picture of blocks for the Markdown tables: "type:text|" per block, rich text
// with its marks (**bold**, _italic_, ~struck~, `code`, [text](url), $equation$), children in
// {…}, and the members that matter per type ([x] checked, (language), (icon), (url)).
#include <boost/json.hpp>
#include <string>

namespace quillet::content::shape {

inline std::string Str(const boost::json::value* v) {
  return v != nullptr && v->is_string() ? std::string(v->get_string()) : std::string();
}

inline bool On(const boost::json::object* a, const char* k) {
  const boost::json::value* v = a != nullptr ? a->if_contains(k) : nullptr;
  return v != nullptr && v->is_bool() && v->get_bool();
}

// Rich text in either form (the service's with plain_text/href, or the one we write).
inline std::string Rich(const boost::json::value* rich) {
  std::string out;
  if (rich == nullptr || !rich->is_array()) return out;
  for (const boost::json::value& element : rich->get_array()) {
    const boost::json::object& item = element.as_object();
    if (item.contains("equation")) {
      out += "$" + Str(item.at("equation").as_object().if_contains("expression")) + "$";
      continue;
    }
    std::string text = item.contains("plain_text")
                           ? Str(item.if_contains("plain_text"))
                           : Str(item.at("text").as_object().if_contains("content"));
    std::string link = Str(item.if_contains("href"));
    if (link.empty() && item.contains("text")) {
      const boost::json::value* l = item.at("text").as_object().if_contains("link");
      if (l != nullptr && l->is_object()) link = Str(l->as_object().if_contains("url"));
    }
    if (!link.empty() && link[0] == '/') link = "https://www.notion.so" + link;
    const boost::json::value* a = item.if_contains("annotations");
    const boost::json::object* an = a != nullptr ? a->if_object() : nullptr;
    if (On(an, "code")) text = "`" + text + "`";
    if (On(an, "strikethrough")) text = "~" + text + "~";
    if (On(an, "italic")) text = "_" + text + "_";
    if (On(an, "bold")) text = "**" + text + "**";
    if (!link.empty()) text = "[" + text + "](" + link + ")";
    out += text;
  }
  return out;
}

inline std::string Blocks(const boost::json::array& blocks);

inline std::string Block(const boost::json::object& b) {
  const std::string type = Str(b.if_contains("type"));
  const boost::json::object& m = b.at(type).as_object();
  std::string out = type;
  if (type == "to_do") out += On(&m, "checked") ? "[x]" : "[ ]";
  if (type == "code") out += "(" + Str(m.if_contains("language")) + ")";
  if (type == "callout") out += "(" + Str(m.at("icon").as_object().if_contains("emoji")) + ")";
  if (type == "image") out += "(" + Str(m.at("external").as_object().if_contains("url")) + ")";
  if (type == "equation") out += ":" + Str(m.if_contains("expression"));
  if (m.contains("rich_text")) out += ":" + Rich(m.if_contains("rich_text"));
  if (m.contains("caption")) out += ":" + Rich(m.if_contains("caption"));
  if (type == "table") {
    out += "(" + std::to_string(m.at("table_width").as_int64()) +
           (On(&m, "has_column_header") ? ",header" : "") + ")";
  }
  if (type == "table_row") {
    for (const boost::json::value& cell : m.at("cells").as_array()) out += ":" + Rich(&cell);
  }
  const boost::json::value* kids = b.if_contains("_children");
  if (kids == nullptr) kids = m.if_contains("children");
  if (kids != nullptr && kids->is_array()) out += "{" + Blocks(kids->get_array()) + "}";
  return out;
}

inline std::string Blocks(const boost::json::array& blocks) {
  std::string out;
  for (const boost::json::value& v : blocks) out += Block(v.as_object()) + "|";
  return out;
}

}  // namespace quillet::content::shape
