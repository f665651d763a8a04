#include "commands/shared/read_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet::commands {
namespace {

TEST(ReadAnswerLine, LinesAsTheLoginAndSwitchPromptsReadThem) {
  const std::string longest(64 * 1024 - 1, 'x');
  struct Case {
    std::string input;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"tok\nnext\n", "tok"},
      {"  tok \r\n", "tok"},
      {"last line without newline", "last line without newline"},
      {"\n", ""},
      {longest + "\n", longest},
      {longest, longest},
      // One byte more no longer fits the 64 KiB buffer: read as end of input.
      {longest + "x\n", std::nullopt},
      {longest + "x", std::nullopt},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    EXPECT_EQ(ReadAnswerLine(in), c.line) << c.input.substr(0, 40);
  }
}

}  // namespace
}  // namespace quillet::commands
