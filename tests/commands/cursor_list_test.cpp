#include "commands/cursor_list.h"

#include <gtest/gtest.h>

namespace quillet::commands {
namespace {

TEST(DatePart, FirstTenBytesNeverPartOfACharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-03-05T09:47:00.000Z", "2024-03-05"}, {"2024", "2024"}, {"", ""},
      {"2024-03-\xC3\xA9x", "2024-03-\xC3\xA9"},  // é ends at byte 10
      {"2024-03-0\xC3\xA9", "2024-03-0"},         // é would be cut in two
  };
  for (const auto& [timestamp, want] : cases) EXPECT_EQ(DatePart(timestamp), want) << timestamp;
}

}  // namespace
}  // namespace quillet::commands
