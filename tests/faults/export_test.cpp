// An export that fails part-way leaves no output file behind, and an existing file as it was.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/process.h"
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

std::size_t FilesIn(const std::string& dir) {
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  return files;
}

// The first page of rows, then one that takes its time: the export is stopped between them.
std::string FirstOfTwoPages() {
  auto v = boost::json::parse(Fixture("query_results.json"));
  v.as_object()["has_more"] = true;
  v.as_object()["next_cursor"] = "c2";
  return boost::json::serialize(v);
}

// Ctrl-C or a SIGTERM while the rows come: the hidden temporary file goes with the run, and
// a file that was there stays as it was.
TEST(ExportFaults, InterruptedExportLeavesNoTemporaryFile) {
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  const std::string first = FirstOfTwoPages();
  for (int run = 0; run < 2; ++run) {  // SIGINT, then SIGTERM
    fake.OnFixture("GET", std::string("/v1/databases/") + kDb, "database.json");
    fake.On("POST", std::string("/v1/databases/") + kDb + "/query", 200, first);
    fake.On("POST", std::string("/v1/databases/") + kDb + "/query", Reply{200, first, {}, 3000});
  }
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.Write("out.csv", "old contents\n");
    ProcessOptions options;
    options.inherit_env = false;
    options.env = {{"HOME", dir.path()},
                   {"XDG_CONFIG_HOME", dir.path() + "/config"},
                   {"NOTION_TOKEN", "secret_sig"},
                   {"PATH", "/usr/bin:/bin"}};
    // A script's background job starts with SIGINT ignored; `env` gives it back, so that the
    // run gets SIGINT as a foreground one would.
    const std::string script = std::string("env --default-signal=INT \"$0\" db export ") + kDb +
                               " -o '" + dir.File("out.csv") + "' & sleep 0.7; kill -" + signal +
                               " $!; wait $!; echo \"status $?\"";
    auto r = RunProcess({"/bin/sh", "-c", script, QUILLET_LOOPBACK_BINARY}, options);
    EXPECT_EQ(r.out, std::string("status ") + (std::string(signal) == "INT" ? "130" : "143") + "\n")
        << r.err;
    EXPECT_EQ(Slurp(dir.File("out.csv")), "old contents\n");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
  }
}

// A file made read-only is not replaced unless --force says so.
TEST(ExportFaults, ReadOnlyTargetNeedsForce) {
  FakeNotion fake;
  // Refused before any request; then the forced run.
  fake.OnFixture("GET", std::string("/v1/databases/") + kDb, "database.json");
  std::string last = Fixture("query_results.json");
  last.replace(last.find("\"has_more\": true"), 16, "\"has_more\": false");
  fake.On("POST", std::string("/v1/databases/") + kDb + "/query", 200, last);
  TempDir dir;
  const std::string path = dir.Write("kept.csv", "keep me\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  auto refused = RunCli(fake, {"db", "export", kDb, "-o", path});
  ExpectOneErrorLine(refused, "create output file: open " + path +
                                  ": the file is read-only (use --force to replace it)");
  EXPECT_EQ(Slurp(path), "keep me\n");
  EXPECT_TRUE(fake.Requests().empty());
  auto forced = RunCli(fake, {"db", "export", kDb, "-o", path, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(Slurp(path), "keep me\n");
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
}

}  // namespace
}  // namespace quillet::testing
