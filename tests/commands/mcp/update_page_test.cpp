// update_page through a session: the whole new Markdown writes only the changed block, and
// new content that leaves out a block Markdown cannot show (a child page) writes nothing.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// This is also the id that page.json carries.
constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";

// Builds a block as the service lists it. The text goes in twice, as plain_text and as
// text.content, and both must agree, since a reader may use either. With every annotation off and
// no link, the block has no marks to show in Markdown, so its text can be compared with a plain
// line.
json::object Paragraph(const std::string& id, const std::string& text) {
  return {{"object", "block"},
          {"id", id},
          {"type", "paragraph"},
          {"has_children", false},
          {"paragraph",
           {{"color", "default"},
            {"rich_text", json::array{{{"type", "text"},
                                       {"plain_text", text},
                                       {"href", nullptr},
                                       {"text", {{"content", text}, {"link", nullptr}}},
                                       {"annotations",
                                        {{"bold", false},
                                         {"italic", false},
                                         {"strikethrough", false},
                                         {"underline", false},
                                         {"code", false},
                                         {"color", "default"}}}}}}}}};
}

// The block has no rich text, only a title, so there is nothing in it that a line of Markdown
// could be matched with. The test that uses it expects the error to point to it by id.
json::object ChildPage(const std::string& id) {
  return {{"object", "block"},
          {"id", id},
          {"type", "child_page"},
          {"has_children", true},
          {"child_page", {{"title", "Roadmap"}}}};
}

// Builds a whole session of two lines: initialize with id 1, then the tool call with id 2, which
// is the id the tests look for. serialize writes no raw newline and escapes those inside strings,
// so Markdown of several lines still travels as one protocol line.
std::string Call(const json::object& args) {
  return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
         "\n" +
         json::serialize(json::object{{"jsonrpc", "2.0"},
                                      {"id", 2},
                                      {"method", "tools/call"},
                                      {"params", {{"name", "update_page"}, {"arguments", args}}}}) +
         "\n";
}

// Finds a reply by id and not by position, so the initialize reply that shares the output is
// passed over.
json::value ReplyTo(const std::string& out, int id) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    json::value v = json::parse(line);
    if (v.at("id").to_number<int>() == id) return v;
  }
  // This becomes a JSON null. The callers go on with at("result"), which throws on null, so a
  // reply that never came fails the test.
  return nullptr;
}

const std::string kFirst = "a1000000-0000-4000-8000-000000000001";
const std::string kSecond = "a1000000-0000-4000-8000-000000000002";
const std::string kChild = "a1000000-0000-4000-8000-000000000003";

// The new Markdown holds two paragraphs. "Hello world" equals the first block and needs no write;
// "Second, changed" differs from "Second", so the second block alone is patched and
// content_changes is 1.
TEST(McpUpdatePage, WholeMarkdownWritesOnlyTheChangedBlock) {
  FakeNotion fake;
  // Repeatedly lets this one answer serve more than one read of the page, so the test does not fix
  // how many there are.
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page.json").Repeatedly();
  fake.OnJson("GET", std::string("/v1/blocks/") + kPage + "/children",
              json::object{{"object", "list"},
                           {"results", json::array{Paragraph(kFirst, "Hello world"),
                                                   Paragraph(kSecond, "Second")}},
                           {"has_more", false},
                           {"next_cursor", nullptr}});
  // The block is read again just before it is written, to find an edit made meanwhile.
  fake.OnJson("GET", "/v1/blocks/" + kSecond, Paragraph(kSecond, "Second"));
  fake.OnJson("PATCH", "/v1/blocks/" + kSecond, Paragraph(kSecond, "Second, changed"));
  const CliResult r = RunCli(
      fake, {"mcp"},
      {.stdin_text = Call({{"page", kPage}, {"markdown", "Hello world\n\nSecond, changed\n"}})});
  ASSERT_EQ(r.status, 0) << r.err;
  const json::value reply = ReplyTo(r.out, 2);
  // A failed tool call still exits 0 and is reported inside the result as isError, so the status
  // checked above does not prove that the update worked.
  ASSERT_FALSE(reply.at("result").as_object().contains("isError")) << reply;
  EXPECT_EQ(reply.at("result").at("structuredContent").at("content_changes").to_number<int>(), 1);
  const auto requests = fake.Requests();
  int patches = 0;
  // Adds 1 for each PATCH. The reads are left uncounted, so the number of GET requests may change
  // without breaking the test.
  for (const auto& req : requests) patches += req.method == "PATCH";
  EXPECT_EQ(patches, 1);
}

// "Hello there" would be a valid change to the first paragraph, but the same content leaves out
// the child page. The call must be refused as a whole, before the paragraph is written, and not
// stop halfway.
TEST(McpUpdatePage, ContentLeavingOutAChildPageWritesNothing) {
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page.json").Repeatedly();
  fake.OnJson(
      "GET", std::string("/v1/blocks/") + kPage + "/children",
      json::object{{"object", "list"},
                   {"results", json::array{Paragraph(kFirst, "Hello world"), ChildPage(kChild)}},
                   {"has_more", false},
                   {"next_cursor", nullptr}});
  const CliResult r =
      RunCli(fake, {"mcp"}, {.stdin_text = Call({{"page", kPage}, {"markdown", "Hello there\n"}})});
  ASSERT_EQ(r.status, 0) << r.err;
  const json::value reply = ReplyTo(r.out, 2);
  EXPECT_EQ(reply.at("result").at("isError"), json::value(true)) << reply;
  const std::string message(
      reply.at("result").at("structuredContent").at("error").at("message").as_string());
  // The message must give the id of the block left out, so that the caller can tell which one the
  // new content lacks.
  EXPECT_NE(message.find("id " + kChild), std::string::npos) << message;
  // Reading the page and its blocks is allowed; a request with any other method means something
  // was written.
  for (const auto& req : fake.Requests()) EXPECT_EQ(req.method, "GET") << req.target;
}

}  // namespace
}  // namespace quillet::testing
