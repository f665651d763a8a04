#include "util/resolve_id.h"

#include <gtest/gtest.h>

namespace quillet::util {
namespace {

constexpr const char* kHex = "1429989fe8ac4effbc8f57f56486db54";
constexpr const char* kDashed = "1429989f-e8ac-4eff-bc8f-57f56486db54";

TEST(ResolveID, Cases) {
  const std::string hex = kHex, dashed = kDashed;
  const struct {
    std::string in, want;
  } cases[] = {
      {"  " + hex + "\t\n", hex},
      {dashed, dashed},
      {"1429989f-e8ac4effbc8f57f56486db54", "1429989f-e8ac4effbc8f57f56486db54"},
      {"\u3000" + dashed + "\u00a0", dashed},
      {"https://www.notion.so/acme/Launch-plan-" + hex, dashed},
      {"https://www.notion.so/acme/Launch-plan-" + hex + "?pvs=4", dashed},
      {"https://acme.notion.site/Launch-plan-" + hex, dashed},
      {"https://www.notion.so/" + hex + "?v=aaaaaaaabbbbccccddddeeeeeeeeeeee", dashed},
      {"https://www.notion.so/acme/" + dashed, dashed},
      {"https://www.notion.so/Page-1429989FE8AC4EFFBC8F57F56486DB54",
       "https://www.notion.so/Page-1429989FE8AC4EFFBC8F57F56486DB54"},
      {"hello", "hello"},
      {"notion.so", "notion.so"},
      // 36 of hex and hyphens but not four hyphens: hyphen-free, 31 or 33 characters.
      {"https://notion.so/1429989f-e8ac-4eff-bc8f-57f5-486db54", "1429989fe8ac4effbc8f57f5486db54"},
      {"https://notion.so/1429-989f-e8ac-4eff-bc8f-57f56486db5", "1429989fe8ac4effbc8f57f56486db5"},
      // A run of 32 hex digits further left within a longer hex run is taken first.
      {"https://notion.so/x" + hex + "ab", dashed},
      // The lazy run does not cross a newline; a later link on the next line still counts.
      {"notion.so/\n" + hex, "notion.so/\n" + hex},
      {"notion.so/\nhttps://notion.site/" + hex, dashed},
      // A domain without its slash never starts a match.
      {"notion.so" + hex, "notion.so" + hex},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveID(c.in), c.want) << c.in;
}

TEST(ResolveID, LeftmostDomainWins) {
  const std::string other = "aaaaaaaabbbbccccddddeeeeeeeeeeee";
  EXPECT_EQ(ResolveID("notion.site/x" + other + " notion.so/" + kHex), "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
}

TEST(ResolveID, MegabyteArgumentsStayLinear) {
  // Many domain starts with no identifier anywhere: a quadratic search would crawl.
  std::string crafted;
  while (crafted.size() < (1u << 20)) crafted += "notion.so/abcdef0123 ";
  crafted += "zz";
  EXPECT_TRUE(ResolveID(crafted) == crafted);  // no EXPECT_EQ: a failure would print 1 MB
  const std::string found = crafted + kHex;
  EXPECT_EQ(ResolveID(found), kDashed);
}

TEST(FormatUUID, DashesOnlyThirtyTwoDigits) {
  EXPECT_EQ(formatUUID(kHex), kDashed);
  EXPECT_EQ(formatUUID("1429-989f"), "1429989f");
}

}  // namespace
}  // namespace quillet::util
