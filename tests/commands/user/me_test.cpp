/*
 * Runs the user me command through RunCli against a scripted FakeNotion and checks the exit
 * status, both output streams and the requests that arrived. A test scripts the reply first, then
 * runs the command, then reads what the fake recorded. The failure tests expect status 1, an empty
 * standard output and a message on standard error.
 */
#include <gtest/gtest.h>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

TEST(UserMe, ShowsTheBotAndItsWorkspace) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  // Extra words after the command are accepted and ignored.
  auto r = RunCli(fake, {"user", "me", "extra", "words"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "🤖 Workspace Helper\n"
            "ID:             6704e624-9338-4232-a2d6-9f4495c1376f\n"
            "Workspace:      Northwind Studio\n");
  EXPECT_EQ(r.err, "");
  auto requests = fake.Requests();
  // Stops the test unless exactly one request arrived; the lines below index requests[0].
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v1/users/me");
  EXPECT_EQ(requests[0].Header("authorization"), "Bearer secret_test_token");
}

TEST(UserMe, JsonModePrintsTheWholeReply) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  auto r = RunCli(fake, {"user", "me", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The expected text is the fixture itself, indented again, so a member that the command dropped
  // or reordered would show.
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("user_me.json")) + "\n");
  // A limit beyond 32 bits stays an exact integer.
  EXPECT_NE(r.out.find("\"max_file_upload_size_in_bytes\": 5368709120"), std::string::npos);
}

TEST(UserMe, MissingOrMistypedMembersPrintEmpty) {
  // Three ways to lack a workspace name: no bot member, a bot that is an array, and a name that is
  // a number. All give status 0 and the bare label with its padding.
  for (const char* body :
       {R"({"object":"user","id":"u1","name":"Bot"})",
        R"({"object":"user","id":"u1","name":"Bot","bot":[]})",
        R"({"object":"user","id":"u1","name":"Bot","bot":{"workspace_name":3}})"}) {
    FakeNotion fake;
    fake.On("GET", "/v1/users/me", 200, body);
    auto r = RunCli(fake, {"user", "me"});
    EXPECT_EQ(r.status, 0) << body;
    EXPECT_EQ(r.out, "🤖 Bot\nID:             u1\nWorkspace:      \n") << body;
  }
}

TEST(UserMe, ErrorsPassThroughUnprefixed) {
  FakeNotion fake;
  fake.OnJson("GET", "/v1/users/me", FixtureJson("errors.json").at("unauthorized"), 401);
  auto r = RunCli(fake, {"user", "me"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: unauthorized: API token is invalid.\n"
            "  → Run 'quillet auth login' to authenticate, or check your token\n");
}

TEST(UserMe, NoTokenFailsBeforeAnyRequest) {
  FakeNotion fake;
  CliOptions options;
  options.env["NOTION_TOKEN"] = "<unset>";
  auto r = RunCli(fake, {"user", "me"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: not authenticated. Run 'quillet auth login' or set "
            "NOTION_TOKEN\n");
  EXPECT_TRUE(fake.Requests().empty());
}

TEST(UserMe, ReplyThatIsNotAnObjectIsAnError) {
  FakeNotion fake;
  // The reply is valid JSON and its element looks like a user, so only the outer array is wrong.
  fake.On("GET", "/v1/users/me", 200, R"([{"object":"user"}])");
  auto r = RunCli(fake, {"user", "me"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("Error: ")) << r.err;
}

}  // namespace
}  // namespace quillet::testing
