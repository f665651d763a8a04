// An export that fails part-way leaves no output file behind, and an existing file as it was.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

constexpr const char* kDb = "59833787-2cf9-4fdf-8782-e53db20768a5";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ExportFaults, FailedPageLeavesNoFile) {
  // The first page says more follows; the second breaks in one of several ways.
  std::string first = Fixture("query_results.json");
  {
    auto v = boost::json::parse(first);
    v.as_object()["has_more"] = true;
    v.as_object()["next_cursor"] = "c2";
    first = boost::json::serialize(v);
  }
  std::string cut = first.substr(0, first.size() / 2);
  struct Case {
    const char* what;
    int status;
    std::string body;
    int delay_ms;
  } cases[] = {
      {"html 502", 502, "<html>502 Bad Gateway</html>", 0},
      {"truncated JSON", 200, cut, 0},
      {"time-out", 200, first, 800},
  };
  for (const auto& c : cases) {
    for (bool existing : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (existing ? ", over an existing file" : ""));
      FakeNotion fake;
      fake.OnFixture("GET", std::string("/v1/databases/") + kDb, "database.json");
      const std::string query = std::string("/v1/databases/") + kDb + "/query";
      fake.On("POST", query, 200, first);
      auto scripted = fake.On("POST", query, Reply{c.status, c.body, {}, c.delay_ms});
      if (c.status >= 500) scripted.Repeatedly();  // a query is sent again after a server error
      TempDir dir;
      std::string path = dir.File("out.csv");
      if (existing) dir.Write("out.csv", "old contents\n");
      CliOptions options;
      options.timeout_ms = 300;
      auto r = RunCli(fake, {"db", "export", kDb, "-o", path}, options);
      ExpectOneErrorLine(r, "");
      if (existing) {
        EXPECT_EQ(Slurp(path), "old contents\n");
      } else {
        EXPECT_FALSE(std::filesystem::exists(path));
      }
      // No temporary file left beside it either.
      size_t files = 0;
      for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
      }
      EXPECT_EQ(files, existing ? 1u : 0u);
    }
  }
}

}  // namespace
}  // namespace quillet::testing
