#pragma once
// Small pieces the block and page-content commands share.
#include <boost/json/array.hpp>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// The contents of `path`, or of the run's standard input when it is "-".
Result<std::string> ReadFileOrStdin(const Context& ctx, const std::string& path);

// The blocks of a Markdown file ("-": standard input), checked against the service's limits
// before anything is sent. Relative links are resolved against `base_url` when given; links
// the service cannot store are dropped (their text kept) and counted in one note on stderr.
// Errors: "read file: %w", "check blocks: %w", a `base_url` that is not an absolute URL.
Result<boost::json::array> MarkdownFileBlocks(const Context& ctx, const std::string& path,
                                              std::string_view base_url = {});

// What `block append` and `block insert` are given for their content.
struct BlockContent {
  std::string_view text;      // the argument after the parent; empty when not given
  std::string_view file;      // --file
  std::string_view type;      // --type
  std::string_view lang;      // --lang
  std::string_view base_url;  // --base-url
};

// The blocks of `block append` / `block insert`: from --file (Markdown; "-" reads standard
// input), or one block from the text argument after the parent, typed with --type and --lang.
Result<boost::json::array> BlocksFromArguments(const Context& ctx, const BlockContent& content);

// The IDs of the blocks an append's reply says were created, one a line (for the line after
// "✓ N block(s) appended", so that a script can go on with them).
std::string CreatedBlockIDs(std::string_view reply);

}  // namespace quillet::commands
