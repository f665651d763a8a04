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
      // Hex and hyphens that do not end in 32 digits name nothing.
      {"https://notion.so/1429989f-e8ac-4eff-bc8f-57f5-486db54",
       "https://notion.so/1429989f-e8ac-4eff-bc8f-57f5-486db54"},
      // The path's last 32 digits are the ID, whatever hex comes before them.
      {"https://notion.so/x" + hex + "ab", "29989fe8-ac4e-ffbc-8f57-f56486db54ab"},
      // The lazy run does not cross a newline; a later link on the next line still counts.
      {"notion.so/\n" + hex, "notion.so/\n" + hex},
      {"notion.so/\nhttps://notion.site/" + hex, dashed},
      // A domain without its slash never starts a match.
      {"notion.so" + hex, "notion.so" + hex},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveID(c.in), c.want) << c.in;
}

// Links as people copy them: titles that end in digits or hex letters, workspace slugs, the
// public site, a page opened over a database, views, fragments.
TEST(ResolveID, RealLinkShapes) {
  const std::string id = "a1dbd6924bbb47aa8391f6066467fc95";
  const std::string dashed = "a1dbd692-4bbb-47aa-8391-f6066467fc95";
  const std::string view = "0123456789abcdef0123456789abcdef";
  const std::string block = "b10c0000000040008000000000000001";
  const std::string block_dashed = "b10c0000-0000-4000-8000-000000000001";
  const struct {
    std::string in, page, block;
  } cases[] = {
      {"https://www.notion.so/Roadmap-2026-" + id, dashed, dashed},
      {"https://www.notion.so/Release-0-1-" + id, dashed, dashed},
      {"https://www.notion.so/Meeting-Notes-12-03-" + id, dashed, dashed},
      {"https://www.notion.so/Cafe-" + id, dashed, dashed},
      {"https://www.notion.so/Face-" + id, dashed, dashed},
      {"https://www.notion.so/acme/Deadbeef-" + id + "/", dashed, dashed},
      {"https://www.notion.so/acme/" + dashed, dashed, dashed},
      {"https://acme.notion.site/Roadmap-2026-" + id + "?pvs=4", dashed, dashed},
      {"https://www.notion.so/" + id + "?v=" + view, dashed, dashed},
      {"https://www.notion.so/" + view + "?v=" + view + "&p=" + id + "&pm=s", dashed, dashed},
      {"https://www.notion.so/Roadmap-2026-" + id + "#" + block, dashed, block_dashed},
      {"https://www.notion.so/Roadmap-2026-" + id + "?pvs=4#" + block_dashed, dashed, block_dashed},
      // A fragment that is no ID (a heading anchor) is ignored.
      {"https://www.notion.so/Roadmap-2026-" + id + "#intro", dashed, dashed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveID(c.in), c.page) << c.in;
    auto as_page = ResolveIDArg(c.in);
    ASSERT_TRUE(as_page.has_value()) << c.in;
    EXPECT_EQ(*as_page, c.page) << c.in;
    auto as_block = ResolveBlockIDArg(c.in);
    ASSERT_TRUE(as_block.has_value()) << c.in;
    EXPECT_EQ(*as_block, c.block) << c.in;
  }
}

TEST(ResolveID, LeftmostDomainWins) {
  const std::string other = "aaaaaaaabbbbccccddddeeeeeeeeeeee";
  EXPECT_EQ(ResolveID("notion.site/x" + other + " notion.so/" + kHex),
            "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
}

TEST(ResolveID, MegabyteArgumentsStayLinear) {
  // Many domain starts with no identifier anywhere: a quadratic search would crawl.
  std::string crafted;
  while (crafted.size() < (1u << 20)) crafted += "notion.so/abcdef0123 ";
  crafted += "zz";
  EXPECT_TRUE(ResolveID(crafted) == crafted);  // no EXPECT_EQ: a failure would print 1 MB
  const std::string found = crafted + " notion.so/" + kHex;
  EXPECT_EQ(ResolveID(found), kDashed);
}

TEST(FormatUUID, DashesOnlyThirtyTwoDigits) {
  EXPECT_EQ(FormatUUID(kHex), kDashed);
  EXPECT_EQ(FormatUUID("1429-989f"), "1429989f");
}

}  // namespace
}  // namespace quillet::util
