/*
 * Runs page restore against a scripted fake service and checks exit status, output and error
 * prefix when the PATCH is refused and when the reply is not JSON.
 */
#include <gtest/gtest.h>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";

TEST(PageRestoreTest, ErrorsNameTheCommand) {
  FakeNotion fake;
  // The service's error code follows the command's own prefix, so the message names both the
  // failed step and the cause.
  fake.OnJson("PATCH", std::string("/v1/pages/") + kPage,
              FixtureJson("errors.json").at("restricted_resource"), 403);
  auto r = RunCli(fake, {"page", "restore", kPage});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: restore page: restricted_resource: ")) << r.err;

  // Text mode does not need the reply; JSON mode must decode it.
  FakeNotion html;
  // Repeatedly lets one scripted reply answer both runs below.
  html.On("PATCH", std::string("/v1/pages/") + kPage, 200, "<html>").Repeatedly();
  r = RunCli(html, {"page", "restore", kPage});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Page restored\n");
  r = RunCli(html, {"page", "restore", kPage, "--format", "json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("Error: parse response: ")) << r.err;
}

}  // namespace
}  // namespace quillet::testing
