/*
 * Runs user get through RunCli against a FakeNotion and checks the text and JSON output, the
 * arguments it accepts and the error reports. Tests that expect a request script a reply for its
 * target first, then compare status, output and, where it matters, the requests the fake recorded.
 * An argument that is refused must leave that record empty.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

// The first user of users.json, a person with an address.
boost::json::object Ada() { return FixtureJson("users.json").at("results").at(0).as_object(); }

TEST(UserGet, PersonWithEmail) {
  FakeNotion fake;
  fake.OnJson("GET", "/v1/users/ff6562fa-3eae-4fc1-93cd-995638736adf", Ada());
  auto r = RunCli(fake, {"user", "get", "ff6562fa-3eae-4fc1-93cd-995638736adf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "👤 Ada Park\n"
            "ID:             ff6562fa-3eae-4fc1-93cd-995638736adf\n"
            "Type:           person\n"
            "Email:          ada.park@example.com\n");
}

TEST(UserGet, EmailLineOnlyForAPersonWithAnAddress) {
  struct Case {
    const char* name;
    const char* reply;
  };
  // An Email line needs the type "person", a person member that is an object, and an address in it
  // that is not empty. Each row breaks one of these; the last has an address but the wrong type.
  const Case cases[] = {
      {"bot", R"({"id":"7b774effe4a349c6dd82ad4f4f21d34c","name":"N","type":"bot","bot":{}})"},
      {"person without email",
       R"({"id":"7b774effe4a349c6dd82ad4f4f21d34c","name":"N","type":"person","person":{}})"},
      {"empty email",
       R"({"id":"7b774effe4a349c6dd82ad4f4f21d34c","name":"N","type":"person","person":{"email":""}})"},
      {"person not an object",
       R"({"id":"7b774effe4a349c6dd82ad4f4f21d34c","name":"N","type":"person","person":"x"})"},
      {"email on a bot",
       R"({"id":"7b774effe4a349c6dd82ad4f4f21d34c","name":"N","type":"bot","person":{"email":"a@b.c"}})"},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.On("GET", "/v1/users/7b774effe4a349c6dd82ad4f4f21d34c", 200, c.reply);
    auto r = RunCli(fake, {"user", "get", "7b774effe4a349c6dd82ad4f4f21d34c"});
    EXPECT_EQ(r.status, 0) << c.name;
    // The expected Type line is taken from the reply itself, so one comparison serves both bots
    // and persons. Since the whole output is compared, a stray Email line fails it.
    const std::string type = boost::json::parse(c.reply).at("type").as_string().c_str();
    EXPECT_EQ(r.out, "👤 N\nID:             7b774effe4a349c6dd82ad4f4f21d34c\nType:           " +
                         type + "\n")
        << c.name;
  }
}

TEST(UserGet, JsonModePrintsTheReply) {
  FakeNotion fake;
  fake.OnJson("GET", "/v1/users/ff6562fa-3eae-4fc1-93cd-995638736adf", Ada());
  auto r = RunCli(fake, {"user", "get", "ff6562fa-3eae-4fc1-93cd-995638736adf", "-f", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole user is printed, not just the fields that the text form shows.
  EXPECT_EQ(r.out, *render::Indented(Ada()) + "\n");
}

// User IDs are not taken out of links: an ID is sent as typed, anything else (a link, a
// path that would leave its segment) is refused before any request.
TEST(UserGet, OnlyAnIdIsSent) {
  struct Case {
    const char* arg;
    const char* target;  // empty: refused
  };
  // Spaces around an ID are trimmed, but dashes are neither added nor removed. Sent as they stand,
  // "x/../../pages/ID" would climb out of the users path, and "me?x=1#y" would add a query and a
  // fragment.
  const Case cases[] = {
      {"ff6562fa3eae4fc193cd995638736adf", "/v1/users/ff6562fa3eae4fc193cd995638736adf"},
      {" ff6562fa-3eae-4fc1-93cd-995638736adf ", "/v1/users/ff6562fa-3eae-4fc1-93cd-995638736adf"},
      {"https://www.notion.so/Page-953f8bdd3f6040008de565ba24a56ee9", ""},
      {"x/../../pages/ID", ""},
      {"me?x=1#y", ""},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    const bool sent = std::string(c.target).size() > 0;
    // The reply is an empty object because only the request is checked; neither the status nor the
    // output of an accepted ID is looked at.
    if (sent) fake.On("GET", c.target, 200, "{}");
    auto r = RunCli(fake, {"user", "get", c.arg});
    auto requests = fake.Requests();
    if (!sent) {
      EXPECT_EQ(r.err, "Error: not a Notion ID: \"" + std::string(c.arg) + "\"\n");
      EXPECT_TRUE(requests.empty()) << c.arg;
      continue;
    }
    // The size is asserted first, since requests[0] on an empty list would be undefined behavior.
    ASSERT_EQ(requests.size(), 1u) << c.arg;
    EXPECT_EQ(requests[0].target, c.target) << c.arg;
  }
}

TEST(UserGet, ServiceErrorIsPrefixed) {
  FakeNotion fake;
  fake.On("GET", "/v1/users/6e854442cd2a940c9e95941dce4ad598", 404,
          R"({"object":"error","status":404,"code":"object_not_found",)"
          R"("message":"Could not find user with ID: nobody."})");
  auto r = RunCli(fake, {"user", "get", "6e854442cd2a940c9e95941dce4ad598"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The command puts "get user: " before the service's code and message, which are passed on
  // unchanged, and the hint speaks of user IDs in particular.
  EXPECT_EQ(r.err,
            "Error: get user: object_not_found: Could not find user with ID: nobody.\n"
            "  → Check the user ID is correct: 'quillet user list' shows the users your "
            "integration can see\n");
}

TEST(UserGet, NeedsExactlyOneArgument) {
  FakeNotion fake;
  auto r = RunCli(fake, {"user", "get"});
  EXPECT_EQ(r.status, 1);
  // The blank line parts the error from the usage text. The count is checked before the service is
  // contacted, as the empty request list below confirms.
  EXPECT_EQ(r.err,
            "Error: accepts 1 arg(s), received 0\n\n"
            "Usage: quillet user get <user-id> [flags]\n"
            "Run 'quillet user get --help' for more.\n");
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::testing
