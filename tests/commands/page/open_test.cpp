#include <gtest/gtest.h>

#include "commands/page/fake_opener.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

TEST(PageOpenTest, OpensTheWebAddressWithoutTokenOrRequest) {
  struct Case {
    std::string arg;
    std::string opened;
  };
  const std::string link =
      "https://www.notion.so/Launch-pricing-page-953f8bdd3f6040008de565ba24a56ee9?pvs=4";
  const Case cases[] = {
      {"953f8bdd3f6040008de565ba24a56ee9",
       "https://www.notion.so/953f8bdd3f6040008de565ba24a56ee9"},
      {"953f8bdd-3f60-4000-8de5-65ba24a56ee9",
       "https://www.notion.so/953f8bdd3f6040008de565ba24a56ee9"},
      {link, link},
      {"https://acme.notion.site/Public-953f8bdd3f6040008de565ba24a56ee9",
       "https://acme.notion.site/Public-953f8bdd3f6040008de565ba24a56ee9"},
      // Mentioning the domain is not enough to be handed over as typed: the opener would
      // visit another site or open a local file.
      {"https://evil.example/notion.so/953f8bdd3f6040008de565ba24a56ee9",
       "https://www.notion.so/953f8bdd3f6040008de565ba24a56ee9"},
      {"/tmp/notion.so.desktop", "https://www.notion.so//tmp/notion.so.desktop"},
      {"--help", "https://www.notion.so/help"},
  };
  FakeNotion fake;
  FakeOpener opener;
  for (const Case& c : cases) {
    auto r = RunCli(fake, {"page", "open", "--", c.arg}, opener.Options());
    EXPECT_EQ(r.status, 0) << c.arg << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(opener.WaitForCall(), "1\n" + c.opened + "\n") << c.arg;
  }
  EXPECT_TRUE(fake.Requests().empty());
}

TEST(PageOpenTest, MissingOpenerIsAnError) {
  FakeOpener opener;
  CliOptions options = opener.Options();
  options.env["PATH"] = "/nonexistent";
  auto r = RunCli({"page", "open", "abc"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: exec: \"xdg-open\": executable file not found in $PATH\n");
}

}  // namespace
}  // namespace quillet::testing
