#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using content::samples::ListReply;
using content::samples::Raw;
using content::samples::WithId;
using testing::FakeNotion;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;

constexpr const char* kPage = "54420374-595b-4363-9818-b5b58448aeeb";

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// A fake editor: records its arguments and the file's (its last argument's) path, mode and
// content, then replaces the content with new.md or appends append.md when those exist,
// interrupts its parent (as a Ctrl-C at the terminal would) when $EDIT_INTERRUPT is set, and
// exits with $EDIT_EXIT.
class EditTest : public ::testing::Test {
 protected:
  EditTest() {
    editor_ = dir_.Write("bin/fake-edit",
                         "#!/bin/sh\n"
                         "d='" + dir_.path() + "'\n"
                         "printf '%s\\n' \"$#\" \"$@\" > \"$d/args\"\n"
                         "for f; do :; done\n"
                         "printf %s \"$f\" > \"$d/path\"\n"
                         "stat -c %a \"$f\" > \"$d/mode\"\n"
                         "cp \"$f\" \"$d/seen.md\"\n"
                         "[ -f \"$d/new.md\" ] && cat \"$d/new.md\" > \"$f\"\n"
                         "[ -f \"$d/append.md\" ] && cat \"$d/append.md\" >> \"$f\"\n"
                         "[ -n \"$EDIT_INTERRUPT\" ] && kill -INT $PPID\n"
                         "exit ${EDIT_EXIT:-0}\n",
                         0755);
  }
  // What one run reads: the page, then its blocks.
  void Blocks(const json::array& blocks) {
    fake_.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
    fake_.On("GET", std::string("/v1/blocks/") + kPage + "/children", 200, ListReply(blocks));
  }
  testing::CliResult Edit(std::map<std::string, std::string> env = {}) {
    return RunCli(fake_, {"page", "edit", kPage, "--editor", editor_}, content::samples::WithEnv(std::move(env)));
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const auto& r : fake_.Requests()) out.push_back(r.method + " " + r.path);
    return out;
  }

  TempDir dir_;
  std::string editor_;
  FakeNotion fake_;
};

const std::string kChildren = std::string("/v1/blocks/") + kPage + "/children";

TEST_F(EditTest, UnchangedFileMakesNoRequestAndIsRemoved) {
  Blocks({WithId("p1", "paragraph", "Old text"), WithId("h1", "heading_2", "Part")});
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "No changes made.\n");
  EXPECT_EQ(ReadFile(dir_.File("seen.md")), "# Pricing research\n\nOld text\n\n## Part\n\n");
  EXPECT_EQ(ReadFile(dir_.File("mode")), "600\n");
  const std::string path = ReadFile(dir_.File("path"));
  EXPECT_NE(path.find("/quillet-edit-"), std::string::npos) << path;
  EXPECT_EQ(path.substr(path.size() - 3), ".md");
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GET /v1/pages/" + std::string(kPage),
                                                  "GET " + kChildren}));
}

TEST_F(EditTest, ChangedFileAppendsFirstThenDeletesWhatItShowed) {
  Blocks({WithId("p1", "paragraph", "Old text"),
          Raw(R"({"object":"block","id":"sub","type":"child_page","has_children":true,
                 "child_page":{"title":"Sub"}})"),
          WithId("p2", "quote", "Old quote")});
  fake_.On("PATCH", kChildren, 200, ListReply({}));
  fake_.On("DELETE", "/v1/blocks/p1", 200, "{}");
  fake_.On("DELETE", "/v1/blocks/p2", 200, "{}");
  dir_.Write("new.md", "# Renamed title is ignored\n\n\nNew first\n- two\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Page updated (deleted 2 blocks, added 2 blocks)\n");
  EXPECT_NE(r.err.find("Kept 1 block(s)"), std::string::npos) << r.err;
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GET /v1/pages/" + std::string(kPage),
                                                  "GET " + kChildren, "PATCH " + kChildren,
                                                  "DELETE /v1/blocks/p1", "DELETE /v1/blocks/p2"}));
  EXPECT_EQ(fake_.Requests()[2].Json(), json::parse(R"({"children":[
      {"object":"block","type":"paragraph","paragraph":{"rich_text":[{"text":{"content":"New first"}}]}},
      {"object":"block","type":"bulleted_list_item","bulleted_list_item":{"rich_text":[{"text":{"content":"two"}}]}}]})"));
  EXPECT_FALSE(Exists(ReadFile(dir_.File("path"))));
}

TEST_F(EditTest, BlocksWithChildrenStayOutOfTheFileAndOnThePage) {
  Blocks({WithId("p1", "paragraph", "Plain"),
          Raw(R"({"object":"block","id":"t1","type":"toggle","has_children":true,
                 "toggle":{"rich_text":[{"plain_text":"Details"}]}})")});
  fake_.On("PATCH", kChildren, 200, ListReply({}));
  fake_.On("DELETE", "/v1/blocks/p1", 200, "{}");
  dir_.Write("new.md", "# Pricing research\n\nRewritten\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_.File("seen.md")), "# Pricing research\n\nPlain\n\n");
  EXPECT_EQ(r.out, "✓ Page updated (deleted 1 blocks, added 1 blocks)\n");
  EXPECT_NE(r.err.find("Kept 1 block(s)"), std::string::npos) << r.err;
  for (const auto& q : fake_.Requests()) EXPECT_NE(q.path, "/v1/blocks/t1");
}

TEST_F(EditTest, FileReducedToTheTitleDeletesEveryShownBlock) {
  json::array five;
  for (int i = 1; i <= 5; ++i) five.push_back(WithId("b" + std::to_string(i), "to_do", "task"));
  Blocks(five);
  for (int i : {1, 2, 4, 5}) fake_.On("DELETE", "/v1/blocks/b" + std::to_string(i), 200, "{}");
  fake_.On("DELETE", "/v1/blocks/b3", 409,
           json::serialize(testing::FixtureJson("errors.json").at("conflict_error")));
  dir_.Write("new.md", "# Pricing research\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Page updated (deleted 4 blocks, added 0 blocks)\n");
  EXPECT_EQ(r.err.rfind("Warning: failed to delete block b3: conflict_error: ", 0), 0u) << r.err;
  EXPECT_EQ(fake_.Requests().size(), 7u);  // no append
}

TEST_F(EditTest, RefusedAppendDeletesNothing) {
  Blocks({WithId("p1", "paragraph", "Keep me")});
  fake_.On("PATCH", kChildren, 400,
           json::serialize(testing::FixtureJson("errors.json").at("validation_error_unknown_member")));
  dir_.Write("append.md", "one more line\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: append blocks: validation_error: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
  for (const auto& q : fake_.Requests()) EXPECT_NE(q.method, "DELETE");
  EXPECT_FALSE(Exists(ReadFile(dir_.File("path"))));
}

TEST_F(EditTest, NothingOnEitherSide) {
  Blocks({});
  dir_.Write("append.md", "\n   \n");
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "No changes to apply.\n");
  EXPECT_EQ(fake_.Requests().size(), 2u);
}

TEST_F(EditTest, EditorFailuresRemoveTheFile) {
  for (int run = 0; run < 2; ++run) Blocks({WithId("p1", "paragraph", "x")});
  auto failed = Edit({{"EDIT_EXIT", "3"}});
  EXPECT_EQ(failed.err, "Error: editor failed: exit status 3\n");
  EXPECT_FALSE(Exists(ReadFile(dir_.File("path"))));

  auto missing = RunCli(fake_, {"page", "edit", kPage, "--editor", "missing-editor"},
                        content::samples::WithEnv({{"PATH", dir_.File("bin") + ":/usr/bin:/bin"}}));
  EXPECT_EQ(missing.err,
            "Error: editor failed: exec: \"missing-editor\": executable file not found in $PATH\n");
  EXPECT_EQ(fake_.Requests().size(), 4u);
}

// A setting may carry arguments, as git allows ("code --wait"): it runs through the shell
// with the file as the last argument, a path with blanks staying one argument.
TEST_F(EditTest, EditorSettingWithArguments) {
  const std::string spaced = dir_.Write("my tools/ed", ReadFile(editor_), 0755);
  struct Case {
    std::string flag;
    std::map<std::string, std::string> env;
    std::string args;  // the count, then one line per argument before the file
  } cases[] = {
      {"--editor=fake-edit --wait", {}, "2\n--wait\n"},
      {"", {{"EDITOR", "fake-edit -n --line '1 2'"}}, "4\n-n\n--line\n1 2\n"},
      {"", {{"VISUAL", "'" + spaced + "' -f"}}, "2\n-f\n"},
      {"--editor=" + editor_, {}, "1\n"},
  };
  for (Case& c : cases) {
    c.env["PATH"] = dir_.File("bin") + ":/usr/bin:/bin";
    Blocks({WithId("p1", "paragraph", "x")});
    std::vector<std::string> args{"page", "edit", kPage};
    if (!c.flag.empty()) args.push_back(c.flag);
    auto r = RunCli(fake_, args, content::samples::WithEnv(c.env));
    EXPECT_EQ(r.status, 0) << c.flag << r.err;
    const std::string file = ReadFile(dir_.File("path"));
    EXPECT_EQ(ReadFile(dir_.File("args")), c.args + file + "\n") << c.flag;
    EXPECT_NE(file.find("/quillet-edit-"), std::string::npos) << file;
  }
}

// Neither an empty PATH entry (the working directory, to a shell) nor a relative one finds
// an editor, with or without arguments: a file of that name in the working directory must
// not run.
TEST_F(EditTest, EditorLookupSkipsEmptyAndRelativePathEntries) {
  const std::string name = "quillet-test-editor-" + std::to_string(::getpid());
  const std::string in_cwd = std::filesystem::current_path() / name;
  {
    std::ofstream f(in_cwd);
    f << ReadFile(editor_);
  }
  std::filesystem::permissions(in_cwd, std::filesystem::perms::owner_all);
  const std::string relative_bin =
      std::filesystem::relative(dir_.File("bin"), std::filesystem::current_path());
  for (const std::string& editor : {name, name + " --wait", std::string("fake-edit"),
                                    std::string("fake-edit --wait")}) {
    for (const std::string& path :
         {std::string(":/usr/bin:/bin"), std::string("/usr/bin::/bin"), relative_bin + ":/usr/bin:/bin"}) {
      std::remove(dir_.File("path").c_str());
      Blocks({WithId("p1", "paragraph", "x")});
      auto r = RunCli(fake_, {"page", "edit", kPage, "--editor", editor},
                      content::samples::WithEnv({{"PATH", path}}));
      EXPECT_EQ(r.status, 1) << editor << " with PATH " << path;
      EXPECT_FALSE(Exists(dir_.File("path"))) << editor << " with PATH " << path;
    }
  }
  std::filesystem::remove(in_cwd);
}

TEST_F(EditTest, CtrlCInTheEditorLeavesTheRunToCleanUp) {
  Blocks({WithId("p1", "paragraph", "x")});
  auto r = Edit({{"EDIT_INTERRUPT", "1"}, {"EDIT_EXIT", "130"}});
  EXPECT_EQ(r.err, "Error: editor failed: exit status 130\n");
  EXPECT_FALSE(Exists(ReadFile(dir_.File("path"))));
}

TEST_F(EditTest, EditorChosenFromFlagVisualEditorOnTheRunsPath) {
  const std::string path = dir_.File("bin") + ":/usr/bin:/bin";
  struct Case {
    std::vector<std::string> flags;
    std::map<std::string, std::string> env;
    bool ran;
  } cases[] = {
      {{}, {{"VISUAL", "fake-edit"}, {"EDITOR", "missing-editor"}}, true},
      {{}, {{"VISUAL", ""}, {"EDITOR", "fake-edit"}}, true},
      {{}, {{"VISUAL", "missing-editor"}, {"EDITOR", "fake-edit"}}, false},
      {{"--editor", "fake-edit"}, {{"VISUAL", "missing-editor"}}, true},
  };
  for (Case& c : cases) {
    c.env["PATH"] = path;
    std::vector<std::string> args{"page", "edit", kPage};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    std::remove(dir_.File("path").c_str());
    Blocks({WithId("p1", "paragraph", "x")});
    auto r = RunCli(fake_, args, content::samples::WithEnv(c.env));
    EXPECT_EQ(Exists(dir_.File("path")), c.ran) << r.err;
    EXPECT_EQ(r.status, c.ran ? 0 : 1) << r.err;
  }
}

// One block of every type the edit file shows, and what comes back from it.
TEST_F(EditTest, RoundTripOfEveryShownType) {
  json::object done = WithId("td", "to_do", "Done task");
  done["to_do"].as_object()["checked"] = true;
  json::object code = content::samples::Text("code", {"x := 1\\ny := 2"}, R"("language":"go")");
  json::object plain = content::samples::Text("code", {"raw"}, R"("language":"plain text")");
  json::object callout =
      content::samples::Text("callout", {"Careful"}, R"("icon":{"type":"emoji","emoji":"⚠️"})");
  callout["id"] = "co";
  code["id"] = "cg";
  plain["id"] = "cp";
  const json::array blocks = {
      WithId("a", "paragraph", "Para"), WithId("b", "heading_1", "One"),
      WithId("c", "heading_2", "Two"), WithId("d", "heading_3", "Three"),
      WithId("e", "bulleted_list_item", "Bullet"), WithId("f", "numbered_list_item", "Num"),
      done, WithId("pa", "paragraph", "After the list"), WithId("g", "toggle", "Toggle"),
      WithId("h", "quote", "Quote"), callout, code,
      plain, Raw(R"({"id":"dv","type":"divider","divider":{}})"),
      Raw(R"({"id":"bm","type":"bookmark","bookmark":{"url":"https://e.x","caption":[]}})"),
      Raw(R"({"id":"im","type":"image","image":{"type":"external","external":{"url":"https://i.x/a.png"}}})"),
      WithId("ep", "paragraph", ""), WithId("ml", "paragraph", "first\\nsecond")};
  Blocks(blocks);
  auto unchanged = Edit();
  EXPECT_EQ(unchanged.out, "No changes made.\n");

  Blocks(blocks);

  fake_.On("PATCH", kChildren, 200, ListReply({}));
  for (const char* id : {"a", "b", "c", "d", "e", "f", "td", "pa", "g", "h", "co", "cg", "cp", "dv",
                         "bm",
                         "im", "ep", "ml"}) {
    fake_.On("DELETE", std::string("/v1/blocks/") + id, 200, "{}");
  }
  dir_.Write("append.md", "extra line\n");
  auto r = Edit();
  EXPECT_EQ(r.status, 0) << r.err;
  // The empty paragraph is the one block that does not come back.
  EXPECT_EQ(r.out, "✓ Page updated (deleted 18 blocks, added 18 blocks)\n");
  EXPECT_EQ(r.err, "");
  json::value body;
  for (const auto& q : fake_.Requests()) {
    if (q.method == "PATCH") body = q.Json();
  }
  ASSERT_TRUE(body.is_object());
  std::string got;
  for (const json::value& block : body.at("children").as_array()) {
    const std::string type(block.at("type").as_string());
    got += type;
    const json::object& member = block.at(type).as_object();
    if (member.contains("rich_text") && !member.at("rich_text").as_array().empty()) {
      got += "=" + std::string(member.at("rich_text").at(0).at("text").at("content").as_string());
    }
    if (type == "to_do") got += block.at(type).at("checked").as_bool() ? "[x]" : "[ ]";
    if (type == "code") got += "(" + std::string(block.at(type).at("language").as_string()) + ")";
    got += "\n";
  }
  EXPECT_EQ(got,
            "paragraph=Para\nheading_1=One\nheading_2=Two\nheading_3=Three\n"
            "bulleted_list_item=Bullet\nnumbered_list_item=Num\nto_do=Done task[x]\n"
            "paragraph=After the list\ntoggle=Toggle\nquote=Quote\ncallout=Careful\ncode=x := 1\ny := 2(go)\n"
            "code=raw(plain text)\ndivider\nparagraph=https://e.x\nimage\n"
            "paragraph=first\nsecond\nparagraph=extra line\n");
}

}  // namespace
}  // namespace quillet::commands
