// The fake itself: a test that makes one request too many, or leaves a scripted reply unused,
// must fail.
#include "support/fake_notion.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <httplib.h>

namespace quillet::testing {
namespace {

// Opens a new client for each call and returns -1 when no HTTP response came back, which no
// expected status equals.
int Get(const FakeNotion& fake, const std::string& target, std::string* body = nullptr) {
  httplib::Client client("127.0.0.1", fake.Port());
  auto res = client.Get(target);
  if (!res) return -1;
  if (body) *body = res->body;
  return res->status;
}

// One scripted GET: its target, its status, and whether it may answer again.
struct Script {
  std::string target;
  int status;
  bool repeatedly = false;
};

struct StrictCase {
  const char* name;
  std::vector<Script> script;
  std::vector<std::string> requests;
  std::vector<int> statuses;          // what each request got
  std::vector<std::string> problems;  // what Verify reports, in order
};

TEST(FakeNotionTest, EachReplyAnswersOnceAndTeardownReportsTheRest) {
  // In the fallback case both routes match the first request, and the exact one answers 201
  // because it was scripted first. Its queue is then empty, so the second request passes on to the
  // path route and gets 202.
  const std::vector<StrictCase> cases = {
      {"each reply once, in order",
       {{"/v1/users/me", 200}, {"/v1/users/me", 201}},
       {"/v1/users/me", "/v1/users/me"},
       {200, 201},
       {}},
      {"one request too many",
       {{"/v1/users/me", 200}},
       {"/v1/users/me", "/v1/users/me?x=1"},
       {200, 404},
       {"unexpected request GET /v1/users/me?x=1"}},
      {"a reply left unused",
       {{"/v1/users/me", 200}, {"/v1/users/me", 500}},
       {"/v1/users/me"},
       {200},
       {"unused reply 2 of 2 for GET /v1/users/me"}},
      {"a repeatable reply keeps answering",
       {{"/v1/users", 200, true}},
       {"/v1/users", "/v1/users", "/v1/users?page_size=1"},
       {200, 200, 200},
       {}},
      {"a repeatable reply must still answer once",
       {{"/v1/users", 200, true}},
       {},
       {},
       {"unused reply 1 of 1 for GET /v1/users"}},
      {"a spent exact target falls back to the path",
       {{"/v1/users?page_size=1", 201}, {"/v1/users", 202}},
       {"/v1/users?page_size=1", "/v1/users?page_size=1"},
       {201, 202},
       {}},
      {"nothing scripted", {}, {"/v1/pages/p1"}, {404}, {"unexpected request GET /v1/pages/p1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake lives inside the lambda so that its destructor, and the failure it records, happen
    // before `run` returns.
    auto run = [&] {
      FakeNotion fake;
      for (const auto& s : c.script) {
        auto scripted = fake.On("GET", s.target, s.status, "{}");
        if (s.repeatedly) scripted.Repeatedly();
      }
      std::vector<int> statuses;
      for (const auto& target : c.requests) statuses.push_back(Get(fake, target));
      EXPECT_EQ(statuses, c.statuses);
      // Reading the problems here leaves the destructor's report intact, which the failing cases
      // depend on.
      EXPECT_EQ(fake.Problems(), c.problems);
    };
    // The macro below demands exactly one non-fatal failure, so cases without problems must run
    // outside it. It also means that a wrong status in a failing case adds a second failure and is
    // not swallowed.
    if (c.problems.empty()) {
      run();
    } else {
      // The destructor turns the problems into one failure of the test that owns the fake.
      EXPECT_NONFATAL_FAILURE(run(), c.problems.front());
    }
  }
}

TEST(FakeNotionTest, AnUnexpectedRequestGetsANotFoundReplyNamingIt) {
  // Declared outside the block so that the reply's text outlives the fake and can be checked after
  // the expected failure was caught.
  std::string body;
  EXPECT_NONFATAL_FAILURE(
      {
        FakeNotion fake;
        EXPECT_EQ(Get(fake, "/v1/blocks/b1/children", &body), 404);
      },
      "unexpected request GET /v1/blocks/b1/children");
  EXPECT_NE(body.find("no scripted reply for GET /v1/blocks/b1/children"), std::string::npos)
      << body;
}

// The first phase leaves its reply unused and `Clear` reports it. The second phase uses its own
// reply, so the destructor adds nothing. Exactly one failure thus shows both that `Clear` checks
// and that it forgets the old script; had the old reply stayed queued, the destructor would have
// reported a second failure.
TEST(FakeNotionTest, ClearVerifiesTheFinishedPhase) {
  EXPECT_NONFATAL_FAILURE(
      {
        FakeNotion fake;
        fake.On("GET", "/v1/users/me", 200, "{}");
        fake.Clear();  // the reply was never used
        fake.On("GET", "/v1/users/me", 200, "{}");
        EXPECT_EQ(Get(fake, "/v1/users/me"), 200);
      },
      "unused reply 1 of 1 for GET /v1/users/me");
}

}  // namespace
}  // namespace quillet::testing
