#pragma once
// What the comment commands read from a comment object.
#include <boost/json/object.hpp>
#include <string>

namespace quillet::commands {

// The comment's text: the `plain_text` of its rich-text pieces joined with nothing between
// them; pieces without a string `plain_text` add nothing.
inline std::string CommentText(const boost::json::object& comment) {
  std::string text;
  const auto* rich_text = comment.if_contains("rich_text");
  if (rich_text == nullptr || !rich_text->is_array()) return text;
  for (const auto& piece : rich_text->as_array()) {
    const auto* obj = piece.if_object();
    if (obj == nullptr) continue;
    const auto* plain = obj->if_contains("plain_text");
    if (plain != nullptr && plain->is_string()) text += plain->as_string();
  }
  return text;
}

}  // namespace quillet::commands
