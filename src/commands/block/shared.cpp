/*
 * Turns a command's content arguments into a JSON array of blocks, by parsing a Markdown file or
 * by building one block from text.
 */
#include "commands/block/shared.h"

#include "content/markdown_to_blocks.h"
#include "content/write_blocks.h"
#include "util/read_file.h"

namespace quillet::commands {

Result<boost::json::array> BlocksFromArguments(const BlockContent& content) {
  const std::string file(content.file);
  // A file takes precedence: text, type and lang are then not looked at.
  if (!file.empty()) {
    auto data = util::ReadWholeFile(file);
    if (!data) return Wrap("read file", data.error());
    return content::parseMarkdownToBlocks(*data);
  }
  const std::string text(content.text);
  if (text.empty()) return Fail("text content or --file is required");
  std::string type(content.type);
  if (type.empty()) type = "paragraph";
  type = content::mapBlockType(type);
  // For a type other than code, lang is dropped without an error.
  const std::string language = type == "code" ? std::string(content.lang) : std::string();
  boost::json::array blocks;
  blocks.emplace_back(content::makeCommandLineBlock(type, text, language));
  return blocks;
}

}  // namespace quillet::commands
