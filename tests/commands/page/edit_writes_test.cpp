// page edit against a page that changes: a fake that applies each write to an in-memory page
// and answers (or applies and then fails), so that a failed run and the retry it prints can
// be followed to the page they leave.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RecordedRequest;
using testing::Reply;

constexpr const char* kPage = "54420374-595b-4363-9818-b5b58448aeeb";
const std::string kPagePath = std::string("/v1/pages/") + kPage;
const std::string kChildren = std::string("/v1/blocks/") + kPage + "/children";

json::object Paragraph(const std::string& id, const std::string& text, const std::string& when) {
  return content::samples::Raw(R"({"object":"block","id":")" + id +
                               R"(","type":"paragraph","has_children":false,)"
                               R"("last_edited_time":")" +
                               when + R"(","paragraph":{"color":"default","rich_text":)" +
                               content::samples::Rich({text.c_str()}) + "}}");
}

std::string TextOf(const json::value& block) {
  const std::string type(block.at("type").as_string());
  std::string out;
  for (const json::value& item : block.at(type).at("rich_text").as_array()) {
    out += item.at("text").at("content").as_string();
  }
  return out;
}

// The page's top-level blocks, held as the service would, with its minute-precision time.
class StatefulPage {
 public:
  explicit StatefulPage(FakeNotion& fake) : fake_(fake) {}

  void Hold(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) blocks_.push_back(Paragraph(NewId(), t, Now()));
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const json::object& b : blocks_) out.push_back(TextOf(b));
    return out;
  }
  // The page and its children, read as often as asked.
  void ServeReads() {
    fake_
        .OnCall("GET", kPagePath,
                [this](const RecordedRequest&) {
                  json::value page = testing::FixtureJson("page_in_page.json");
                  page.as_object()["last_edited_time"] = Now();
                  return Reply{200, json::serialize(page), {}, 0};
                })
        .Repeatedly();
    fake_
        .OnCall("GET", kChildren,
                [this](const RecordedRequest& r) {
                  std::size_t from = 0;
                  if (const std::size_t at = r.query.find("start_cursor=");
                      at != std::string::npos) {
                    from = std::stoul(r.query.substr(at + 13));
                  }
                  json::array results;
                  for (std::size_t i = from; i < blocks_.size() && i < from + 100; ++i)
                    results.push_back(blocks_[i]);
                  const bool more = from + 100 < blocks_.size();
                  return Reply{200,
                               content::samples::ListReply(results, more,
                                                           more ? std::to_string(from + 100) : ""),
                               {},
                               0};
                })
        .Repeatedly();
  }
  // Reads and `writes` ("PATCH", "DELETE") of one block; `before_read` runs before a read is
  // answered.
  void ServeBlock(const std::string& id, const std::string& writes,
                  std::function<void()> before_read = nullptr) {
    fake_
        .OnCall("GET", "/v1/blocks/" + id,
                [this, id, before_read](const RecordedRequest&) {
                  if (before_read) before_read();
                  const json::object* b = Find(id);
                  return b ? Reply{200, json::serialize(*b), {}, 0} : Reply{404, "{}", {}, 0};
                })
        .Repeatedly();
    if (writes.find("PATCH") != std::string::npos) ServePatch(id);
    if (writes.find("DELETE") != std::string::npos) ServeDelete(id);
  }
  void ServePatch(const std::string& id) {
    fake_
        .OnCall("PATCH", "/v1/blocks/" + id,
                [this, id](const RecordedRequest& r) {
                  json::object* b = Find(id);
                  const json::object body = r.Json().as_object();
                  (*b)["paragraph"].as_object()["rich_text"] = body.at("paragraph").at("rich_text");
                  (*b)["last_edited_time"] = Tick();
                  return Reply{200, json::serialize(*b), {}, 0};
                })
        .Repeatedly();
  }
  void ServeDelete(const std::string& id) {
    fake_
        .OnCall("DELETE", "/v1/blocks/" + id,
                [this, id](const RecordedRequest&) {
                  std::erase_if(
                      blocks_, [&](const json::object& b) { return b.at("id").as_string() == id; });
                  Tick();
                  return Reply{200, "{}", {}, 0};
                })
        .Repeatedly();
  }
  // Appends of children; `answer(n)` is the status of the n-th append (from 1), `applies(n)`
  // whether it is applied even so.
  void ServeAppends(std::function<int(int)> answer, std::function<bool(int)> applies) {
    fake_
        .OnCall(
            "PATCH", kChildren,
            [this, answer, applies](const RecordedRequest& r) {
              const int n = ++appends_;
              const int status = answer(n);
              if (status != 200 && !applies(n))
                return Reply{
                    status,
                    R"({"object":"error","code":"internal_server_error","message":"failed"})",
                    {},
                    0};
              const json::object body = r.Json().as_object();
              std::size_t at = blocks_.size();
              if (const json::value* after = body.if_contains("after")) {
                for (std::size_t i = 0; i < blocks_.size(); ++i) {
                  if (blocks_[i].at("id") == *after) at = i + 1;
                }
              }
              json::array created;
              const std::string when = Tick();
              for (const json::value& child : body.at("children").as_array()) {
                json::object block = Paragraph(NewId(), TextOf(child), when);
                created.push_back(block);
                blocks_.insert(blocks_.begin() + static_cast<long>(at++), std::move(block));
              }
              if (status != 200)
                return Reply{
                    status, R"({"object":"error","code":"bad_gateway","message":"failed"})", {}, 0};
              return Reply{200, content::samples::ListReply(created), {}, 0};
            })
        .Repeatedly();
  }
  // Someone else's edit of a block, in the same minute.
  void EditElsewhere(const std::string& id, const std::string& text) {
    json::object* b = Find(id);
    (*b)["paragraph"].as_object()["rich_text"] =
        json::parse(content::samples::Rich({text.c_str()}));
  }
  // Someone else's new block at the end, in the same minute.
  void AddElsewhere(const std::string& text) { blocks_.push_back(Paragraph(NewId(), text, Now())); }

 private:
  std::string NewId() { return "b" + std::to_string(++ids_); }
  std::string Now() const {
    return "2024-03-04T" + std::to_string(10 + minute_ / 60) + ":" +
           (minute_ % 60 < 10 ? "0" : "") + std::to_string(minute_ % 60) + ":00.000Z";
  }
  std::string Tick() {
    ++minute_;
    return Now();
  }
  json::object* Find(const std::string& id) {
    for (json::object& b : blocks_) {
      if (b.at("id").as_string() == id) return &b;
    }
    return nullptr;
  }

  FakeNotion& fake_;
  std::vector<json::object> blocks_;
  int ids_ = 0, minute_ = 0, appends_ = 0;
};

class EditWritesTest : public ::testing::Test {
 protected:
  EditWritesTest() {
    editor_ = dir_.Write("bin/sed-edit",
                         "#!/bin/sh\nfor f; do :; done\n"
                         "printf %s \"$f\" > '" +
                             dir_.path() +
                             "/path'\n"
                             "sed -i -e \"$EDIT_SED\" \"$f\"\n",
                         0755);
  }
  testing::CliResult Edit(const std::string& sed, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"page", "edit", kPage, "--editor", editor_};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(fake_, args, content::samples::WithEnv({{"EDIT_SED", sed}}));
  }
  std::string EditPath() const { return testing::ReadFile(dir_.File("path")); }
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& r : fake_.Requests()) {
      if (r.method != "GET") out.push_back(r.method + " " + r.path);
    }
    return out;
  }

  testing::TempDir dir_;
  std::string editor_;
  FakeNotion fake_;
  StatefulPage page_{fake_};
};

// An insert applied but answered 502: the run stops, the kept file records the page as it is
// after that write, and the retry it prints writes only the rest.
TEST_F(EditWritesTest, TheRetryAfterAPartialWriteAppliesOnlyTheRest) {
  page_.Hold({"One", "Two", "Three"});  // b1 b2 b3
  page_.ServeReads();
  page_.ServeBlock("b1", "PATCH");
  page_.ServeAppends([](int n) { return n == 1 ? 502 : 200; }, [](int) { return true; });
  auto r = Edit("s/^One$/One fixed/; s/^Two$/Two\\n\\nAdded/; /^Three$/d");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Applied 1 of 3 changes (1 changed, 0 added, 0 removed); failed: insert of paragraph "
            "\"Added\" after block b2");
  const std::string kept = EditPath();
  EXPECT_NE(r.err.find("To write it again: quillet page edit " + std::string(kPage) + " --file " +
                       kept + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(page_.Texts(), (std::vector<std::string>{"One fixed", "Two", "Added", "Three"}));
  // What this edit wrote is recorded as its own: b1 as its PATCH left it.
  EXPECT_NE(testing::ReadFile(kept).find("\n     block b1 2024-03-04T10:01:00.000Z "),
            std::string::npos)
      << testing::ReadFile(kept);

  fake_.Clear();
  page_.ServeReads();
  page_.ServeBlock("b3", "DELETE");
  auto retry = RunCli(fake_, {"page", "edit", kPage, "--file", kept});
  EXPECT_EQ(retry.status, 0) << retry.err;
  EXPECT_EQ(retry.out, "✓ Page updated (0 changed, 0 added, 1 removed)\n");
  EXPECT_EQ(Sent(), std::vector<std::string>{"DELETE /v1/blocks/b3"});
  EXPECT_EQ(page_.Texts(), (std::vector<std::string>{"One fixed", "Two", "Added"}));
  ::unlink(kept.c_str());
}

// 150 new blocks go in two batches; the second fails: what the first wrote is reported and
// stays, and the retry writes the other 50 after it.
TEST_F(EditWritesTest, AFailedSecondBatchReportsWhatWasWrittenAndTheRetryWritesTheRest) {
  page_.Hold({"One"});
  page_.ServeReads();
  page_.ServeAppends([](int n) { return n == 2 ? 500 : 200; }, [](int) { return false; });
  std::string lines;
  for (int i = 1; i <= 150; ++i) lines += "\\n\\nItem " + std::to_string(i);
  auto r = Edit("s/^One$/One" + lines + "/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Applied 0 of 1 changes (0 changed, 100 added, 0 removed); failed: insert of 150 "
            "blocks after block b1");
  EXPECT_NE(r.err.find("(100 of 150 blocks written)\n"), std::string::npos) << r.err;
  ASSERT_EQ(page_.Texts().size(), 101u);

  const std::string kept = EditPath();
  fake_.Clear();
  page_.ServeReads();
  page_.ServeAppends([](int) { return 200; }, [](int) { return true; });
  auto retry = RunCli(fake_, {"page", "edit", kPage, "--file", kept});
  EXPECT_EQ(retry.status, 0) << retry.err;
  EXPECT_EQ(retry.out, "✓ Page updated (0 changed, 50 added, 0 removed)\n");
  std::vector<std::string> want{"One"};
  for (int i = 1; i <= 150; ++i) want.push_back("Item " + std::to_string(i));
  EXPECT_EQ(page_.Texts(), want);
  ::unlink(kept.c_str());
}

// Two inserts, the second failing at its first batch: the blocks the first wrote are counted
// once, and the failed one is not said to have written any of its own.
TEST_F(EditWritesTest, AFailedLaterInsertCountsOnlyItsOwnBlocks) {
  page_.Hold({"One", "Two", "Three"});
  page_.ServeReads();
  page_.ServeAppends([](int n) { return n == 2 ? 500 : 200; }, [](int) { return false; });
  auto r = Edit("s/^One$/One\\n\\nFirst/; s/^Three$/Three\\n\\nSecond/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Applied 1 of 2 changes (0 changed, 1 added, 0 removed); failed: insert of paragraph "
            "\"Second\" after block b3");
  EXPECT_EQ(r.err.find("blocks written)"), std::string::npos) << r.err;
  EXPECT_EQ(page_.Texts(), (std::vector<std::string>{"One", "First", "Two", "Three"}));
  ::unlink(EditPath().c_str());
}

// Someone else changes a block in the same minute (the page's time does not move): the block
// read just before its PATCH shows it, and it is not written over.
TEST_F(EditWritesTest, ABlockEditedElsewhereInTheSameMinuteIsNotWrittenOver) {
  page_.Hold({"One", "Two"});
  page_.ServeReads();
  page_.ServeBlock("b1", "PATCH");
  page_.ServeBlock("b2", "", [this] { page_.EditElsewhere("b2", "Two, as a colleague wrote it"); });
  auto r = Edit("s/^One$/One fixed/; s/^Two$/Two fixed/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Sent(), std::vector<std::string>{"PATCH /v1/blocks/b1"});
  EXPECT_EQ(page_.Texts(), (std::vector<std::string>{"One fixed", "Two, as a colleague wrote it"}));
  const std::string kept = EditPath();
  EXPECT_NE(r.err.find("Error: update of paragraph \"Two\" (id b2): paragraph \"Two\" (id b2) was "
                       "changed on the page since the file was made"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("--file " + kept + " --force\n"), std::string::npos) << r.err;
  ::unlink(kept.c_str());
}

// After that refusal the page's time has not moved, so the page's check passes a retry in the
// same minute; the kept file's record of each block is what stops it writing over the
// colleague's text, or deleting a block someone added, until --force says so.
TEST_F(EditWritesTest, TheRetryAfterARefusalDoesNotWriteOverTheOtherEdit) {
  page_.Hold({"One", "Two"});
  page_.ServeReads();
  page_.ServeBlock("b2", "", [this] { page_.EditElsewhere("b2", "Two fixes"); });
  auto r = Edit("s/^Two$/Two fixed/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  const std::string kept = EditPath();
  const std::string text = testing::ReadFile(kept);
  EXPECT_NE(text.find("\n     block b2 2024-03-04T10:00:00.000Z "), std::string::npos) << text;

  struct Retry {
    const char* name;
    bool added;  // someone also added a block, which the file does not show
    const char* error;
  } retries[] = {
      {"changed", false,
       "Error: paragraph \"Two fixes\" (id b2) was changed on the page since the "
       "file was made (2024-03-04T10:00:00.000Z, now 2024-03-04T10:00:00.000Z); nothing was "
       "written\n"},
      {"changed and added", true,
       "Error: paragraph \"Two fixes\" (id b2) was changed on the page since the "
       "file was made (2024-03-04T10:00:00.000Z, now 2024-03-04T10:00:00.000Z) (and 1 more); "
       "nothing was written\n"},
  };
  for (const Retry& retry : retries) {
    SCOPED_TRACE(retry.name);
    if (retry.added) page_.AddElsewhere("Three, added meanwhile");
    fake_.Clear();
    page_.ServeReads();
    auto again = RunCli(fake_, {"page", "edit", kPage, "--file", kept});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(again.err.substr(again.err.find("Error: ")), retry.error);
    EXPECT_NE(again.err.find("--file " + kept + " --force\n"), std::string::npos) << again.err;
    EXPECT_EQ(testing::ReadFile(kept), text);  // the record stays as the file was made
  }
  EXPECT_EQ(page_.Texts(),
            (std::vector<std::string>{"One", "Two fixes", "Three, added meanwhile"}));

  fake_.Clear();
  page_.ServeReads();
  page_.ServeBlock("b2", "PATCH");
  page_.ServeBlock("b3", "DELETE");
  auto forced = RunCli(fake_, {"page", "edit", kPage, "--file", kept, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(page_.Texts(), (std::vector<std::string>{"One", "Two fixed"}));
  ::unlink(kept.c_str());
}

// A plan much larger than the edit (here one new line re-creating a toggle of ten blocks) is
// said first; without a terminal it is written only with --yes.
TEST_F(EditWritesTest, APlanMuchLargerThanTheEditNeedsYes) {
  json::array inside;
  for (int i = 0; i < 10; ++i) {
    inside.push_back(content::samples::WithId("c" + std::to_string(i), "paragraph", "Inside"));
  }
  auto reads = [&] {
    fake_.OnFixture("GET", kPagePath, "page_in_page.json");
    fake_.On(
        "GET", kChildren, 200,
        content::samples::ListReply({content::samples::WithId("t", "toggle", "Details", true)}));
    fake_.On("GET", "/v1/blocks/t/children", 200, content::samples::ListReply(inside));
  };
  reads();
  auto refused = Edit("s/^<details>$/Top\\n\\n<details>/");
  EXPECT_EQ(refused.status, 1);
  const std::string kept = EditPath();
  EXPECT_NE(refused.err.find("Note: toggle \"Details\" (id t) is re-created below the new first "
                             "lines and gets a new ID"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("Your edited file is kept: " + kept + "\n"), std::string::npos);
  EXPECT_NE(refused.err.find("Error: this edit changes 2 lines of the file but writes 13 blocks "
                             "(0 changed, 2 added, 1 removed); nothing was written. Pass --yes "
                             "to write it\n"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Sent(), std::vector<std::string>{});

  // On a terminal it is asked about; anything but yes writes nothing.
  fake_.Clear();
  reads();
  testing::CliOptions at_terminal;
  at_terminal.stdin_is_terminal = true;
  at_terminal.stdin_text = "n\n";
  auto declined = RunCli(fake_, {"page", "edit", kPage, "--file", kept}, at_terminal);
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(
      declined.err.find("writes 13 blocks (0 changed, 2 added, 1 removed).\nWrite it? [y/N] "),
      std::string::npos)
      << declined.err;
  EXPECT_NE(declined.err.find("Error: edit cancelled: nothing was written"), std::string::npos);
  EXPECT_EQ(Sent(), std::vector<std::string>{});

  fake_.Clear();
  reads();
  fake_.OnFixture("GET", kPagePath, "page_in_page.json");
  fake_.On("PATCH", kChildren, 200,
           content::samples::ListReply({content::samples::WithId("n1", "paragraph", "Top"),
                                        content::samples::WithId("n2", "toggle", "Details")}));
  fake_.On("PATCH", "/v1/blocks/n2/children", 200, content::samples::ListReply(inside));
  fake_.On("GET", "/v1/blocks/t", 200,
           json::serialize(content::samples::WithId("t", "toggle", "Details", true)));
  fake_.On("DELETE", "/v1/blocks/t", 200, "{}");
  auto written = RunCli(fake_, {"page", "edit", kPage, "--file", kept, "--yes"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "✓ Page updated (0 changed, 2 added, 1 removed)\n");
  ::unlink(kept.c_str());
}

// The nested blocks are read several at a time, and a branch that cannot be read stops the
// edit before the editor opens: a file without those blocks would delete them.
TEST_F(EditWritesTest, ANestedListThatCannotBeReadStopsTheEdit) {
  fake_.OnFixture("GET", kPagePath, "page_in_page.json");
  fake_.On("GET", kChildren, 200,
           content::samples::ListReply({content::samples::WithId("t1", "toggle", "One", true),
                                        content::samples::WithId("t2", "toggle", "Two", true)}));
  fake_.On("GET", "/v1/blocks/t1/children", 200,
           content::samples::ListReply({content::samples::WithId("c1", "paragraph", "Inside")}));
  fake_.On("GET", "/v1/blocks/t2/children", 404,
           R"({"object":"error","status":404,"code":"object_not_found","message":"gone"})");
  auto r = Edit("s/One/Uno/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Error: get blocks: children of block t2: object_not_found: gone");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(dir_.File("path")));
}

}  // namespace
}  // namespace quillet::commands
