#pragma once
// Reading the parts of a service block that the renderers show. Missing members or members of
// another kind count as absent: empty text, false.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

namespace quillet::content {

// The block's `type`, empty when missing or not a string.
std::string_view BlockType(const boost::json::object& block);

// The member of a block's type object that holds its text: "rich_text", or "title" for
// meeting notes.
std::string_view TextKey(std::string_view type);

// Appends the text of a block: the rich text `rich_text` inside the member named after its type.
void AppendBlockText(std::string& out, const boost::json::object& block, std::string_view type);
std::string BlockText(const boost::json::object& block, std::string_view type);

// A string member of an object member (`block[outer][key]`), empty when absent.
std::string_view NestedString(const boost::json::object& block, std::string_view outer,
                              std::string_view key);

// The indentation prefix: two spaces per level.
inline void AppendIndent(std::string& out, int indent) {
  if (indent > 0) out.append(static_cast<std::size_t>(indent) * 2, ' ');
}

}  // namespace quillet::content
