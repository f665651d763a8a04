#pragma once
// Fenced code blocks at the top level of a Markdown text, as CommonMark tells them: what
// opens one and what closes it. A reader that splits a text by lines must know which lines
// are code, or a line of code that looks like markup is taken as markup.
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillet::content {

struct CodeFence {
  char mark = '`';         // '`' or '~'
  std::size_t length = 0;  // three or more
};

// The fence this line opens: up to three spaces, then three or more backticks or tildes;
// after backticks the rest of the line holds no backtick.
std::optional<CodeFence> OpeningFence(std::string_view line);

// Whether this line closes `fence`: up to three spaces, at least as many of the same mark,
// then only blanks.
bool ClosesFence(std::string_view line, const CodeFence& fence);

}  // namespace quillet::content
