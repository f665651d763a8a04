// UploadLocalFile as a value: the created upload handed back whole, what was announced and
// sent, and nothing written to the caller's streams.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "files/upload.h"
#include "support/fake_notion.h"
#include "support/temp_dir.h"

namespace quillet::files {
namespace {

using namespace std::string_literals;
using testing::FakeNotion;

constexpr const char* kUploadId = "45fa5f81-ee3b-4b1d-9243-49b259ba0bfa";

TEST(UploadLocalFile, HandsBackTheCreatedUploadAndWhatWasSent) {
  testing::TempDir dir;
  const std::string path = dir.Write("notes", "plain words\n");  // no extension: sniffed
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/file_uploads", "file_upload_created.json");
  fake.OnFixture("POST", "/v1/file_uploads/"s + kUploadId + "/send", "file_upload_sent.json");
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx;
  ctx.out = &out;
  ctx.err = &err;
  ctx.in = &in;
  ctx.api_base_url = fake.BaseUrl();
  ctx.stderr_is_terminal = true;
  client::Client client(ctx, "secret_abc");

  auto made = UploadLocalFile(client, ctx, path);
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(made->id, kUploadId);
  EXPECT_EQ(made->file_name, "notes");
  EXPECT_EQ(made->bytes_sent, 12u);
  EXPECT_EQ(made->reply, testing::Fixture("file_upload_created.json"));
  EXPECT_EQ(made->upload, testing::FixtureJson("file_upload_created.json"));
  const auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Json().at("content_type"), boost::json::value(made->content_type));
  EXPECT_TRUE(made->content_type.starts_with("text/plain")) << made->content_type;
  ASSERT_EQ(reqs[1].parts.size(), 1u);
  EXPECT_EQ(reqs[1].parts[0].content, "plain words\n");
  // Printing is the caller's; a single part shows no progress line.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace quillet::files
