#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>

#include "client/client.h"
#include "commands/db/db_fixtures.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// A small schema whose names and cells exercise the quoting rules of every format.
json::object ExportDatabase() {
  json::object db = TasksDatabase();
  db["properties"] = json::parse(R"({
    "Done": {"id": "a", "type": "checkbox", "checkbox": {}},
    "Task": {"id": "title", "type": "title", "title": {}},
    "Due, end": {"id": "b", "type": "date", "date": {}},
    "Pipe|Name": {"id": "c", "type": "rich_text", "rich_text": {}}
  })");
  return db;
}

json::value ExportRow(const std::string& id, const std::string& title, bool done,
                      const std::string& note) {
  json::object props;
  props["Task"] =
      json::object{{"type", "title"}, {"title", json::array{json::object{{"plain_text", title}}}}};
  props["Done"] = json::object{{"type", "checkbox"}, {"checkbox", done}};
  props["Due, end"] = json::parse(
      R"({"type":"date","date":{"start":"2026-01-01","end":"2026-01-31","time_zone":null}})");
  if (!note.empty())
    props["Pipe|Name"] = json::object{
        {"type", "rich_text"}, {"rich_text", json::array{json::object{{"plain_text", note}}}}};
  return json::object{{"object", "page"}, {"id", id}, {"properties", props}};
}

class DbExportTest : public ::testing::Test {
 protected:
  void ServeSchema() {
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, ExportDatabase());
  }
  // The schema and one page of three rows: one run of the export.
  void ServeSample() {
    ServeSchema();
    fake.OnJson("POST", QueryPath(kTasksId),
                QueryPage(json::array{ExportRow("r1", "a,b", true, "x|y"),
                                      ExportRow("r2", "say \"hi\"", false, ""),
                                      ExportRow("r3", "two\nlines", false, "plain")},
                          false));
  }
  FakeNotion fake;
};

TEST_F(DbExportTest, FormatsToStdout) {
  struct Case {
    std::vector<std::string> flags;
    const char* want;
  } cases[] = {
      {{},
       "Task,Done,\"Due, end\",Pipe|Name\n"
       "\"a,b\",✓,2026-01-01 → 2026-01-31,x|y\n"
       "\"say \"\"hi\"\"\",✗,2026-01-01 → 2026-01-31,\n"
       "\"two\nlines\",✗,2026-01-01 → 2026-01-31,plain\n"},
      {{"--format", "md"},
       "| Task | Done | Due, end | Pipe\\|Name |\n"
       "| --- | --- | --- | --- |\n"
       "| a,b | ✓ | 2026-01-01 → 2026-01-31 | x\\|y |\n"
       "| say \"hi\" | ✗ | 2026-01-01 → 2026-01-31 |  |\n"
       "| two<br>lines | ✗ | 2026-01-01 → 2026-01-31 | plain |\n"},
      {{"--format", "json"},
       "[\n"
       "  {\n    \"Done\": \"✓\",\n    \"Due, end\": \"2026-01-01 → 2026-01-31\",\n"
       "    \"Pipe|Name\": \"x|y\",\n    \"Task\": \"a,b\",\n    \"id\": \"r1\"\n  },\n"
       "  {\n    \"Done\": \"✗\",\n    \"Due, end\": \"2026-01-01 → 2026-01-31\",\n"
       "    \"Task\": \"say \\\"hi\\\"\",\n    \"id\": \"r2\"\n  },\n"
       "  {\n    \"Done\": \"✗\",\n    \"Due, end\": \"2026-01-01 → 2026-01-31\",\n"
       "    \"Pipe|Name\": \"plain\",\n    \"Task\": \"two\\nlines\",\n    \"id\": \"r3\"\n  }\n"
       "]\n"},
  };
  for (const auto& c : cases) {
    ServeSample();
    std::vector<std::string> args = {"db", "export", kTasksId};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.err, "");  // nothing besides the export, so it can be piped
  }
  // Any letter case, and -f as well as --format; unknown words are refused before any request.
  ServeSample();
  ServeSample();
  EXPECT_EQ(RunCli(fake, {"db", "export", kTasksId, "-f", "MD"}).out,
            RunCli(fake, {"db", "export", kTasksId, "--format", "md"}).out);
  EXPECT_EQ(RunCli(fake, {"db", "export", kTasksId, "--format", "xml"}).status, 1);
}

// A lone surrogate in one title reads as U+FFFD, as other JSON readers take it, and the row
// is named on stderr; the rest of the database is exported as usual, typed or not.
TEST_F(DbExportTest, LoneSurrogateReadsAsReplacementCharacter) {
  const std::string page = json::serialize(QueryPage(
      json::array{ExportRow("r1", "a@b", true, ""), ExportRow("r2", "fine", false, "")}, false));
  std::string bad = page;
  bad.replace(bad.find('@'), 1, "\\ud800");
  struct Case {
    const char* format;
    const char* want;
  } cases[] = {
      {"csv",
       "Task,Done,\"Due, end\",Pipe|Name\na\xEF\xBF\xBD"
       "b,✓,2026-01-01 → 2026-01-31,\n"
       "fine,✗,2026-01-01 → 2026-01-31,\n"},
      {"ndjson", nullptr},
  };
  for (const auto& c : cases) {
    ServeSchema();
    fake.On("POST", QueryPath(kTasksId), 200, bad);
    auto r = RunCli(fake, {"db", "export", kTasksId, "--format", c.format});
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.want != nullptr)
      EXPECT_EQ(r.out, c.want);
    else
      EXPECT_NE(r.out.find("\"Task\":\"a\xEF\xBF\xBD"
                           "b\""),
                std::string::npos)
          << r.out;
    EXPECT_EQ(r.err, "Warning: row r1: a lone UTF-16 surrogate in its text is read as U+FFFD\n");
  }
}

TEST_F(DbExportTest, ManyRowsToAFileInThreeRequests) {
  auto rows = [](int first, int n) {
    json::array out;
    for (int i = first; i < first + n; ++i)
      out.push_back(ExportRow("r" + std::to_string(i), "Row " + std::to_string(i), i % 2, ""));
    return out;
  };
  ServeSchema();
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(rows(1, 100), true, "c2"));
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(rows(101, 100), true, "c3"));
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(rows(201, 50), false));
  TempDir dir;
  std::string path = dir.Write("rows.md", "old content\n", 0640);

  auto r = RunCli(fake, {"db", "export", kTasksId, "--format", "md", "-o", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "✓ Exported 250 rows to " + path + "\n");
  // Every row once, in the order of the pages, whichever lane reduced them.
  std::string want = "| Task | Done | Due, end | Pipe\\|Name |\n| --- | --- | --- | --- |\n";
  for (int i = 1; i <= 250; ++i)
    want += "| Row " + std::to_string(i) + (i % 2 ? " | ✓" : " | ✗") +
            " | 2026-01-01 → 2026-01-31 |  |\n";
  EXPECT_EQ(ReadFile(path), want);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // replaced content, same permissions

  std::vector<json::value> bodies;
  for (const auto& req : fake.Requests())
    if (req.method == "POST") bodies.push_back(req.Json());
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0], json::parse(R"({"page_size":100})"));
  EXPECT_EQ(bodies[1], json::parse(R"({"page_size":100,"start_cursor":"c2"})"));
  EXPECT_EQ(bodies[2], json::parse(R"({"page_size":100,"start_cursor":"c3"})"));
  EXPECT_EQ(fake.Connections(), 1);
}

TEST_F(DbExportTest, EmptyDatabase) {
  for (int run = 0; run < 3; ++run) {
    ServeSchema();
    fake.OnJson("POST", QueryPath(kTasksId), QueryPage({}, false));
  }
  EXPECT_EQ(RunCli(fake, {"db", "export", kTasksId, "--format", "json"}).out, "null\n");
  EXPECT_EQ(RunCli(fake, {"db", "export", kTasksId}).out, "Task,Done,\"Due, end\",Pipe|Name\n");
  EXPECT_EQ(RunCli(fake, {"db", "export", kTasksId, "--format", "markdown"}).out,
            "| Task | Done | Due, end | Pipe\\|Name |\n| --- | --- | --- | --- |\n");
}

TEST_F(DbExportTest, FailuresLeaveNoFileAndNoSuccessLine) {
  TempDir dir;
  // A full device: the write error is reported, never "✓ Exported".
  ServeSample();
  auto r = RunCli(fake, {"db", "export", kTasksId, "-o", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: write output: write /dev/full: no space left on device\n");

  // A file that cannot be made is found before anything is fetched.
  fake.Clear();
  r = RunCli(fake, {"db", "export", kTasksId, "-o", dir.File("missing/out.csv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: create output file: open " + dir.File("missing/out.csv") +
                       ": no such file or directory\n");
  EXPECT_TRUE(fake.Requests().empty());

  // A query failing on a later page: nothing is written, the old file stays.
  fake.Clear();
  ServeSchema();
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(1, 2), true, "c2"));
  fake.OnJson("POST", QueryPath(kTasksId), ErrorBody("internal_server_error"), 500)
      .Repeatedly();  // a query is sent again after a server error
  std::string path = dir.Write("keep.csv", "previous export\n");
  r = RunCli(fake, {"db", "export", kTasksId, "-o", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: query database: internal_server_error: ")) << r.err;
  EXPECT_EQ(ReadFile(path), "previous export\n");

  // A reply cut short: the cursor cannot be read, so the export stops there.
  fake.Clear();
  ServeSchema();
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(1, 2), true, "c2"));
  const std::string cut = R"({"object":"list","results":[{"object":"page","id":"r3")";
  fake.On("POST", QueryPath(kTasksId), 200, cut);
  r = RunCli(fake, {"db", "export", kTasksId, "-o", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: query database: " + client::DecodeObject(cut).error().message() + "\n");
  EXPECT_EQ(ReadFile(path), "previous export\n");

  FakeNotion missing;
  missing.OnJson("GET", std::string("/v1/databases/") + kTasksId, ErrorBody("object_not_found"),
                 404);
  r = RunCli(missing, {"db", "export", kTasksId});
  EXPECT_TRUE(r.err.starts_with("Error: get database: object_not_found: ")) << r.err;
}

// A page that is malformed inside its results while its cursor fields still read: decoding
// it fails, the export reports that error and stops asking for pages.
TEST_F(DbExportTest, MalformedPageFailsTheExport) {
  constexpr int kPages = 30;
  const std::string bad =
      R"({"object":"list","results":[{"object":"page","id":tru}],"has_more":true,"next_cursor":"p3"})";
  for (const char* format : {"csv", "json"}) {
    ServeSchema();
    // Page N is asked for with cursor "pN"; page 2 is the bad one. Page 3 answers late, so a
    // lane has long found page 2 bad by the time the next page could be asked for.
    fake.OnCall("POST", QueryPath(kTasksId),
                [&](const RecordedRequest& req) {
                  const json::value body = req.Json();
                  const json::value* cursor =
                      body.is_object() ? body.as_object().if_contains("start_cursor") : nullptr;
                  const int page =
                      cursor != nullptr ? std::stoi(std::string(cursor->as_string()).substr(1)) : 1;
                  Reply reply;
                  reply.body =
                      page == 2
                          ? bad
                          : json::serialize(QueryPage(NumberedRows(page * 10, 2), page < kPages,
                                                      "p" + std::to_string(page + 1)));
                  if (page == 3) reply.delay_ms = 300;
                  return reply;
                })
        .Repeatedly();
    auto r = RunCli(fake, {"db", "export", kTasksId, "--format", format});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string message = "query database: " + client::DecodeObject(bad).error().message();
    // A command line asking for JSON gets its error as JSON.
    if (format == std::string("csv"))
      EXPECT_EQ(r.err, "Error: " + message + "\n");
    else
      EXPECT_EQ(json::parse(r.err).at("error").at("message").as_string(), message) << r.err;
    // Page 3 may already be on its way when page 2 turns out bad (the main thread asks for the
    // next page while a lane decodes); nothing after it is asked for.
    std::vector<std::string> asked;
    for (const auto& req : fake.Requests()) {
      const json::value body = req.Json();
      const json::value* cursor =
          body.is_object() ? body.as_object().if_contains("start_cursor") : nullptr;
      asked.push_back(req.method + (cursor ? " " + std::string(cursor->as_string()) : ""));
    }
    EXPECT_THAT(asked,
                ::testing::AnyOf(::testing::ElementsAre("GET", "POST", "POST p2"),
                                 ::testing::ElementsAre("GET", "POST", "POST p2", "POST p3")))
        << format;
    fake.Clear();
  }
}

// More pages than lanes, the first one the slowest to reduce: the rows still come out in the
// order of the pages, whether the main thread joins the texts (CSV) or the lanes write them
// as they finish (NDJSON, where the later pages wait for the first).
TEST_F(DbExportTest, PagesKeepTheirOrderAcrossLanes) {
  // A big first page, and quick ones after it that free lanes finish first.
  const std::vector<int> sizes = {100, 1, 2, 1, 3, 1, 2, 1, 2, 1, 1, 2, 1, 1, 2, 1};
  enum class Form { kCsv, kCsvFile, kNdjson };
  for (Form form : {Form::kCsv, Form::kCsvFile, Form::kNdjson}) {
    const bool ndjson = form == Form::kNdjson;
    SCOPED_TRACE(static_cast<int>(form));
    fake.Clear();
    ServeSchema();
    std::string want = ndjson ? "" : "Task,Done,\"Due, end\",Pipe|Name\n";
    int next = 1;
    for (std::size_t page = 0; page < sizes.size(); ++page) {
      json::array rows;
      for (int i = 0; i < sizes[page]; ++i, ++next) {
        const std::string id = "r" + std::to_string(next);
        rows.push_back(ExportRow(id, "Row " + std::to_string(next), false, ""));
        want +=
            ndjson ? id + "\n" : "Row " + std::to_string(next) + ",✗,2026-01-01 → 2026-01-31,\n";
      }
      const bool more = page + 1 < sizes.size();
      fake.OnJson("POST", QueryPath(kTasksId),
                  QueryPage(std::move(rows), more, more ? "c" + std::to_string(page + 2) : ""));
    }
    std::vector<std::string> args = {"db", "export", kTasksId};
    if (ndjson) args.insert(args.end(), {"--format", "ndjson", "--jq", ".id"});
    TempDir dir;
    const std::string path = dir.File("out.csv");
    if (form == Form::kCsvFile) args.insert(args.end(), {"-o", path});
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(form == Form::kCsvFile ? ReadFile(path) : r.out, want);
  }
}

// A malformed page behind a slow one, with quick pages after it that lanes reduce first:
// the streamed rows are those of the pages before the bad one, and none after it.
TEST_F(DbExportTest, NdjsonStopsAtAMalformedPageWhateverTheLanesFinishedFirst) {
  ServeSchema();
  std::string want;
  json::array first;
  for (int i = 1; i <= 300; ++i) {
    first.push_back(ExportRow("r" + std::to_string(i), "Row", false, ""));
    want += "r" + std::to_string(i) + "\n";
  }
  const std::string first_page = json::serialize(QueryPage(std::move(first), true, "c2"));
  // Page N is asked for with cursor "cN"; how far the main thread gets before a lane finds
  // page 2 bad depends on the lanes.
  fake.OnCall(
          "POST", QueryPath(kTasksId),
          [&](const RecordedRequest& req) {
            const json::value body = req.Json();
            const json::value* cursor = body.as_object().if_contains("start_cursor");
            const int page =
                cursor != nullptr ? std::stoi(std::string(cursor->as_string()).substr(1)) : 1;
            Reply reply;
            if (page == 1) {
              reply.body = first_page;
            } else if (page == 2) {
              reply.body =
                  R"({"object":"list","results":[{"object":"page","id":tru}],"has_more":true,"next_cursor":"c3"})";
            } else {
              reply.body = json::serialize(
                  QueryPage(json::array{ExportRow("late" + std::to_string(page), "Row", false, "")},
                            page < 5, "c" + std::to_string(page + 1)));
            }
            return reply;
          })
      .Repeatedly();
  auto r = RunCli(fake, {"db", "export", kTasksId, "--format", "ndjson", "--jq", ".id"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, want);
  EXPECT_THAT(std::string(json::parse(r.err).at("error").at("message").as_string()),
              ::testing::StartsWith("query database: "))
      << r.err;
}

// Every property type of the fixture rows, typed: what a script reads without parsing text.
TEST(DbExportNdjson, TypedValuesOfEveryPropertyTypeWithIdAndUrl) {
  FakeNotion fake;
  fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(FixtureRows(), false));
  auto r = RunCli(fake, {"db", "export", kTasksId, "--format", "ndjson"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Numbers, booleans, arrays of names and IDs, dates; empty values null; keys sorted.
  EXPECT_EQ(
      r.out,
      R"({"Assignee":["Ada Park"],"Created":"2024-02-20T09:00:00.000Z","Done":false)"
      R"(,"Due":"2024-03-15","Due label":"Due in 10 days","Estimate":5,"Labels":["Copy","Web"])"
      R"(,"Last edited by":"Ada Park","Notes":"Needs a legal check of the € prices.")"
      R"(,"Priority":"High","Roadmap due":"2024-03-29")"
      R"(,"Roadmap item":["953f8bdd-3f60-4000-8de5-65ba24a56ee9"],"Status":"In progress")"
      R"(,"Task":"Write pricing copy","Task ID":101)"
      R"(,"Ticket":"https://example.com/tickets/PRC-118")"
      R"(,"id":"9cf79803-904f-4b52-8b4d-a102b6a71798")"
      R"(,"url":"https://www.notion.so/Write-pricing-copy-9cf79803904f4b528b4da102b6a71798"})"
      "\n"
      R"({"Assignee":["656a4591-5b7e-422c-912b-9afd01b499c2"])"
      R"(,"Created":"2024-02-20T09:05:00.000Z","Done":true,"Due":"2024-03-08T14:00:00.000-05:00")"
      R"(,"Due label":"Done","Estimate":8,"Labels":[])"
      R"(,"Last edited by":"9f43de80-4a09-454e-90b7-dd5160e0ed22","Notes":null,"Priority":null)"
      R"(,"Roadmap due":"2024-03-29","Roadmap item":["953f8bdd-3f60-4000-8de5-65ba24a56ee9"])"
      R"(,"Status":"Done","Task":"Design hero section","Task ID":102,"Ticket":null)"
      R"(,"id":"1dd4db8a-144d-4a20-a4fb-df91d87a11e6")"
      R"(,"url":"https://www.notion.so/Design-hero-section-1dd4db8a144d4a20a4fbdf91d87a11e6"})"
      "\n"
      R"({"Assignee":[],"Created":"2024-02-27T11:30:00.000Z","Done":false,"Due":null)"
      R"(,"Due label":null,"Estimate":null,"Labels":["Experiment"],"Last edited by":"Ada Park")"
      R"(,"Notes":"Plan: split by account","Priority":"Low","Roadmap due":null,"Roadmap item":[])"
      R"(,"Status":"Not started","Task":"Set up A/B test","Task ID":103,"Ticket":null)"
      R"(,"id":"d96c5d03-2cf7-4ee5-9ed3-01fec56615ec")"
      R"(,"url":"https://www.notion.so/Set-up-AB-test-d96c5d032cf74ee59ed301fec56615ec"})"
      "\n");
}

// --jq runs on each NDJSON row; without ndjson it reads the JSON form, whatever the format.
TEST_F(DbExportTest, JqOverRowsOrTheJsonForm) {
  ServeSchema();
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(1, 2), true, "c2"));
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(3, 2), false));
  TempDir dir;
  const std::string path = dir.File("ids.txt");
  auto r = RunCli(fake, {"db", "export", kTasksId, "--format", "jsonl", "--jq",
                         "select(.Task != \"Row 2\") | [.id, .Done]", "-o", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "✓ Exported 4 rows to " + path + "\n");
  EXPECT_EQ(ReadFile(path), "[\"row-1\",false]\n[\"row-3\",false]\n[\"row-4\",false]\n");

  fake.Clear();
  ServeSample();
  r = RunCli(fake, {"db", "export", kTasksId, "--jq", "map(.Done) | join(\" \")"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ ✗ ✗\n");
}

// Each row's properties go to their columns whatever their order, from row to row and page
// to page; a name no column has is passed over, and a title of several pieces is joined.
TEST_F(DbExportTest, NdjsonRowsWithPropertiesInAnyOrder) {
  ServeSchema();
  const std::string task =
      R"("Task":{"type":"title","title":[{"plain_text":"a"},{"plain_text":"b"}]})";
  const std::string done = R"("Done":{"type":"checkbox","checkbox":true})";
  const std::string extra = R"("Extra":{"type":"number","number":7})";
  const std::string number = R"("Pipe|Name":{"type":"number","number":3})";
  auto row = [](std::string id, const std::string& props) {
    return R"({"id":")" + id + R"(","properties":{)" + props + "}}";
  };
  fake.On("POST", QueryPath(kTasksId), 200,
          R"({"object":"list","has_more":true,"next_cursor":"c2","results":[)" +
              row("r1", task + "," + done) + "," + row("r2", done + "," + extra + "," + task) +
              "]}");
  fake.On("POST", QueryPath(kTasksId), 200,
          R"({"object":"list","has_more":false,"results":[)" + row("r3", number + "," + task) +
              "," + row("r4", done) + "]}");
  auto r = RunCli(fake, {"db", "export", kTasksId, "--format", "ndjson", "--jq",
                         "[.id, .Task, .Done, .[\"Pipe|Name\"]]"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, R"(["r1","ab",true,null])"
                   "\n"
                   R"(["r2","ab",true,null])"
                   "\n"
                   R"(["r3","ab",null,3])"
                   "\n"
                   R"(["r4",null,true,null])"
                   "\n");
}

// A page the fast decoder refuses (an integer beyond 64 bits, a byte that is not UTF-8) reads
// as any reply does; a number beyond the double range fails the export, naming its place.
TEST_F(DbExportTest, NdjsonPagesOnlyTheGeneralDecoderReads) {
  auto page = [](std::string_view number) {
    return std::string(R"({"object":"list","has_more":false,"results":[{"id":"r1","properties":{)"
                       R"("Task":{"type":"title","title":[{"plain_text":"caf)"
                       "\xe9"
                       R"("}]},)"
                       R"("Done":{"type":"checkbox","checkbox":true},)"
                       R"("Pipe|Name":{"type":"number","number":)") +
           std::string(number) + "}}}]}";
  };
  ServeSchema();
  fake.On("POST", QueryPath(kTasksId), 200, page("100000000000000000000"));
  auto r = RunCli(fake, {"db", "export", kTasksId, "--format", "ndjson"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, R"({"Done":true,"Due, end":null,"Pipe|Name":100000000000000000000,)"
                   R"("Task":"caf\ufffd","id":"r1","url":null})"
                   "\n");

  fake.Clear();
  ServeSchema();
  fake.On("POST", QueryPath(kTasksId), 200, page("1e400"));
  r = RunCli(fake, {"db", "export", kTasksId, "--format", "ndjson"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(json::parse(r.err).at("error").at("message"),
            "query database: row r1: property \"Pipe|Name\" holds a number beyond the range of "
            "JSON numbers")
      << r.err;
}

// Rows are written page by page: a later page failing leaves the earlier rows on stdout,
// but an output file is not kept.
TEST_F(DbExportTest, NdjsonStreamsToStdoutAndKeepsNoHalfFile) {
  for (bool to_file : {false, true}) {
    SCOPED_TRACE(to_file ? "file" : "stdout");
    fake.Clear();
    ServeSchema();
    fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(1, 2), true, "c2"));
    fake.OnJson("POST", QueryPath(kTasksId), ErrorBody("object_not_found"), 404);
    TempDir dir;
    const std::string path = dir.Write("keep.ndjson", "previous\n");
    std::vector<std::string> args = {"db", "export", kTasksId, "--format", "ndjson", "--jq", ".id"};
    if (to_file) args.insert(args.end(), {"-o", path});
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(json::parse(r.err).at("error").at("code"), "object_not_found") << r.err;
    EXPECT_EQ(r.out, to_file ? "" : "row-1\nrow-2\n");
    EXPECT_EQ(ReadFile(path), "previous\n");
  }
}

}  // namespace
}  // namespace quillet::testing
