#pragma once
// Small pieces the block and page-content commands share.
#include <boost/json/array.hpp>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::commands {

// What `block append` and `block insert` are given for their content.
struct BlockContent {
  std::string_view text;  // the argument after the parent; empty when not given
  std::string_view file;  // --file
  std::string_view type;  // --type
  std::string_view lang;  // --lang
};

// The blocks of `block append` / `block insert`: from --file (Markdown, one block per line),
// or one block from the text argument after the parent, typed with --type and --lang.
Result<boost::json::array> BlocksFromArguments(const BlockContent& content);

}  // namespace quillet::commands
