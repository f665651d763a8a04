/*
 * Tells where fenced code starts and ends, one line at a time: the mark and run length that
 * OpeningFence returns are what ClosesFence measures later lines against, and the caller keeps
 * them in between.
 */
#include "content/markdown_fence.h"

namespace quillet::content {

namespace {

// The line without its indentation, when that is at most three spaces (a tab, or four
// spaces, make it indented code).
std::optional<std::string_view> WithinIndent(std::string_view line) {
  std::size_t spaces = 0;
  while (spaces < line.size() && line[spaces] == ' ') ++spaces;
  if (spaces > 3 || (spaces < line.size() && line[spaces] == '\t')) return std::nullopt;
  return line.substr(spaces);
}

std::size_t RunOf(std::string_view s, char c) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == c) ++n;
  return n;
}

}  // namespace

std::optional<CodeFence> OpeningFence(std::string_view line) {
  const std::optional<std::string_view> rest = WithinIndent(line);
  // A blank line of up to three spaces leaves an empty view, so emptiness is tested before the
  // first character is read.
  if (!rest || rest->empty() || ((*rest)[0] != '`' && (*rest)[0] != '~')) return std::nullopt;
  const char mark = (*rest)[0];
  const std::size_t length = RunOf(*rest, mark);
  if (length < 3) return std::nullopt;
  // "```a```" is inline code in a paragraph, not a fence; "~~~ a`b" still opens one.
  if (mark == '`' && rest->substr(length).find('`') != std::string_view::npos) return std::nullopt;
  return CodeFence{mark, length};
}

bool ClosesFence(std::string_view line, const CodeFence& fence) {
  const std::optional<std::string_view> rest = WithinIndent(line);
  if (!rest) return false;
  const std::size_t length = RunOf(*rest, fence.mark);
  // A block opened with four backticks can thus hold a line of three; another mark counts as a run
  // of 0.
  if (length < fence.length) return false;
  for (char c : rest->substr(length)) {
    // The '\r' lets a line cut at '\n' from CRLF text still close.
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

}  // namespace quillet::content
