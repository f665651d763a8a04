// NDJSON is written as each page arrives: the fake holds the second page of every list until
// the test has read the first line from the binary's stdout pipe.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "commands/db/db_fixtures.h"
#include "faults/spawn.h"
#include "support/fake_notion.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// Released once the first line has been read; a page waiting on it gives up after a while
// (and says so), so a program that does not stream fails the test instead of hanging it.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitOpen() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// The cursor a list request asks for, in its query or its body; empty for the first page.
std::string CursorOf(const RecordedRequest& req) {
  const std::string key = "start_cursor=";
  if (auto at = req.query.find(key); at != std::string::npos)
    return req.query.substr(at + key.size(), req.query.find('&', at) - at - key.size());
  const json::value body = req.Json();
  if (const json::value* c =
          body.is_object() ? body.as_object().if_contains("start_cursor") : nullptr;
      c != nullptr && c->is_string())
    return std::string(c->as_string());
  return "";
}

json::object ItemPage(int k) {
  json::array results;
  for (int n = 2 * k; n < 2 * k + 2; ++n)
    results.push_back(json::object{{"object", "page"}, {"id", "e" + std::to_string(n)}});
  return json::object{{"object", "list"},
                      {"results", std::move(results)},
                      {"has_more", k < 2},
                      {"next_cursor", k < 2 ? json::value("c" + std::to_string(k + 1)) : nullptr}};
}

struct StreamCase {
  std::vector<std::string> args;
  const char* method;
  std::string path;
  std::string want;
};

TEST(NdjsonStream, EachPageIsWrittenBeforeTheNextIsFetched) {
  const std::string block = "4ebc4eca2a7448cbaafc5b287e473d7f";
  std::string items;
  for (int n = 0; n < 6; ++n)
    items += R"({"id":"e)" + std::to_string(n) +
             R"(","object":"page"})"
             "\n";
  const StreamCase cases[] = {
      {{"search", "--all"}, "POST", "/v1/search", items},
      {{"page", "list", "--all"}, "POST", "/v1/search", items},
      {{"db", "list", "--all"}, "POST", "/v1/search", items},
      {{"user", "list", "--all"}, "GET", "/v1/users", items},
      {{"db", "query", kTasksId, "--all"}, "POST", QueryPath(kTasksId), items},
      {{"block", "list", block, "--all"}, "GET", "/v1/blocks/" + block + "/children", items},
      {{"comment", "list", block, "--all"}, "GET", "/v1/comments", items},
      {{"db", "export", kTasksId, "--jq", ".id"},
       "POST",
       QueryPath(kTasksId),
       "row-0\nrow-1\nrow-2\nrow-3\nrow-4\nrow-5\n"},
  };
  TempDir home;
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const bool export_rows = c.args[1] == "export";
    fake.Clear();
    if (c.args[0] == "db" && c.args[1] != "list")
      fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
    Gate first_line;
    bool held_in_vain = false;  // the second page waited and no line came
    fake.OnCall(c.method, c.path,
                [&](const RecordedRequest& req) {
                  const std::string cursor = CursorOf(req);
                  const int k = cursor.empty() ? 0 : std::stoi(cursor.substr(1));
                  if (k == 1 && !first_line.WaitOpen()) held_in_vain = true;
                  json::object page = ItemPage(k);
                  if (export_rows) page["results"] = NumberedRows(2 * k, 2);
                  Reply reply;
                  reply.body = json::serialize(page);
                  reply.headers.emplace("Content-Type", "application/json");
                  return reply;
                })
        .Repeatedly();
    SpawnOptions options;
    options.env = {{"HOME", home.path()},
                   {"XDG_CONFIG_HOME", home.path() + "/.config"},
                   {"NOTION_TOKEN", "secret_stream_token"},
                   {"PATH", "/usr/bin:/bin"}};
    options.on_output = [&](const std::string& out) {
      if (out.find('\n') != std::string::npos) first_line.Open();
    };
    std::vector<std::string> argv = {QUILLET_LOOPBACK_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"--format", "ndjson"});
    auto r = Spawn(argv, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
    EXPECT_FALSE(held_in_vain) << "the first line came only after the second page";
  }
}

}  // namespace
}  // namespace quillet::testing
