#pragma once
// What the comment commands read from a comment object.
#include <boost/json/object.hpp>
#include <string>

#include "util/rich_text.h"

namespace quillet::commands {

// The comment's text: the plain text of its rich text.
inline std::string CommentText(const boost::json::object& comment) {
  std::string text;
  util::AppendPlainText(text, comment.if_contains("rich_text"));
  return text;
}

}  // namespace quillet::commands
