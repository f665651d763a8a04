// file list: one request, a table of uploads with dates only, both output modes.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet {
namespace {

using testing::FakeNotion;
using testing::FixtureJson;
using testing::RunCli;

// Runs file list against a fake that answers the one uploads request, and checks the table, the
// JSON output, the empty list and the failures. Expected cells are read from the same fixture that
// the fake sends, so the table test holds for whatever uploads the fixture contains.
TEST(FileList, TableOfUploadsWithTheirFileNames) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/file_uploads", "file_uploads.json");
  auto r = RunCli(fake, {"file", "list", "ignored-argument"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].target, "/v1/file_uploads");

  std::vector<std::string> lines;
  // Splits the output into lines. It counts on the last line ending in a line break, so that `end
  // + 1` lands on the size and stops the loop.
  for (std::size_t start = 0; start < r.out.size();) {
    auto end = r.out.find('\n', start);
    lines.push_back(r.out.substr(start, end - start));
    start = end + 1;
  }
  const auto fixture = FixtureJson("file_uploads.json");
  const auto& results = fixture.at("results").as_array();
  // Two lines stand before the rows, the header being the first, so upload i is on line i + 2.
  ASSERT_EQ(lines.size(), results.size() + 2) << r.out;
  EXPECT_EQ(lines[0].rfind("NAME ", 0), 0u);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto& upload = results[i].as_object();
    const std::string& row = lines[i + 2];
    EXPECT_EQ(row.rfind(std::string(upload.at("filename").as_string()) + " ", 0), 0u) << row;
    EXPECT_NE(row.find(std::string(upload.at("id").as_string())), std::string::npos) << row;
    EXPECT_NE(row.find(std::string(upload.at("status").as_string())), std::string::npos) << row;
    const std::string created(upload.at("created_time").as_string());
    // The date is the first ten characters of the time, followed by the gap between columns; the
    // next check makes sure that the full time is not printed anywhere in the row.
    EXPECT_NE(row.find(created.substr(0, 10) + "  "), std::string::npos) << row;
    EXPECT_EQ(row.find(created), std::string::npos) << row;
  }
}

TEST(FileList, JsonModePrintsTheReplyWhole) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/file_uploads", "file_uploads.json");
  auto r = RunCli(fake, {"file", "list", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("file_uploads.json")) + "\n");
}

TEST(FileList, NoUploads) {
  // An empty list, no list, and a value that is not a list all count as no uploads, with status 0
  // and not an error.
  for (const char* body : {R"({"object":"list","results":[],"has_more":false})",
                           R"({"object":"list"})", R"({"results":"nope"})"}) {
    FakeNotion fake;
    fake.On("GET", "/v1/file_uploads", 200, body);
    auto r = RunCli(fake, {"file", "list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No file uploads found.\n") << body;
  }
}

TEST(FileList, Failures) {
  FakeNotion fake;
  fake.On("GET", "/v1/file_uploads", 401,
          boost::json::serialize(FixtureJson("errors.json").at("unauthorized")));
  auto r = RunCli(fake, {"file", "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: list files: unauthorized: ", 0), 0u) << r.err;

  // A successful reply that is an array instead of an object is still an error. Its message lacks
  // the "list files" prefix, which a failed request such as the 401 above does get.
  FakeNotion array;
  array.On("GET", "/v1/file_uploads", 200, "[]");
  auto bad = RunCli(array, {"file", "list"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.rfind("Error: list files", 0), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace quillet
