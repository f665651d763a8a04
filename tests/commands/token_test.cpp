/*
 * Checks where GetToken finds the token, using a temporary HOME and the Context's own env map. A
 * non-empty NOTION_TOKEN wins, even over a file that cannot be parsed; otherwise the config file
 * decides, through its current profile, the default profile or the older top-level token. The
 * failing cases, a malformed file among them, all give the same kNotAuthenticated message.
 */
#include <gtest/gtest.h>

#include "commands/root.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

constexpr const char* kNotAuthenticated =
    "not authenticated. Run 'quillet auth login' or set NOTION_TOKEN";

struct TokenCase {
  const char* name;
  const char* file;       // nullptr: no file
  const char* env_token;  // nullptr: unset
  const char* want;       // nullptr: the not-authenticated error
};

TEST(GetToken, Precedence) {
  const TokenCase cases[] = {
      {"env wins over a missing file", nullptr, "  env-tok ", "  env-tok "},
      {"env wins over an invalid file", "{bad", "env-tok", "env-tok"},
      {"empty env is ignored", R"({"token": "old"})", "", "old"},
      {"no file", nullptr, nullptr, nullptr},
      {"invalid file", "{bad", nullptr, nullptr},
      {"older layout", R"({"token": "old"})", nullptr, "old"},
      {"current profile", R"({"current_profile": "w", "profiles": {"w": {"token": "tw"}}})",
       nullptr, "tw"},
      {"default when no current",
       R"({"profiles": {"a": {"token": "ta"}, "default": {"token": "td"}}})", nullptr, "td"},
      {"no default, no older token",
       R"({"profiles": {"a": {"token": "ta"}, "b": {"token": "tb"}}})", nullptr, nullptr},
      {"empty current token beats the older token",
       R"({"current_profile": "a", "profiles": {"a": {"token": ""}}, "token": "old"})", nullptr,
       nullptr},
      {"null profile entry", R"({"profiles": {"default": null}})", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps one case's config file from being read by the next.
    testing::TempDir home;
    Context ctx;
    ctx.env["HOME"] = home.path();
    // Set only when given, because unset and empty are separate cases.
    if (c.env_token != nullptr) ctx.env["NOTION_TOKEN"] = c.env_token;
    if (c.file != nullptr) home.Write(".config/quillet/config.json", c.file, 0600);
    auto token = GetToken(ctx);
    if (c.want == nullptr) {
      ASSERT_FALSE(token) << c.name;
      EXPECT_EQ(token.error().message(), kNotAuthenticated) << c.name;
    } else {
      // ASSERT leaves the test here on failure, before *token is read without a value.
      ASSERT_TRUE(token) << c.name;
      EXPECT_EQ(*token, c.want) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillet
