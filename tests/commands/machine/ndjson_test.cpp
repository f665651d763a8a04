// --format ndjson on the list commands: one result a line, compact, in the service's order,
// across every page with --all.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "commands/db/db_fixtures.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// A result as the service might send it; "<&>" shows the printer's escaping is kept.
json::value Element(int n) {
  return json::object{{"object", "item"},
                      {"id", "e" + std::to_string(n)},
                      {"note", "<&>"},
                      {"nested", json::object{{"b", 2}, {"a", json::array{1, "x"}}}}};
}

std::string Line(int n) {
  return R"({"id":"e)" + std::to_string(n) +
         R"(","nested":{"a":[1,"x"],"b":2},"note":"\u003c\u0026\u003e","object":"item"})"
         "\n";
}

// Page k of three: elements 2k and 2k+1.
json::object Page(int k, bool last) {
  json::object page{{"object", "list"}, {"type", "item"}};
  page["results"] = json::array{Element(2 * k), Element(2 * k + 1)};
  page["has_more"] = !last;
  page["next_cursor"] = last ? json::value(nullptr) : json::value("c" + std::to_string(k + 1));
  return page;
}

struct ListCase {
  std::vector<std::string> args;
  const char* method;
  std::string path;
  int pages;  // file list shows its first page only
};

TEST(Ndjson, EachListCommandWritesOneLinePerResultAcrossPages) {
  const std::string id = "4ebc4eca2a7448cbaafc5b287e473d7f";
  const ListCase cases[] = {
      {{"search", "--all"}, "POST", "/v1/search", 3},
      {{"page", "list", "--all"}, "POST", "/v1/search", 3},
      {{"db", "list", "--all"}, "POST", "/v1/search", 3},
      {{"user", "list", "--all"}, "GET", "/v1/users", 3},
      {{"db", "query", kTasksId, "--all"}, "POST", QueryPath(kTasksId), 3},
      {{"block", "list", id, "--all"}, "GET", "/v1/blocks/" + id + "/children", 3},
      {{"comment", "list", id, "--all"}, "GET", "/v1/comments", 3},
      {{"file", "list"}, "GET", "/v1/file_uploads", 1},
  };
  for (const char* format : {"ndjson", "jsonl"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + format);
      FakeNotion fake;
      if (c.args[1] == "query")
        fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
      for (int k = 0; k < c.pages; ++k) fake.OnJson(c.method, c.path, Page(k, k == 2));
      auto args = c.args;
      args.insert(args.end(), {"--format", format});
      auto r = RunCli(fake, args);
      EXPECT_EQ(r.status, 0) << r.err;
      std::string want;
      for (int n = 0; n < 2 * c.pages; ++n) want += Line(n);
      EXPECT_EQ(r.out, want);
      int listed = 0;
      for (const auto& req : fake.Requests()) listed += req.path == c.path;
      EXPECT_EQ(listed, c.pages);
    }
  }
}

// Without --all, only the first page, and a lone object is one compact line.
TEST(Ndjson, FirstPageAloneAndSingleObjects) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", Page(0, false));
  auto r = RunCli(fake, {"search", "-f", "ndjson"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Line(0) + Line(1));

  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  r = RunCli(fake, {"user", "me", "--format", "ndjson"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
  EXPECT_EQ(json::parse(r.out), FixtureJson("user_me.json"));
}

// An error on a later page comes after the lines of the pages before it.
TEST(Ndjson, ALaterPageFailingKeepsTheLinesWritten) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", Page(0, false));
  fake.OnJson("POST", "/v1/search", ErrorBody("object_not_found"), 404);
  auto r = RunCli(fake, {"search", "--all", "--format", "ndjson"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Line(0) + Line(1));
  EXPECT_EQ(json::parse(r.err).at("error").at("code"), "object_not_found");
}

}  // namespace
}  // namespace quillet::testing
