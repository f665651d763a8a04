/*
 * Builds the JSON block objects sent to the service and maps short type names to the service's
 * own. Both block makers get their text array from RichTextFor and pass the finished member to
 * Block, which wraps it under its type. Neither maps the type, so a short name such as "h1" must
 * go through MapBlockType first.
 */
#include "content/write_blocks.h"

#include <array>
#include <utility>

#include "content/code_language.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

json::object Block(std::string_view type, json::object member) {
  // The block takes the member's storage: Boost.JSON moves a value in constant time only between
  // equal storages and copies it otherwise.
  json::object block(member.storage());
  block.reserve(3);
  block.emplace("object", "block");
  block.emplace("type", type);
  block.emplace(type, std::move(member));
  return block;
}

}  // namespace

json::array RichTextFor(std::string_view text, const json::storage_ptr& sp) {
  // Up to 2000 bytes is at most 2000 UTF-16 units: one item, built in place. Longer text
  // goes through the shared splitter.
  if (text.size() > 2000) return json::array(util::PlainRichText(text), sp);
  json::object content(1, sp);
  content.emplace("content", text);
  json::object item(1, sp);
  item.emplace("text", std::move(content));
  json::array rich(sp);
  rich.reserve(1);
  rich.emplace_back(std::move(item));
  return rich;
}

json::object MakeTextBlock(std::string_view blockType, std::string_view text,
                           json::storage_ptr sp) {
  json::object member(2, sp);  // room for a to-do's "checked"
  // Trimmed before RichTextFor measures it, so surrounding blanks don't count towards the 2000
  // bytes: 1998 bytes of text with 5 spaces around still make one item.
  member.emplace("rich_text", RichTextFor(util::TrimSpace(text), sp));
  return Block(blockType, std::move(member));
}

json::object MakeCommandLineBlock(std::string_view blockType, std::string_view text,
                                  std::string_view language) {
  json::object member;
  // A divider holds nothing; the service refuses one with text.
  if (blockType != "divider") member["rich_text"] = RichTextFor(text, member.storage());
  // Compared with the type as given; "code" and "divider" are spelled the same in short and
  // service form.
  if (blockType == "code") member["language"] = NormalizeCodeLanguage(language);
  return Block(blockType, std::move(member));
}

const std::vector<std::string>& CommandLineBlockTypes() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid.
  static const std::vector<std::string> kTypes = {"paragraph", "h1",      "h2",       "h3",
                                                  "todo",      "bullet",  "numbered", "quote",
                                                  "code",      "callout", "divider"};
  return kTypes;
}

std::string CommandLineBlockTypeList() {
  std::string out;
  // The separator goes before each name except the first, when `out` is still empty: "paragraph,
  // h1, h2".
  for (const std::string& t : CommandLineBlockTypes()) out += (out.empty() ? "" : ", ") + t;
  return out;
}

std::string MapBlockType(std::string_view t) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kNames{{
      {"p", "paragraph"},
      {"paragraph", "paragraph"},
      {"h1", "heading_1"},
      {"heading1", "heading_1"},
      {"h2", "heading_2"},
      {"heading2", "heading_2"},
      {"h3", "heading_3"},
      {"heading3", "heading_3"},
      {"todo", "to_do"},
      {"bullet", "bulleted_list_item"},
      {"numbered", "numbered_list_item"},
      {"quote", "quote"},
      {"code", "code"},
      {"callout", "callout"},
  }};
  // The match is exact, case included: "h1" gives "heading_1", but "H1" is returned unchanged.
  for (const auto& [given, service] : kNames) {
    if (given == t) return std::string(service);
  }
  return std::string(t);  // "divider" and the service's own names pass through
}

}  // namespace quillet::content
