/*
 * Turns block trees into strings, so that a test can compare two trees, or a tree and a literal,
 * with one EXPECT_EQ and get a readable difference. Blocks runs Block over an array, and Block
 * draws a block's own members, passes its text to Rich and calls Blocks again for its children.
 * The functions keep no state and level out differences of form between fetched and written
 * blocks, such as where links and children are stored. A member that is not drawn, such as
 * has_children, cannot make a comparison fail.
 */
#pragma once
// A compact picture of blocks for the Markdown tables: "type:text|" per block, rich text
// with its marks (**bold**, _italic_, ~struck~, `code`, [text](url), $equation$), children in
// {…}, and the members that matter per type ([x] checked, (language), (icon), (url)).
#include <boost/json.hpp>
#include <string>
#include <vector>

namespace quillet::content::shape {

// A missing member, a null and a value that is not a string give the same empty result as an empty
// string, so callers can pass if_contains straight in.
inline std::string Str(const boost::json::value* v) {
  return v != nullptr && v->is_string() ? std::string(v->get_string()) : std::string();
}

// Only a real true counts. A null object, a missing key and an explicit false read the same, which
// lets an item without annotations equal one that lists them all as false.
inline bool On(const boost::json::object* a, const char* k) {
  const boost::json::value* v = a != nullptr ? a->if_contains(k) : nullptr;
  return v != nullptr && v->is_bool() && v->get_bool();
}

// Rich text in either form (the service's with plain_text/href, or the one we write);
// neighbouring items with the same marks read as one.
inline std::string Rich(const boost::json::value* rich) {
  struct Item {
    // The marks hold one letter per annotation, added in a fixed order, so two items can be
    // compared as strings whatever order their JSON had.
    std::string text, marks, link, color;
    bool equation = false;
  };
  std::vector<Item> items;
  if (rich == nullptr || !rich->is_array()) return {};
  for (const boost::json::value& element : rich->get_array()) {
    const boost::json::object& item = element.as_object();
    Item it;
    if (item.contains("mention")) {
      // A mention is its kind and what it names; its shown name is the service's to fill.
      const boost::json::object& m = item.at("mention").as_object();
      std::string kind = Str(m.if_contains("type"));
      // A written mention may lack "type", and then its first key is the kind: {"user":{"id":"x"}}
      // becomes "@user:x", the same as a fetched mention that carries a type and a name.
      if (kind.empty() && !m.empty()) kind = m.begin()->key();
      it.text = "@" + kind + boost::json::serialize(m.at(kind));
      if (kind == "date") {
        boost::json::object date = m.at(kind).as_object();
        // A null end or time zone means the same as none, so both are dropped before the date is
        // serialised. The erasing is done on a copy because the input is const.
        for (const char* k : {"end", "time_zone"}) {
          if (date.contains(k) && date.at(k).is_null()) date.erase(k);
        }
        it.text = "@date" + boost::json::serialize(date);
      } else if (kind != "link_preview") {
        it.text = "@" + kind + ":" + Str(m.at(kind).as_object().if_contains("id"));
      }
      // The "m" is never drawn, but it keeps a mention from being merged with plain text beside
      // it.
      it.marks = "m";
    } else if (item.contains("equation")) {
      it.equation = true;
      it.text = Str(item.at("equation").as_object().if_contains("expression"));
      items.push_back(it);
      // Skips the annotation and merging steps, so an equation stays an item of its own and its
      // annotations are not compared.
      continue;
    } else {
      it.text = item.contains("plain_text")
                    ? Str(item.if_contains("plain_text"))
                    : Str(item.at("text").as_object().if_contains("content"));
      it.link = Str(item.if_contains("href"));
      if (it.link.empty() && item.contains("text")) {
        const boost::json::value* l = item.at("text").as_object().if_contains("link");
        if (l != nullptr && l->is_object()) it.link = Str(l->as_object().if_contains("url"));
      }
      if (!it.link.empty() && it.link[0] == '/') it.link = "https://www.notion.so" + it.link;
    }
    const boost::json::value* a = item.if_contains("annotations");
    const boost::json::object* an = a != nullptr ? a->if_object() : nullptr;
    for (const char* mark : {"bold", "italic", "strikethrough", "code", "underline"}) {
      // The first letters b, i, s, c and u are all different, so one character is enough to tell
      // the marks apart.
      if (On(an, mark)) it.marks += mark[0];
    }
    const std::string color = an != nullptr ? Str(an->if_contains("color")) : std::string();
    if (!color.empty() && color != "default") it.color = color;
    if (!items.empty() && !items.back().equation && items.back().marks == it.marks &&
        items.back().link == it.link && items.back().color == it.color) {
      items.back().text += it.text;
    } else {
      items.push_back(it);
    }
  }
  std::string out;
  for (const Item& it : items) {
    if (it.equation) {
      out += "$" + it.text + "$";
      continue;
    }
    std::string text = it.text;
    // Wraps from the inside out in a fixed order: code, underline, colour, strike, italic, bold,
    // link. Bold and italic together thus give **_both_**, however the Markdown nested them.
    if (it.marks.find('c') != std::string::npos) text = "`" + text + "`";
    if (it.marks.find('u') != std::string::npos) text = "+" + text + "+";
    if (!it.color.empty()) text = "<" + it.color + ">" + text + "</>";
    if (it.marks.find('s') != std::string::npos) text = "~" + text + "~";
    if (it.marks.find('i') != std::string::npos) text = "_" + text + "_";
    if (it.marks.find('b') != std::string::npos) text = "**" + text + "**";
    if (!it.link.empty()) text = "[" + text + "](" + it.link + ")";
    out += text;
  }
  return out;
}

// Declared ahead because Block and Blocks call each other.
inline std::string Blocks(const boost::json::array& blocks);

inline std::string Block(const boost::json::object& b) {
  const std::string type = Str(b.if_contains("type"));
  // Throws when the block has no member named after its type, so a malformed block fails the test
  // loudly.
  const boost::json::object& m = b.at(type).as_object();
  std::string out = type;
  if (type == "to_do") out += On(&m, "checked") ? "[x]" : "[ ]";
  if (const std::string color = Str(m.if_contains("color")); !color.empty() && color != "default") {
    out += "{" + color + "}";
  }
  if (On(&m, "is_toggleable")) out += "(toggle)";
  if (type == "code") out += "(" + Str(m.if_contains("language")) + ")";
  if (type == "callout") {
    const boost::json::value* icon = m.if_contains("icon");
    std::string shown;
    if (icon != nullptr && icon->is_object()) {
      const boost::json::object& i = icon->as_object();
      shown = Str(i.if_contains("emoji"));
      for (const char* source : {"external", "file"}) {
        if (const boost::json::value* f = i.if_contains(source); f != nullptr && f->is_object()) {
          shown = Str(f->as_object().if_contains("url"));
        }
      }
    }
    out += "(" + shown + ")";
  }
  if (type == "image" || type == "video" || type == "file" || type == "pdf" || type == "audio") {
    const char* source = m.contains("external") ? "external" : "file";
    out += "(" + Str(m.at(source).as_object().if_contains("url")) + ")";
  }
  if (type == "bookmark" || type == "embed") out += "(" + Str(m.if_contains("url")) + ")";
  if (type == "equation") out += ":" + Str(m.if_contains("expression"));
  if (m.contains("rich_text")) out += ":" + Rich(m.if_contains("rich_text"));
  if (const std::string caption = Rich(m.if_contains("caption")); !caption.empty()) {
    out += "(caption " + caption + ")";
  }
  if (type == "table") {
    out += "(" + std::to_string(m.at("table_width").as_int64()) +
           (On(&m, "has_column_header") ? ",header" : "") + ")";
  }
  if (type == "table_row") {
    for (const boost::json::value& cell : m.at("cells").as_array()) out += ":" + Rich(&cell);
  }
  const boost::json::value* kids = b.if_contains("_children");
  // Fetched blocks keep children under "_children", written ones under "children" inside the
  // type's member. An empty array still draws "{}" while no array draws nothing, so those two do
  // not compare equal.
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
