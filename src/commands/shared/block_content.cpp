#include "commands/shared/block_content.h"

#include <istream>

#include "content/append_children.h"
#include "content/markdown_to_blocks.h"
#include "content/write_blocks.h"
#include "util/read_file.h"

namespace quillet::commands {

Result<std::string> ReadFileOrStdin(const Context& ctx, const std::string& path) {
  if (path != "-") return util::ReadWholeFile(path);
  std::string data;
  char chunk[65536];
  std::istream& in = ctx.In();
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    data.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return Fail(ErrorKind::kLocalFile, "read standard input: input/output error");
  return data;
}

Result<boost::json::array> MarkdownFileBlocks(const Context& ctx, const std::string& path) {
  auto data = ReadFileOrStdin(ctx, path);
  if (!data) return Wrap("read file", data.error());
  boost::json::array blocks = content::parseMarkdownToBlocks(*data);
  // Refused before the first request, so that a long document is never left half written.
  if (auto fits = content::CheckBlockLimits(blocks); !fits)
    return Wrap("check blocks", fits.error());
  return blocks;
}

Result<boost::json::array> BlocksFromArguments(const Context& ctx, const BlockContent& content) {
  const std::string file(content.file);
  if (!file.empty()) return MarkdownFileBlocks(ctx, file);
  const std::string text(content.text);
  std::string type(content.type);
  if (type.empty()) type = "paragraph";
  type = content::mapBlockType(type);
  if (type == "divider") {
    if (!text.empty()) return Fail("a divider holds no text: leave out the text argument");
  } else if (text.empty()) {
    return Fail("text content or --file is required");
  }
  const std::string language = type == "code" ? std::string(content.lang) : std::string();
  boost::json::array blocks;
  blocks.emplace_back(content::makeCommandLineBlock(type, text, language));
  return blocks;
}

}  // namespace quillet::commands
