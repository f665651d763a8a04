/*
 * Reads a block by checked lookups: the caller takes the type from BlockType and passes it back to
 * name the member holding the text, whose key TextKey picks.
 */
#include "content/block_text.h"

#include <boost/json/array.hpp>
#include <boost/json/string.hpp>

#include "util/rich_text.h"

namespace quillet::content {

namespace json = boost::json;

std::string_view BlockType(const json::object& block) {
  const json::value* type = block.if_contains("type");
  if (type == nullptr || !type->is_string()) return {};
  // The view points into `block`, so it dangles once the block is destroyed or this string
  // changes.
  return type->get_string();
}

std::string_view TextKey(std::string_view type) {
  // Meeting notes (called transcription before 2026-03-11) have a title, not rich text.
  return type == "meeting_notes" || type == "transcription" ? "title" : "rich_text";
}

void AppendBlockText(std::string& out, const json::object& block, std::string_view type) {
  if (type.empty()) return;
  const json::value* member = block.if_contains(type);
  if (member == nullptr || !member->is_object()) return;
  // For "paragraph" this reads block["paragraph"]["rich_text"]; a missing key passes a null
  // pointer on, so AppendPlainText must accept one.
  util::AppendPlainText(out, member->get_object().if_contains(TextKey(type)));
}

std::string BlockText(const json::object& block, std::string_view type) {
  std::string text;
  AppendBlockText(text, block, type);
  return text;
}

std::string_view NestedString(const json::object& block, std::string_view outer,
                              std::string_view key) {
  const json::value* member = block.if_contains(outer);
  if (member == nullptr || !member->is_object()) return {};
  const json::value* value = member->get_object().if_contains(key);
  // The kind is tested first because get_string() requires a value that already holds a string.
  if (value == nullptr || !value->is_string()) return {};
  return value->get_string();
}

}  // namespace quillet::content
