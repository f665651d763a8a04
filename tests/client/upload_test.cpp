// The multipart transfer of file bytes, read back through the fake service's form parser.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "client/client.h"
#include "support/fake_notion.h"

namespace quillet::client {
namespace {

using testing::FakeNotion;

// The id stands in this path and again in kUploadId. The fake answers by path, so the two must
// change together.
constexpr const char* kSend = "/v1/file_uploads/45fa5f81-ee3b-4b1d-9243-49b259ba0bfa/send";
constexpr const char* kUploadId = "45fa5f81-ee3b-4b1d-9243-49b259ba0bfa";

// ctx points at this object's own streams, so use the object where it was built: a copy or move of
// it would leave those pointers aimed at the old one.
struct Streams {
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx;
  explicit Streams(const std::string& base_url) {
    ctx.out = &out;
    ctx.err = &err;
    ctx.in = &in;
    ctx.api_base_url = base_url;
    ctx.request_timeout = std::chrono::milliseconds(5000);
  }
};

// Every byte value, and text that looks like a boundary or a part header.
std::string AwkwardBytes() {
  // Appending one char at a time gets the zero byte into the string, where a C string would end.
  // The tail imitates a part break and must arrive as content, which holds as long as the real
  // boundary is a different text.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n--boundary\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n";
  return bytes;
}

TEST(UploadFileContent, OneFilePartWithTheBytesUnchanged) {
  FakeNotion fake;
  fake.OnFixture("POST", kSend, "file_upload_sent.json");
  Streams s(fake.BaseUrl());
  Client client(s.ctx, "secret_abc");
  const std::string bytes = AwkwardBytes();
  auto sent = client.UploadFileContent(kUploadId, "report.bin", "image/png", bytes);
  ASSERT_TRUE(sent) << sent.error().message();
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, kSend);
  EXPECT_EQ(reqs[0].Header("authorization"), "Bearer secret_abc");
  EXPECT_EQ(reqs[0].Header("notion-version"), "2022-06-28");
  // Only the start is compared, since the boundary after it changes between transfers. rfind with
  // position 0 can match nowhere but at the start.
  EXPECT_EQ(reqs[0].Header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
  ASSERT_EQ(reqs[0].parts.size(), 1u);
  EXPECT_EQ(reqs[0].parts[0].name, "file");
  EXPECT_EQ(reqs[0].parts[0].filename, "report.bin");
  EXPECT_EQ(reqs[0].parts[0].content_type, "image/png");
  EXPECT_EQ(reqs[0].parts[0].content, bytes);
  EXPECT_EQ(s.out.str(), "");  // no trace without debug
}

TEST(UploadFileContent, BoundaryDiffersBetweenTransfers) {
  FakeNotion fake;
  fake.On("POST", kSend, 200, "{}").Repeatedly();
  Streams s(fake.BaseUrl());
  Client client(s.ctx, "t");
  // Both calls pass the same arguments, so a difference in content-type can only come from the
  // boundary named there.
  ASSERT_TRUE(client.UploadFileContent(kUploadId, "a", "text/plain", "x"));
  ASSERT_TRUE(client.UploadFileContent(kUploadId, "a", "text/plain", "x"));
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_NE(reqs[0].Header("content-type"), reqs[1].Header("content-type"));
}

TEST(UploadFileContent, QuotesAndBackslashesInTheNameAreEscaped) {
  FakeNotion fake;
  fake.On("POST", kSend, 200, "{}");
  Streams s(fake.BaseUrl());
  Client client(s.ctx, "t");
  // The name is say "hi"\now.txt. An unescaped quote would end the filename parameter early, so
  // each quote and backslash gets a backslash in front: the one before now becomes two.
  ASSERT_TRUE(client.UploadFileContent(kUploadId, "say \"hi\"\\now.txt", "text/plain", "x"));
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  ASSERT_EQ(reqs[0].parts.size(), 1u);
  // The form parser hands the quoted parameter over as written.
  EXPECT_EQ(reqs[0].parts[0].filename, "say \\\"hi\\\"\\\\now.txt");
  EXPECT_EQ(reqs[0].parts[0].content, "x");
}

TEST(UploadFileContent, FieldsGoAlongAndAnEmptyFileIsStillSent) {
  FakeNotion fake;
  fake.On("POST", kSend, 200, "{}");
  Streams s(fake.BaseUrl());
  Client client(s.ctx, "t");
  ASSERT_TRUE(client.UploadFileContent(kUploadId, "empty", "text/plain; charset=utf-8", "",
                                       {{"part_number", "2"}}));
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  ASSERT_EQ(reqs[0].parts.size(), 2u);
  // The parts are told apart by name, so their order does not matter. The pointers refer into
  // reqs, which must stay unchanged while they are used. If both parts or neither were called
  // file, one pointer would stay null and the assertions below would stop the test.
  const testing::FormPart* file = nullptr;
  const testing::FormPart* number = nullptr;
  for (const auto& part : reqs[0].parts) {
    (part.name == "file" ? file : number) = &part;
  }
  ASSERT_NE(file, nullptr);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->name, "part_number");
  EXPECT_EQ(number->content, "2");
  EXPECT_EQ(number->filename, "");
  EXPECT_EQ(file->content, "");
  EXPECT_EQ(file->filename, "empty");
}

TEST(UploadFileContent, DebugLineStatesTheEncodedLength) {
  FakeNotion fake;
  fake.On("POST", kSend, 200, "{}");
  Streams s(fake.BaseUrl());
  Client client(s.ctx, "t");
  client.SetDebug(true);
  const std::string bytes(1000, 'z');
  ASSERT_TRUE(client.UploadFileContent(kUploadId, "z.txt", "text/plain", bytes));
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  const std::string length = reqs[0].Header("content-length");
  ASSERT_FALSE(length.empty());
  // Content-Length also counts the boundaries and part headers, so it must exceed the 1000 file
  // bytes. The trace has to state this larger number, not the file's size.
  EXPECT_GT(std::stoul(length), bytes.size());
  EXPECT_EQ(s.out.str(), "");
  const std::string err = s.err.str();
  EXPECT_TRUE(err.starts_with("→ POST " + fake.BaseUrl() + kSend + "\n")) << err;
  EXPECT_NE(err.find("\n  (multipart body, " + length + " bytes)\n← 200 OK (2 bytes, "),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("zzz"), std::string::npos);  // the file's bytes are not shown
}

// A service error reads as one; anything else (a proxy's HTML page) is cut to its start.
TEST(UploadFileContent, RejectionIsDecodedOrCut) {
  // A little over 3 MiB. The cut keeps 1000 characters, here the six of the opening tag and 994
  // x's, and adds an ellipsis. This form gives the status in brackets, where a decoded error gives
  // its code.
  const std::string page = "<html>" + std::string(3u << 20, 'x') + "</html>";
  const struct {
    std::string body;
    std::string want;
  } cases[] = {
      {R"({"object":"error","status":400,"code":"validation_error","message":"bad part"})",
       "upload failed: validation_error: bad part"},
      {page, "upload failed (400): " + page.substr(0, 1000) + "…"},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.On("POST", kSend, 400, c.body);
    Streams s(fake.BaseUrl());
    Client client(s.ctx, "t");
    auto sent = client.UploadFileContent(kUploadId, "a", "text/plain", "x");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message(), c.want);
  }
}

TEST(UploadFileContent, TransportFailure) {
  // Port 1 on the loopback address is not expected to have a listener, so the connection fails
  // without a reply. Only the prefix is compared, because the rest is the transport's own error
  // text.
  Streams s("http://127.0.0.1:1");
  Client client(s.ctx, "t");
  auto sent = client.UploadFileContent(kUploadId, "a", "text/plain", "x");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message().rfind("upload request failed: ", 0), 0u)
      << sent.error().message();
}

}  // namespace
}  // namespace quillet::client
