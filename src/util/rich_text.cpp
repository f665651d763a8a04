/*
 * Converts between plain text and rich-text JSON arrays. The two directions use different members:
 * PlainRichText writes text.content, while AppendPlainText and its wrapper PlainText read
 * plain_text, so an array built here reads back as empty text.
 */
#include "util/rich_text.h"

#include <boost/json.hpp>

#include "util/text.h"

namespace quillet::util {

boost::json::array PlainRichText(std::string_view text) {
  boost::json::array items;
  // SplitUtf16 returns at least one piece, so empty text gives one item with empty content, not an
  // empty array.
  for (auto& piece : SplitUtf16(text)) {
    boost::json::object content;
    content["content"] = piece;
    boost::json::object item;
    item["text"] = std::move(content);
    items.emplace_back(std::move(item));
  }
  return items;
}

void AppendPlainText(std::string& out, const boost::json::value* rich_text) {
  if (rich_text == nullptr || !rich_text->is_array()) return;
  for (const boost::json::value& element : rich_text->get_array()) {
    const boost::json::object* item = element.if_object();
    if (item == nullptr) continue;
    const boost::json::value* plain = item->if_contains("plain_text");
    if (plain != nullptr && plain->is_string()) out.append(plain->get_string());
  }
}

std::string PlainText(const boost::json::value& rich_text) {
  std::string text;
  AppendPlainText(text, &rich_text);
  return text;
}

}  // namespace quillet::util
