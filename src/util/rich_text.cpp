#include "util/rich_text.h"

#include <boost/json.hpp>

#include "util/text.h"

namespace quillet::util {

boost::json::array PlainRichText(std::string_view text) {
  boost::json::array items;
  for (auto& piece : SplitUtf16(text)) {
    boost::json::object content;
    content["content"] = piece;
    boost::json::object item;
    item["text"] = std::move(content);
    items.emplace_back(std::move(item));
  }
  return items;
}

}  // namespace quillet::util
