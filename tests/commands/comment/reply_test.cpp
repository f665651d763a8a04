// comment reply: reads the thread from the comment, then posts into it.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet {
namespace {

using testing::FakeNotion;
using testing::Fixture;
using testing::FixtureJson;
using testing::RunCli;

// The IDs in this file are typed both with and without hyphens. The fake's routes use the same
// spelling as the argument, because the command sends it as typed.
constexpr const char* kComment = "6549c577-aae5-48c2-bc28-f20c1bd08d09";
// The discussion_id held by comment.json. It is expected both in the posted body and in the
// printed result.
constexpr const char* kThread = "f22100a3-dd65-4b2e-af90-c08d1471c94d";

TEST(CommentReply, PostsIntoTheThreadOfTheComment) {
  FakeNotion fake;
  // Repeated because the JSON run at the end reads the same comment again.
  fake.OnFixture("GET", std::string("/v1/comments/") + kComment, "comment.json").Repeatedly();
  auto created = FixtureJson("comment.json").as_object();
  // A new ID tells the created reply from the comment it answers, so the output check would catch
  // the wrong one being printed. The thread stays the one copied from the fixture.
  created["id"] = "0b7e1c55-0000-4000-8000-000000000001";
  fake.OnJson("POST", "/v1/comments", created).Repeatedly();
  auto r = RunCli(fake, {"comment", "reply", kComment, "Thanks for the feedback!"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ Reply added\n"
            "ID:             0b7e1c55-0000-4000-8000-000000000001\n"
            "Discussion:     f22100a3-dd65-4b2e-af90-c08d1471c94d\n");
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[1].method, "POST");
  // Compared as parsed values, so spacing and member order do not matter, but an extra member
  // would fail. The comment's own ID must not be sent, only its thread.
  EXPECT_EQ(
      reqs[1].Json(),
      boost::json::parse(std::string(R"({"discussion_id":")") + kThread +
                         R"(","rich_text":[{"text":{"content":"Thanks for the feedback!"}}]})"));

  auto json = RunCli(fake, {"comment", "reply", kComment, "x", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, *render::Indented(created) + "\n");
}

TEST(CommentReply, NoThreadNoPost) {
  // Each entry but the first is JSON text for an unusable thread: a null, a number and a string
  // with nothing in it. All must end in the same error as a missing member.
  for (const char* thread : {"", "null", "42", R"("")"}) {
    auto comment = FixtureJson("comment.json").as_object();
    // An entry without characters is no JSON and could not be parsed below, so it is used to mean
    // that the member is removed.
    if (*thread == '\0') {
      comment.erase("discussion_id");
    } else {
      comment["discussion_id"] = boost::json::parse(thread);
    }
    FakeNotion fake;
    fake.OnJson("GET", "/v1/comments/e99a18c428cb38d5f260853678922e03", comment);
    auto r = RunCli(fake, {"comment", "reply", "e99a18c428cb38d5f260853678922e03", "hi"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Error: could not find discussion_id on comment e99a18c428cb38d5f260853678922e03\n");
    // The one request is the read of the comment. A second would mean that a reply was posted
    // without a thread.
    EXPECT_EQ(fake.Requests().size(), 1u) << thread;
  }
}

TEST(CommentReply, Failures) {
  const std::string not_found =
      boost::json::serialize(FixtureJson("errors.json").at("object_not_found"));
  // The cases follow the command's steps: read the comment, parse it, post, parse the answer. The
  // prefix tells which step failed. In the last case the POST was answered with 200, so exit
  // status 1 alone does not mean that no reply was created.
  struct Case {
    int get_status;
    std::string get_body;
    int post_status;  // 0: no reply is posted
    std::string post_body;
    std::string error_prefix;
  } cases[] = {
      {404, not_found, 0, "", "Error: get comment: object_not_found: "},
      {200, "[]", 0, "", "Error: parse comment: "},
      {200, Fixture("comment.json"), 400,
       boost::json::serialize(FixtureJson("errors.json").at("validation_error_unknown_member")),
       "Error: post reply: validation_error: "},
      {200, Fixture("comment.json"), 200, "<html>", "Error: parse response: "},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.On("GET", "/v1/comments/e99a18c428cb38d5f260853678922e03", c.get_status, c.get_body);
    if (c.post_status != 0) fake.On("POST", "/v1/comments", c.post_status, c.post_body);
    auto r = RunCli(fake, {"comment", "reply", "e99a18c428cb38d5f260853678922e03", "hi"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // message is left open.
    EXPECT_EQ(r.err.rfind(c.error_prefix, 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace quillet
