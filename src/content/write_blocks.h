#pragma once
// The block objects the program writes, and the short type names of --type.
#include <boost/json/object.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::content {

// {"object":"block","type":T,T:{"rich_text":[...]}} with the text trimmed. Text over the
// service's per-item limit becomes several consecutive rich-text items.
boost::json::object MakeTextBlock(std::string_view blockType, std::string_view text,
                                  boost::json::storage_ptr sp = {});

// The rich-text array the program writes for `text`, allocated from `sp`.
boost::json::array RichTextFor(std::string_view text, const boost::json::storage_ptr& sp);

// A block from a command-line text: the text is sent as typed (not trimmed); a code block
// also carries its language as the service names it ("sh" → "shell"; "plain text" when empty
// or unknown); a divider carries neither.
boost::json::object MakeCommandLineBlock(std::string_view blockType, std::string_view text,
                                         std::string_view language);

// "h1" → "heading_1", "todo" → "to_do" …; unknown names pass through unchanged.
std::string MapBlockType(std::string_view t);

// The short --type names the block commands offer (MapBlockType takes a few more spellings
// and the service's own names).
const std::vector<std::string>& CommandLineBlockTypes();

// CommandLineBlockTypes joined with ", ", for help texts.
std::string CommandLineBlockTypeList();

}  // namespace quillet::content
