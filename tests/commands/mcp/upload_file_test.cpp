// upload_file through a session: the upload runs on the worker's own client (traced with
// --debug), the block added to the parent follows the file's kind, and only regular files
// are taken.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;
using namespace std::string_literals;

// The send path below is built from this id, so the command must take it from the reply to the
// create request. It comes back to the caller as upload_id.
constexpr const char* kUploadId = "45fa5f81-ee3b-4b1d-9243-49b259ba0bfa";
constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
// The s suffix keeps the whole literal, which holds NUL bytes. Built from a plain const char*, the
// string would end at the first of them, after eight bytes.
const std::string kPngBytes = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\1"s;

// The arguments are passed through as given, so a test can leave out parent. The tool call has id
// 2, which ResultOf looks for.
std::string Call(const json::object& args) {
  return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
         "\n" +
         json::serialize(json::object{{"jsonrpc", "2.0"},
                                      {"id", 2},
                                      {"method", "tools/call"},
                                      {"params", {{"name", "upload_file"}, {"arguments", args}}}}) +
         "\n";
}

// Copies the result out, since the parsed value lives only inside the loop. With no reply to id 2
// the object is empty: it would pass a check that isError is absent, but the next at() throws.
json::object ResultOf(const std::string& out) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    json::value v = json::parse(line);
    if (v.at("id").to_number<int>() == 2) return v.at("result").as_object();
  }
  return {};
}

// The call makes three requests in this order: create the upload, send the bytes, append the block
// to the parent.
TEST(McpUploadFile, UploadsOnTheWorkersClientAndAddsTheBlock) {
  TempDir dir;
  const std::string path = dir.Write("mock.png", kPngBytes);
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/file_uploads", "file_upload_created.json");
  fake.OnFixture("POST", "/v1/file_uploads/"s + kUploadId + "/send", "file_upload_sent.json");
  // The id in this reply, b1, is what the tool reports as block_id.
  fake.OnJson("PATCH", "/v1/blocks/"s + kPage + "/children",
              json::object{{"object", "list"},
                           {"results", json::array{{{"object", "block"}, {"id", "b1"}}}}});
  const CliResult r =
      RunCli(fake, {"mcp", "--debug"}, {.stdin_text = Call({{"path", path}, {"parent", kPage}})});
  ASSERT_EQ(r.status, 0) << r.err;
  const json::object result = ResultOf(r.out);
  ASSERT_FALSE(result.contains("isError")) << result;
  // The local file is mock.png, so the filename q1-report.pdf can only come from the service's
  // replies.
  EXPECT_EQ(result.at("structuredContent"), json::value({{"upload_id", kUploadId},
                                                         {"filename", "q1-report.pdf"},
                                                         {"parent", kPage},
                                                         {"block_id", "b1"}}));
  // The worker's client traces every request of the call, the upload's too.
  EXPECT_NE(r.err.find("→ POST " + fake.BaseUrl() + "/v1/file_uploads\n"), std::string::npos)
      << r.err;
  const auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  // The announced type follows the local mock.png. The replies name a pdf, so the image block
  // checked below shows that the reply's name does not decide the block's type.
  EXPECT_EQ(reqs[0].Json().at("content_type"), json::value("image/png"));
  // The block's type is the file's as announced, as `file upload --to` has it.
  EXPECT_EQ(reqs[2].Json().at("children").at(0).at("type"), json::value("image"));
  EXPECT_EQ(reqs[2].Json().at("children").at(0).at("image").at("file_upload").at("id"),
            json::value(kUploadId));
}

TEST(McpUploadFile, OnlyARegularFileIsTaken) {
  TempDir dir;
  FakeNotion fake;
  // A directory, a device and a missing path all get the same message. Reading /dev/zero to its
  // end would never finish, so the check has to come before the read.
  for (const std::string& path : {dir.path(), "/dev/zero"s, dir.path() + "/missing.txt"}) {
    const CliResult r = RunCli(fake, {"mcp"}, {.stdin_text = Call({{"path", path}})});
    ASSERT_EQ(r.status, 0) << r.err;
    const json::object result = ResultOf(r.out);
    EXPECT_EQ(result.at("isError"), json::value(true)) << path;
    const std::string message(result.at("structuredContent").at("error").at("message").as_string());
    EXPECT_NE(message.find(path + " is not a regular file"), std::string::npos) << message;
  }
  // One fake serves all three runs, so this covers each of them.
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::testing
