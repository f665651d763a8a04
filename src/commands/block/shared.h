#pragma once
// Small pieces the block and page-content commands share.
#include <boost/json/array.hpp>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "core/error.h"

namespace quillet::commands {

// JSON mode output of a write: the raw reply decoded and printed ("parse response: %w").
Result<void> PrintReply(const cli::Invocation& inv, std::string_view raw);

// The whole file; errors read "open PATH: no such file or directory" and the like.
Result<std::string> ReadWholeFile(const std::string& path);

// strerror text in lower case at its start, as errors in this program read.
std::string ErrnoText(int err);

// Writes `text` to the command's standard output.
void WriteOut(const cli::Invocation& inv, std::string_view text);

// The contents of `path`, or of standard input when it is "-".
Result<std::string> ReadFileOrStdin(const cli::Invocation& inv, const std::string& path);

// The blocks of a Markdown file ("-": standard input), checked against the service's limits.
// Errors: "read file: %w", "check blocks: %w".
Result<boost::json::array> MarkdownFileBlocks(const cli::Invocation& inv, const std::string& path);

// The blocks of `block append` / `block insert`: from --file (Markdown; "-" reads stdin),
// or one block from the text argument after the parent, typed with --type and --lang.
Result<boost::json::array> BlocksFromArguments(const cli::Invocation& inv);

}  // namespace quillet::commands
