// `db export` in each form, then `db add-bulk` of that file into a copy of the database: the
// rows' values come back the same (for every writable type), and what the service computes is
// skipped with one note.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "commands/db/db_fixtures.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kAdaId = "ff6562fa-3eae-4fc1-93cd-995638736adf";

// The fixture rows with the types they lack added: e-mail, phone, files, a date range, the
// creating user and the edit time.
json::array RoundTripRows() {
  json::array rows = FixtureRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    json::object& props = rows[i].as_object()["properties"].as_object();
    const bool first = i == 0;
    props["Contact"] = json::object{
        {"type", "email"}, {"email", first ? json::value("ada.park@example.com") : nullptr}};
    props["Phone"] = json::object{{"type", "phone_number"},
                                  {"phone_number", first ? json::value("+1 555 0100") : nullptr}};
    props["Files"] =
        json::parse(first ? R"({"type":"files","files":[{"name":"https://example.com/brief.pdf",
        "type":"external","external":{"url":"https://example.com/brief.pdf"}}]})"
                          : R"({"type":"files","files":[]})");
    props["Window"] = json::parse(
        first
            ? R"({"type":"date","date":{"start":"2024-03-01","end":"2024-03-05","time_zone":null}})"
            : R"({"type":"date","date":null})");
    props["Made by"] = json::object{
        {"type", "created_by"},
        {"created_by", json::object{{"object", "user"}, {"id", kAdaId}, {"name", "Ada Park"}}}};
    props["Edited"] = json::object{{"type", "last_edited_time"},
                                   {"last_edited_time", "2024-03-01T10:00:00.000Z"}};
  }
  return rows;
}

// The schema of those rows, from their own property types.
json::object RoundTripDatabase(const char* id) {
  json::object db = TasksDatabase();
  db["id"] = id;
  json::object& schema = db["properties"].as_object();
  const json::array rows = RoundTripRows();
  for (const auto& kv : rows[0].at("properties").as_object()) {
    const std::string type(kv.value().at("type").as_string());
    schema[kv.key()] =
        json::object{{"id", kv.key()}, {"name", kv.key()}, {"type", type}, {type, json::object()}};
  }
  return db;
}

class RoundTripTest : public ::testing::Test {
 protected:
  // The properties of each page `db add-bulk` created in the copy from an export in `format`.
  std::vector<json::value> RoundTrip(const std::string& format, const std::string& file_name,
                                     std::string* note) {
    fake.Clear();
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, RoundTripDatabase(kTasksId));
    fake.OnJson("POST", QueryPath(kTasksId), QueryPage(RoundTripRows(), false));
    const std::string file = dir.File(file_name);
    auto exported = RunCli(fake, {"db", "export", kTasksId, "--format", format, "-o", file});
    EXPECT_EQ(exported.status, 0) << exported.err;

    fake.Clear();
    fake.OnJson("GET", std::string("/v1/databases/") + kRoadmapId, RoundTripDatabase(kRoadmapId));
    fake.OnFixture("GET", "/v1/users", "users.json");
    for (std::size_t i = 0; i < RoundTripRows().size(); ++i)
      fake.OnFixture("POST", "/v1/pages", "page.json");
    auto imported = RunCli(fake, {"db", "add-bulk", kRoadmapId, "--file", file});
    EXPECT_EQ(imported.status, 0) << format << ": " << imported.out << imported.err;
    EXPECT_EQ(imported.out, "✓ 3/3 rows created\n") << format;
    *note = imported.err;
    std::vector<json::value> bodies;
    for (const auto& r : fake.Requests())
      if (r.method == "POST" && r.path == "/v1/pages") {
        EXPECT_EQ(r.Json().at("parent"),
                  json::parse(std::string(R"({"database_id":")") + kRoadmapId + "\"}"));
        bodies.push_back(r.Json().at("properties"));
      }
    return bodies;
  }
  FakeNotion fake;
  TempDir dir;
};

TEST_F(RoundTripTest, EveryFormGivesTheRowsBack) {
  // Row 1 holds a value of every writable type; rows 2 and 3 clear most of them, and row 2's
  // person has no name the integration may see: the user's ID comes through instead.
  const json::value first = json::parse(R"({
    "Task": {"title": [{"text": {"content": "Write pricing copy"}}]},
    "Notes": {"rich_text": [{"text": {"content": "Needs a legal check of the € prices."}}]},
    "Estimate": {"number": 5},
    "Done": {"checkbox": false},
    "Priority": {"select": {"name": "High"}},
    "Status": {"status": {"name": "In progress"}},
    "Labels": {"multi_select": [{"name": "Copy"}, {"name": "Web"}]},
    "Due": {"date": {"start": "2024-03-15"}},
    "Window": {"date": {"start": "2024-03-01", "end": "2024-03-05"}},
    "Assignee": {"people": [{"object": "user", "id": "ff6562fa-3eae-4fc1-93cd-995638736adf"}]},
    "Roadmap item": {"relation": [{"id": "953f8bdd-3f60-4000-8de5-65ba24a56ee9"}]},
    "Ticket": {"url": "https://example.com/tickets/PRC-118"},
    "Contact": {"email": "ada.park@example.com"},
    "Phone": {"phone_number": "+1 555 0100"},
    "Files": {"files": [{"name": "https://example.com/brief.pdf", "type": "external",
                         "external": {"url": "https://example.com/brief.pdf"}}]}
  })");
  std::string note;
  const auto typed = RoundTrip("ndjson", "rows.ndjson", &note);
  ASSERT_EQ(typed.size(), 3u);
  EXPECT_EQ(typed[0], first) << json::serialize(typed[0]);
  EXPECT_EQ(
      typed[1].at("Assignee"),
      json::parse(R"({"people":[{"object":"user","id":"656a4591-5b7e-422c-912b-9afd01b499c2"}]})"));
  EXPECT_EQ(typed[1].at("Due"),
            json::parse(R"({"date":{"start":"2024-03-08T14:00:00.000-05:00"}})"));
  EXPECT_EQ(typed[2].at("Estimate"), json::parse(R"({"number":null})"));
  EXPECT_EQ(typed[2].at("Roadmap item"), json::parse(R"({"relation":[]})"));

  const char* computed[] = {"Created",        "Due label", "Roadmap due", "Task ID",
                            "Last edited by", "Made by",   "Edited"};
  auto one_note = [&](const std::string& text, const std::string& form, bool own_fields) {
    EXPECT_TRUE(text.starts_with("Note: skipped, as the service sets them: "))
        << form << ": " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << form << ": " << text;
    for (const char* name : computed)
      EXPECT_NE(text.find("\"" + std::string(name) + "\""), std::string::npos)
          << form << ": " << name;
    EXPECT_EQ(text.find("\"id\"") != std::string::npos, own_fields) << form << ": " << text;
  };
  one_note(note, "ndjson", true);

  for (const auto& [format, file] : {std::pair{"json", "rows.json"}, {"csv", "rows.csv"}}) {
    std::string form_note;
    const auto bodies = RoundTrip(format, file, &form_note);
    ASSERT_EQ(bodies.size(), typed.size()) << format;
    for (std::size_t i = 0; i < bodies.size(); ++i)
      EXPECT_EQ(bodies[i], typed[i])
          << format << " row " << i + 1 << ": " << json::serialize(bodies[i]) << "\n  vs "
          << json::serialize(typed[i]);
    one_note(form_note, format, std::string(format) == "json");
  }
}

// People written by name (as the export writes them): exact but for letter case; a name two
// members share is refused, naming them; an unknown name too. Nothing is sent for either.
TEST_F(RoundTripTest, PeopleByName) {
  json::value users = FixtureJson("users.json");
  json::array& list = users.as_object()["results"].as_array();
  list.push_back(json::parse(R"({"object":"user","id":"11111111-2222-4333-8444-555555555555",
      "name":"Tomás Reyes","type":"person","person":{"email":"t.reyes@example.com"}})"));
  struct Case {
    const char* value;
    const char* result;  // the people value sent, or the error
  } cases[] = {
      {"ada PARK", R"({"people":[{"object":"user","id":"ff6562fa-3eae-4fc1-93cd-995638736adf"}]})"},
      {"Tomás Reyes",
       "Error: several members of the workspace are named \"Tomás Reyes\" "
       "(9f43de80-4a09-454e-90b7-dd5160e0ed22, t.reyes@example.com): give an e-mail or a user ID\n"},
      {"Ada", "Error: no member of the workspace is named \"Ada\"\n"},
      {"Release Notes", "Error: no member of the workspace is named \"Release Notes\"\n"},  // a bot
  };
  for (const auto& c : cases) {
    fake.Clear();
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
    fake.OnJson("GET", "/v1/users", users.as_object());
    const bool ok = std::string(c.result).starts_with("{");
    if (ok) fake.OnFixture("POST", "/v1/pages", "page.json");
    auto r = RunCli(fake, {"db", "add", kTasksId, std::string("Assignee=") + c.value});
    if (ok) {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(fake.Requests().back().Json().at("properties").at("Assignee"),
                json::parse(c.result));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, c.result);
      EXPECT_NE(fake.Requests().back().method, "POST");
    }
  }
}

}  // namespace
}  // namespace quillet::testing
