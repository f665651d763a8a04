/*
 * Runs `db open` with a bare hyphenated ID, then with a full link, and compares what the fake
 * opener was handed: the ID becomes a page address without its hyphens, the link stays as given,
 * and no request reaches the service.
 */
#include <gtest/gtest.h>

#include "commands/page/fake_opener.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

TEST(DbOpenTest, OpensLikePageOpen) {
  FakeNotion fake;
  FakeOpener opener;
  auto r = RunCli(fake, {"db", "open", "81330e48-f097-419f-9c32-30ad309e521e"}, opener.Options());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(opener.WaitForCall(), "1\nhttps://www.notion.so/81330e48f097419f9c3230ad309e521e\n");
  const std::string link = "https://www.notion.so/81330e48f097419f9c3230ad309e521e?v=1";
  r = RunCli(fake, {"db", "open", link}, opener.Options());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(opener.WaitForCall(), "1\n" + link + "\n");
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::testing
