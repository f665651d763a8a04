// Help examples are copied and run: an ID in one must be an ID the program takes.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "commands/root.h"
#include "util/resolve_id.h"

namespace quillet::commands {
namespace {

void CheckExamples(const cli::Command& cmd) {
  // Words made of hex digits and dashes that are long enough to be meant as an ID.
  static const std::regex kIdLike(R"(\b[0-9a-fA-F][0-9a-fA-F-]{5,}\b)");
  const std::string& help = cmd.long_help;
  const std::size_t examples = help.find("Examples:");
  if (examples != std::string::npos) {
    const std::string text = help.substr(examples);
    for (std::sregex_iterator it(text.begin(), text.end(), kIdLike), end; it != end; ++it) {
      const std::string word = it->str();
      if (word.find_first_of("abcdefABCDEF") == std::string::npos && word.size() < 32)
        continue;  // a number, a date
      EXPECT_TRUE(util::IsNotionID(word)) << cmd.Path() << ": " << word;
    }
  }
  for (const auto& child : cmd.children()) CheckExamples(*child);
}

TEST(HelpExamples, IdsAreIdsTheProgramTakes) {
  auto root = NewRootCmd();
  CheckExamples(*root);
}

}  // namespace
}  // namespace quillet::commands
