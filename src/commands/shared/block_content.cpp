/*
 * Builds block arrays from a Markdown file, standard input or a single text argument, and picks
 * the block ids out of a reply. BlocksFromArguments chooses the source: a file goes through
 * MarkdownFileBlocks, which reads, parses, reports dropped links and checks limits, while text
 * becomes one block. Bad input comes back as an error before the caller has any blocks to send.
 */
#include "commands/shared/block_content.h"

#include <boost/json/parse.hpp>

#include "util/resolve_id.h"

#include <istream>

#include "content/append_children.h"
#include "content/inline_runs.h"
#include "content/markdown_to_blocks.h"
#include "content/write_blocks.h"
#include "util/read_file.h"

namespace quillet::commands {

Result<std::string> ReadFileOrStdin(const Context& ctx, const std::string& path) {
  if (path != "-") return util::ReadWholeFile(path);
  std::string data;
  char chunk[65536];
  std::istream& in = ctx.In();
  // The last, short read fails yet still delivers bytes, hence the gcount test. Input of 70000
  // bytes arrives as 65536 and then 4464; the third read gets 0 and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    data.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  // Only bad() marks an error here, because a normal end of input sets the fail bit too.
  if (in.bad()) return Fail(ErrorKind::kLocalFile, "read standard input: input/output error");
  return data;
}

namespace {

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// One line for every link left out, so that a long document does not fill the terminal.
void NoteDroppedLinks(const Context& ctx, const content::DroppedLinks& dropped) {
  // Two relative links and one too long read "2 relative links and 1 link over 2000 characters
  // were left out"; a single link takes "was".
  if (dropped.total() == 0) return;
  std::string note = "Note: ";
  if (dropped.relative > 0) {
    note += Count(dropped.relative, "relative link", "relative links");
    if (dropped.too_long > 0) note += " and ";
  }
  if (dropped.too_long > 0) {
    note += Count(dropped.too_long, "link over 2000 characters", "links over 2000 characters");
  }
  note += dropped.total() == 1 ? " was" : " were";
  note +=
      " left out (the service stores only absolute links of up to 2000 characters); their "
      "text is kept";
  // The hint depends on relative links, as a base URL does nothing for one that is too long.
  if (dropped.relative > 0) note += ". --base-url URL makes relative links absolute";
  ctx.Err() << note << "\n";
}

}  // namespace

Result<boost::json::array> MarkdownFileBlocks(const Context& ctx, const std::string& path,
                                              std::string_view base_url) {
  content::MarkdownOptions options;
  if (!base_url.empty()) {
    // Resolving an empty link tests the base alone: an empty result means it is not absolute. This
    // happens before the input is read, so a bad flag does not consume standard input.
    if (content::ResolveLink(base_url, "").empty()) {
      return Fail(ErrorKind::kUsage,
                  "--base-url must be an absolute URL such as "
                  "https://github.com/owner/repo/blob/main/");
    }
    options.base_url = std::string(base_url);
  }
  content::DroppedLinks dropped;
  // The parser counts through this pointer, so `dropped` must outlive the parse and is read only
  // after it.
  options.dropped = &dropped;
  auto data = ReadFileOrStdin(ctx, path);
  if (!data) return Wrap("read file", data.error());
  boost::json::array blocks = content::ParseMarkdownToBlocks(*data, options);
  NoteDroppedLinks(ctx, dropped);
  // Refused before the first request, so that a long document is never left half written.
  if (auto fits = content::CheckBlockLimits(blocks); !fits)
    return Wrap("check blocks", fits.error());
  return blocks;
}

// A file wins over the other arguments: text, type and language are then not looked at.
Result<boost::json::array> BlocksFromArguments(const Context& ctx, const BlockContent& content) {
  const std::string file(content.file);
  if (!file.empty()) return MarkdownFileBlocks(ctx, file, content.base_url);
  if (!content.base_url.empty()) return Fail(ErrorKind::kUsage, "--base-url needs --file");
  const std::string text(content.text);
  std::string type(content.type);
  if (type.empty()) type = "paragraph";
  // Mapped before the comparisons below, so they test the mapped name and not the one typed.
  type = content::MapBlockType(type);
  // A divider is the one type that must come without text; each other type needs some.
  if (type == "divider") {
    if (!text.empty()) return Fail("a divider holds no text: leave out the text argument");
  } else if (text.empty()) {
    return Fail("text content or --file is required");
  }
  // A language given with a type other than code is dropped without an error.
  const std::string language = type == "code" ? std::string(content.lang) : std::string();
  boost::json::array blocks;
  blocks.emplace_back(content::MakeCommandLineBlock(type, text, language));
  return blocks;
}

// Gives one id a line, each with a newline. A reply that does not parse or has no results array
// gives an empty string, which the caller cannot tell from a reply without ids.
std::string CreatedBlockIDs(std::string_view reply) {
  boost::system::error_code ec;
  const boost::json::value decoded = boost::json::parse(reply, ec);
  if (ec || !decoded.is_object()) return {};
  const boost::json::value* results = decoded.get_object().if_contains("results");
  if (results == nullptr || !results->is_array()) return {};
  std::string out;
  for (const boost::json::value& block : results->get_array()) {
    const boost::json::value* id =
        block.is_object() ? block.get_object().if_contains("id") : nullptr;
    // A block without a valid id is skipped and leaves no blank line.
    if (id && id->is_string() && util::IsNotionID(id->get_string()))
      out += std::string(id->get_string()) + "\n";
  }
  return out;
}

}  // namespace quillet::commands
