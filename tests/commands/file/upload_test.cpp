// file upload: the content type chosen, the creation body, the transfer in one or several
// parts, attaching to a page, and the failures at each step.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <csignal>
#include <thread>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using namespace std::string_literals;
using testing::CliOptions;
using testing::FakeNotion;
using testing::Fixture;
using testing::FixtureJson;
using testing::RecordedRequest;
using testing::RunCli;
using testing::TempDir;

// Must equal the id in file_upload_created.json: the command takes the ID from that reply, and the
// send and complete routes below are scripted from this constant.
constexpr const char* kUploadId = "45fa5f81-ee3b-4b1d-9243-49b259ba0bfa";
const std::string kSend = "/v1/file_uploads/"s + kUploadId + "/send";
const std::string kComplete = "/v1/file_uploads/"s + kUploadId + "/complete";
constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
// The s suffix is needed because the bytes contain zeros; built from a plain C string, the value
// would stop at the first one. The length is 20 bytes, 8 of signature and 12 of the header's
// start, which is the size the output tests expect.
const std::string kPngBytes = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\1"s;

// Chooses how the request that adds the file to the page is answered: not scripted, accepted, or
// refused with 404.
enum class Attach { kNone, kToPage, kPageMissing };

// The requests of one upload: create, send each of PARTS (then complete, when more than one),
// and attach when asked to.
void ScriptUpload(FakeNotion& fake, int parts = 1, Attach attach = Attach::kNone) {
  fake.OnFixture("POST", "/v1/file_uploads", "file_upload_created.json");
  // One entry answers one request, so several parts need as many entries on the same route.
  for (int i = 0; i < parts; ++i) fake.OnFixture("POST", kSend, "file_upload_sent.json");
  if (parts > 1) fake.OnFixture("POST", kComplete, "file_upload_sent.json");
  if (attach == Attach::kToPage) {
    fake.On("PATCH", "/v1/blocks/"s + kPage + "/children", 200,
            R"({"object":"list","results":[]})");
  } else if (attach == Attach::kPageMissing) {
    fake.On("PATCH", "/v1/blocks/"s + kPage + "/children", 404,
            boost::json::serialize(FixtureJson("errors.json").at("object_not_found")));
  }
}

// The pointer refers into the request passed in, so that request must outlive it; the tests keep
// the list in a local variable for this reason. A null result means there was no file part, and
// callers assert on it before reading through it.
const testing::FormPart* FilePart(const RecordedRequest& req) {
  for (const auto& part : req.parts) {
    if (part.name == "file") return &part;
  }
  return nullptr;
}

std::string FieldValue(const RecordedRequest& req, const std::string& name) {
  for (const auto& part : req.parts) {
    if (part.name == name) return part.content;
  }
  return "<none>";
}

// A braced list of pairs that each begin with a string becomes a JSON object in Boost.JSON, not an
// array of arrays.
boost::json::value SingleBody(const std::string& name, const std::string& type) {
  return {{"mode", "single_part"}, {"filename", name}, {"content_type", type}};
}

TEST(FileUpload, KnownExtensionIsNotSniffed) {
  TempDir dir;
  // PNG bytes under a .pdf name: only the name decides.
  const std::string path = dir.Write("q1-report.pdf", kPngBytes);
  FakeNotion fake;
  ScriptUpload(fake);
  auto r = RunCli(fake, {"file", "upload", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ Uploaded: q1-report.pdf\n"
            "ID:             45fa5f81-ee3b-4b1d-9243-49b259ba0bfa\n"
            "Size:           20 bytes\n");
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].target, "/v1/file_uploads");
  EXPECT_EQ(reqs[0].Json(), SingleBody("q1-report.pdf", "application/pdf"));
  EXPECT_EQ(reqs[1].target, kSend);
  const auto* part = FilePart(reqs[1]);
  ASSERT_NE(part, nullptr);
  // The name and type are given twice, in the creation body and in the part's headers, and the two
  // must agree.
  EXPECT_EQ(part->filename, "q1-report.pdf");
  EXPECT_EQ(part->content_type, "application/pdf");
  EXPECT_EQ(part->content, kPngBytes);
}

// Without a known extension the type comes from the bytes. An empty file counts as text and is
// still sent as a file part with no content. Three control bytes match no signature and are not
// text, so they fall back to application/octet-stream.
TEST(FileUpload, UnknownExtensionIsSniffed) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;
  } cases[] = {
      {"screenshot", kPngBytes, "image/png"},
      {"empty", "", "text/plain; charset=utf-8"},
      {"notes.zzunknown", "plain words\n", "text/plain; charset=utf-8"},
      {"blob", "\x01\x02\x03", "application/octet-stream"},
  };
  // Everything is made afresh for each case, since one script covers one upload and the request
  // indexes below start from 0.
  for (const auto& c : cases) {
    TempDir dir;
    FakeNotion fake;
    ScriptUpload(fake);
    auto r = RunCli(fake, {"file", "upload", dir.Write(c.name, c.bytes)});
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = fake.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].Json(), SingleBody(c.name, c.type)) << c.name;
    ASSERT_NE(FilePart(reqs[1]), nullptr);
    EXPECT_EQ(FilePart(reqs[1])->content, c.bytes) << c.name;
    EXPECT_NE(r.out.find("Size:           " + std::to_string(c.bytes.size()) + " bytes\n"),
              std::string::npos);
  }
}

// A pipe can be read once only: the bytes read to sniff its type must still be sent.
TEST(FileUpload, PipeIsSentWhole) {
  TempDir dir;
  const std::string fifo = dir.File("from-pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string content = kPngBytes;
  // The counting numbers make the stretches of content differ, so bytes lost or repeated where
  // sniffing ends and sending begins would show.
  for (int i = 0; content.size() < 3000; ++i) content += std::to_string(i) + ",";
  // If the command closes the pipe early, the writer's next write would raise SIGPIPE and kill the
  // whole test process. Ignored, the signal turns into a failed write, which ends the loop.
  std::signal(SIGPIPE, SIG_IGN);
  // Opening a FIFO for writing blocks until someone opens it for reading, so the writer needs its
  // own thread while the command runs on this one.
  std::thread writer([&] {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < content.size()) {
      // A write to a pipe may take fewer bytes than offered, so the loop goes on from where the
      // last one stopped.
      ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  FakeNotion fake;
  ScriptUpload(fake);
  auto r = RunCli(fake, {"file", "upload", fifo});
  // Should the command have failed before opening the pipe, let the writer go.
  int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // The join comes after the extra reader is opened and before it is closed. Joining earlier could
  // wait forever on a writer with no reader, and closing earlier could leave the writer blocked
  // again.
  writer.join();
  if (unblock >= 0) ::close(unblock);
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Json().at("content_type"), "image/png");
  ASSERT_NE(FilePart(reqs[1]), nullptr);
  EXPECT_TRUE(FilePart(reqs[1])->content == content);
  EXPECT_NE(r.out.find("Size:           " + std::to_string(content.size()) + " bytes\n"),
            std::string::npos)
      << r.out;
}

TEST(FileUpload, NameWithQuoteIsSentWholeAndEscapedInThePart) {
  TempDir dir;
  FakeNotion fake;
  ScriptUpload(fake);
  auto r = RunCli(fake, {"file", "upload", dir.Write("say \"hi\".txt", "hi")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Json().at("filename"), "say \"hi\".txt");
  ASSERT_NE(FilePart(reqs[1]), nullptr);
  // The JSON body carries the quotes as part of the name, but in the part's header they would end
  // the filename, so they are preceded by a backslash. The fake reports the header value without
  // undoing that.
  EXPECT_EQ(FilePart(reqs[1])->filename, "say \\\"hi\\\".txt");
  EXPECT_EQ(r.out.rfind("✓ Uploaded: say \"hi\".txt\n", 0), 0u) << r.out;
}

TEST(FileUpload, JsonModePrintsTheCreatedUpload) {
  TempDir dir;
  FakeNotion fake;
  ScriptUpload(fake);
  auto r = RunCli(fake, {"file", "upload", dir.Write("a.pdf", "%PDF-1.7"), "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // What is printed is the reply to the creation request, not the later reply to the transfer.
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("file_upload_created.json")) + "\n");
}

TEST(FileUpload, DebugTracesEveryRequest) {
  TempDir dir;
  FakeNotion fake;
  ScriptUpload(fake);
  auto r = RunCli(fake, {"file", "upload", dir.Write("a.pdf", "%PDF-1.7"), "--debug"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_TRUE(r.err.starts_with("→ POST " + fake.BaseUrl() + "/v1/file_uploads\n")) << r.err;
  EXPECT_NE(r.err.find("→ POST " + fake.BaseUrl() + kSend + "\n"), std::string::npos) << r.err;
  // The file's bytes are not dumped into the trace; a note gives the body's size instead. It is
  // compared with the content-length header because that counts the part headers and boundaries as
  // well as the file.
  EXPECT_NE(r.err.find("(multipart body, " + reqs[1].Header("content-length") + " bytes)\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.out.starts_with("✓ Uploaded: a.pdf\n")) << r.out;
}

// The clip and voice files have no extension, so their block type depends on sniffing, while
// "q1.PDF" shows that the extension is matched in any letter case. JSON fits none of the media
// kinds and becomes a plain file block. The clip's literal is split after \x18 because a hex
// escape takes in every hex digit that follows, and the f of "ftyp" is one.
TEST(FileUpload, AttachesToThePageByKindOfFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* block_type;
  } cases[] = {
      {"mock.png", kPngBytes, "image"},
      {"clip",
       "\0\0\0\x18"
       "ftypmp42\0\0\0\0mp42isom"s,
       "video"},
      {"voice", "ID3\x04\0\0\0\0\0\0"s, "audio"},
      {"q1.PDF", "%PDF-1.7", "pdf"},
      {"data.json", "{}", "file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    FakeNotion fake;
    ScriptUpload(fake, 1, Attach::kToPage);
    // The page is given as a web address with an undashed ID, yet the route and the "Attached to"
    // line must use the dashed form.
    auto r = RunCli(fake, {"file", "upload", dir.Write(c.name, c.bytes), "--to",
                           "https://www.notion.so/Launch-953f8bdd3f6040008de565ba24a56ee9"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = fake.Requests();
    ASSERT_EQ(reqs.size(), 3u) << c.name;
    EXPECT_EQ(reqs[2].method, "PATCH");
    EXPECT_EQ(reqs[2].target, "/v1/blocks/"s + kPage + "/children");
    boost::json::object block{{"object", "block"}, {"type", c.block_type}};
    // The block type serves twice, as the value of "type" and as the name of the member holding
    // the file.
    block[c.block_type] = {{"type", "file_upload"}, {"file_upload", {{"id", kUploadId}}}};
    EXPECT_EQ(reqs[2].Json(), boost::json::value({{"children", boost::json::array{block}}}))
        << c.name;
    EXPECT_NE(r.out.find("Size:           " + std::to_string(c.bytes.size()) +
                         " bytes\nAttached to:    " + kPage + "\n"),
              std::string::npos)
        << r.out;
  }
}

// The upload cannot be taken back once the attach fails, so the success lines stay on stdout and
// the status is still 1. The ID is repeated in the error so that the user can attach the file
// without sending it again.
TEST(FileUpload, FailedAttachSaysTheUploadSucceeded) {
  TempDir dir;
  FakeNotion fake;
  ScriptUpload(fake, 1, Attach::kPageMissing);
  auto r = RunCli(fake, {"file", "upload", dir.Write("mock.png", kPngBytes), "--to", kPage});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("✓ Uploaded: mock.png\n", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("Attached to"), std::string::npos);
  EXPECT_EQ(r.err.rfind("Error: attach file: object_not_found: Could not find page", 0), 0u)
      << r.err;
  // The check is limited to the first line, so the note must sit in the message itself and not
  // after a hint that follows on later lines.
  const std::string first_line = r.err.substr(0, r.err.find('\n'));
  EXPECT_NE(first_line.find("(the upload itself succeeded: "s + kUploadId + ")"), std::string::npos)
      << r.err;
}

// 25 MiB of bytes that differ from part to part, so a part sent twice or out of order shows.
std::string LargeContent() {
  std::string bytes(25u * 1024 * 1024, '\0');
  // A fixed seed gives the same bytes on each run, and unsigned arithmetic wraps without undefined
  // behaviour.
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat quickly. The lowest
    // byte has a period of 256, which divides 10 MiB, so the parts would look alike.
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST(FileUpload, LargeFileGoesInNumberedPartsThenCompletes) {
  TempDir dir;
  const std::string bytes = LargeContent();
  FakeNotion fake;
  ScriptUpload(fake, 3);
  CliOptions options;
  options.fake = &fake;
  // Progress is written only when stderr is a terminal, so the test has to claim that it is one.
  options.stderr_is_terminal = true;
  auto r = RunCli({"file", "upload", dir.Write("walkthrough.bin", bytes)}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = fake.Requests();
  // One creation, three parts and one completion. With parts of 10 MiB, 25 MiB splits into 10, 10
  // and 5.
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[0].Json(), boost::json::value({{"mode", "multi_part"},
                                                {"number_of_parts", 3},
                                                {"filename", "walkthrough.bin"},
                                                {"content_type", "application/octet-stream"}}));
  const std::size_t part = 10u * 1024 * 1024;
  for (int i = 0; i < 3; ++i) {
    const auto& req = reqs[1 + i];
    EXPECT_EQ(req.target, kSend);
    // Part numbers start at 1, while the loop and the offsets into the content start at 0.
    EXPECT_EQ(FieldValue(req, "part_number"), std::to_string(i + 1));
    ASSERT_NE(FilePart(req), nullptr);
    EXPECT_EQ(FilePart(req)->filename, "walkthrough.bin");
    // For the last part substr stops at the end of the content, so it yields the remaining 5 MiB.
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(FilePart(req)->content == bytes.substr(i * part, part)) << "part " << i + 1;
  }
  EXPECT_EQ(FilePart(reqs[3])->content.size(), 5u * 1024 * 1024);
  EXPECT_EQ(reqs[4].method, "POST");
  EXPECT_EQ(reqs[4].target, kComplete);
  EXPECT_EQ(r.out,
            "✓ Uploaded: walkthrough.bin\n"
            "ID:             45fa5f81-ee3b-4b1d-9243-49b259ba0bfa\n"
            "Size:           26214400 bytes\n");
  // A carriage return before each message lets it overwrite the one before, and a single newline
  // at the end leaves the cursor on a fresh line.
  EXPECT_EQ(r.err, "\rSending part 1 of 3…\rSending part 2 of 3…\rSending part 3 of 3…\n");
}

TEST(FileUpload, FailedPartStopsBeforeCompleting) {
  TempDir dir;
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/file_uploads", "file_upload_created.json");
  fake.On("POST", kSend, 200, "{}");
  fake.On("POST", kSend, 500, "busy");
  // A size of 21 MiB makes three parts of 10, 10 and 1 MiB, so the failure on the second leaves
  // one part that must not be sent.
  auto r = RunCli(fake, {"file", "upload", dir.Write("big.bin", std::string(21u << 20, 'x'))});
  EXPECT_EQ(r.status, 1);
  // The reply is not JSON, so the error shows its status and raw text in place of a service code
  // and message.
  EXPECT_EQ(r.err, "Error: send file content: part 2 of 3: upload failed (500): busy\n");
  EXPECT_EQ(r.out, "");  // not a terminal: no progress, and no success line
  // The three requests are the creation and two parts; neither the third part nor the completion
  // follows.
  EXPECT_EQ(fake.Requests().size(), 3u);
}

TEST(FileUpload, Failures) {
  TempDir dir;
  const std::string pdf = dir.Write("a.pdf", "%PDF-1.7");
  const std::string rejection =
      boost::json::serialize(FixtureJson("errors.json").at("validation_error_unknown_member"));
  struct Case {
    std::string label;
    std::string path;
    int create_status;
    std::string create_body;
    int send_status;
    std::string error;  // whole stderr, or its start when it ends in "…"
    // This count also steers the script below: from 1 on, the creation is answered, and from 2 on,
    // the transfer as well. In cases with a lower count the unused statuses and bodies have no
    // effect.
    std::size_t requests;
  } cases[] = {
      {"missing", dir.File("nope.txt"), 200, "{}", 200,
       "Error: file not found: stat " + dir.File("nope.txt") + ": no such file or directory\n", 0},
      {"create rejected", pdf, 400, rejection, 200,
       "Error: create file upload: validation_error: body failed validation…", 1},
      {"no id", pdf, 200, R"({"object":"file_upload","id":""})", 200,
       "Error: no upload ID returned\n", 1},
      {"not an object", pdf, 200, "[]", 200, "Error: …", 1},
      {"transfer rejected", pdf, 200, Fixture("file_upload_created.json"), 400,
       "Error: send file content: upload failed: validation_error: body failed validation…", 2},
      {"directory", dir.path(), 200, Fixture("file_upload_created.json"), 200,
       "Error: read file: read " + dir.path() + ": is a directory\n", 0},
      // Endless: refused after one part's worth, before an upload is created.
      {"endless device", "/dev/zero", 200, Fixture("file_upload_created.json"), 200,
       "Error: read file: /dev/zero is not a regular file and holds more than 20 MiB; save it "
       "to a file first\n",
       0},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    if (c.requests >= 1) fake.On("POST", "/v1/file_uploads", c.create_status, c.create_body);
    if (c.requests >= 2)
      fake.On("POST", kSend, c.send_status, c.send_status == 200 ? "{}" : rejection);
    auto r = RunCli(fake, {"file", "upload", c.path});
    EXPECT_EQ(r.status, 1) << c.label;
    EXPECT_EQ(r.out, "") << c.label;
    const std::string ellipsis = "…";
    if (c.error.ends_with(ellipsis)) {
      // The ellipsis takes several bytes in UTF-8, so its own size is removed rather than one
      // character.
      const std::string start = c.error.substr(0, c.error.size() - ellipsis.size());
      EXPECT_EQ(r.err.rfind(start, 0), 0u) << c.label << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, c.error) << c.label;
    }
    EXPECT_EQ(fake.Requests().size(), c.requests) << c.label;
  }
}

// The file grows after its size was taken (while the upload is created): what was announced
// is no longer the file, so nothing is sent and nothing completed.
TEST(FileUpload, FileThatGrowsIsNotSent) {
  TempDir dir;
  const std::string path = dir.Write("log.txt", "first line\n");
  FakeNotion fake;
  // The callback runs when the creation request arrives, which is after the file was measured and
  // before its content is sent. Appending there makes the change fall between those two steps on
  // every run, with no reliance on timing.
  fake.OnCall("POST", "/v1/file_uploads", [&](const RecordedRequest&) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    EXPECT_EQ(::write(fd, "more\n", 5), 5);
    ::close(fd);
    return testing::Reply{200, Fixture("file_upload_created.json")};
  });
  auto r = RunCli(fake, {"file", "upload", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: read file: " + path + ": file changed while it was being uploaded\n");
  // The creation had already gone out when the change was noticed, so one request is expected
  // rather than none.
  EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST(FileUpload, NoTokenLooksAtNothing) {
  FakeNotion fake;
  CliOptions options;
  options.env["NOTION_TOKEN"] = "<unset>";
  // The path does not exist, so a command that looked at the file before the token would report
  // "file not found". The absence of that text shows the order of the checks.
  auto r = RunCli(fake, {"file", "upload", "/no/such/file"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("file not found"), std::string::npos) << r.err;
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet
