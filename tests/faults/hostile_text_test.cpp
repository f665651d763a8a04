// Service text that tries to drive the terminal (retitle it, write the clipboard, clear the
// screen, overwrite or reorder a line): every text field of every reply carries it, and no
// command, in any output form, lets a raw control through, the error line included.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "util/safe_text.h"
#include "util/utf8.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

struct Hostile {
  const char* name;
  std::string text;
  std::string shown;  // how it must appear in human-readable output
};

const std::vector<Hostile>& HostileStrings() {
  static const std::vector<Hostile> strings = {
      {"OSC 0 retitle", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
      {"OSC 8 link", "\x1b]8;;https://evil.example\x1b\\here\x1b]8;;\x1b\\",
       "\\x1b]8;;https://evil.example\\x1b\\here\\x1b]8;;\\x1b\\"},
      {"OSC 52 clipboard", "\x1b]52;c;ZXZpbA==\x07", "\\x1b]52;c;ZXZpbA==\\x07"},
      {"CSI clear", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"carriage return", "safe\rEVIL", "safe\\x0dEVIL"},
      {"other C0 and DEL", std::string("a\0b\bc\x7f", 6), "a\\x00b\\x08c\\x7f"},
      {"C1 CSI",
       "\xc2\x9b"
       "2J",
       "\\u009b2J"},
      {"bidi override",
       "\xe2\x80\xae"
       "evil",
       "\\u202eevil"},
      {"bidi isolate", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
      // Long enough for a table cell's cut to fall inside the sequence.
      {"cut inside an escape", std::string(57, 'w') + "\x1b]0;t\x07",
       std::string(57, 'w') + "\\x1b"},
  };
  return strings;
}

// Prefixes every text a reply may show with `hostile`.
void Poison(json::value& v, const std::string& hostile) {
  if (auto* o = v.if_object()) {
    for (auto& kv : *o) {
      static const std::vector<std::string_view> kTexts = {
          "plain_text", "content", "name",  "workspace_name", "message",
          "language",   "url",     "email", "filename",       "expression"};
      if (kv.value().is_string() &&
          std::find(kTexts.begin(), kTexts.end(), kv.key()) != kTexts.end()) {
        kv.value() = hostile + std::string(kv.value().get_string());
      } else {
        Poison(kv.value(), hostile);
      }
    }
  } else if (auto* a = v.if_array()) {
    for (auto& item : *a) Poison(item, hostile);
  }
}

// Nothing a terminal would act on: no control but tab and newline, no DEL, C1 or bidi
// control, nothing that is not UTF-8.
::testing::AssertionResult NothingRaw(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto r = util::DecodeRune(text, i);
    const bool control = r.code < 0x20 && r.code != '\n' && r.code != '\t';
    if (!r.valid || control || r.code == 0x7f || util::IsHiddenControl(r.code)) {
      // Our own colours are the one exception, and these runs have none.
      return ::testing::AssertionFailure() << "raw character at byte " << i << " in: " << text;
    }
    i += r.size;
  }
  return ::testing::AssertionSuccess();
}

constexpr const char* kId = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";

void Script(FakeNotion& fake, const std::string& hostile) {
  auto poisoned = [&](const std::string& fixture) {
    json::value v = FixtureJson(fixture);
    Poison(v, hostile);
    return v;
  };
  const std::string id = kId;
  fake.SkipVerify();  // a sweep: each command asks for a few of these
  fake.OnJson("GET", "/v1/users/me", poisoned("user_me.json")).Repeatedly();
  fake.OnJson("GET", "/v1/users/" + id, poisoned("user_me.json")).Repeatedly();
  fake.OnJson("GET", "/v1/users", poisoned("users.json")).Repeatedly();
  fake.OnJson("POST", "/v1/search", poisoned("search_results.json")).Repeatedly();
  fake.OnJson("GET", "/v1/pages/" + id, poisoned("page.json")).Repeatedly();
  fake.OnJson("GET", "/v1/blocks/" + id + "/children", poisoned("blocks.json")).Repeatedly();
  // The text view fetches the tree: every block with children holds the table's rows.
  json::value listing = poisoned("blocks.json");
  json::array table_rows;
  for (const json::value& b : listing.at("results").as_array()) {
    if (b.at("type") == "table_row") table_rows.push_back(b);
  }
  for (const json::value& b : listing.at("results").as_array()) {
    if (b.at("has_children") != true) continue;
    json::object reply{
        {"object", "list"}, {"results", table_rows}, {"has_more", false}, {"next_cursor", nullptr}};
    fake.OnJson("GET", "/v1/blocks/" + std::string(b.at("id").as_string()) + "/children", reply)
        .Repeatedly();
  }
  fake.OnJson("GET", "/v1/comments", poisoned("comments.json")).Repeatedly();
  fake.OnJson("GET", "/v1/databases/" + id, poisoned("database.json")).Repeatedly();
  json::value rows = poisoned("query_results.json");
  rows.as_object()["has_more"] = false;
  fake.OnJson("POST", "/v1/databases/" + id + "/query", rows).Repeatedly();
  fake.OnJson("GET", "/v1/file_uploads", poisoned("file_uploads.json")).Repeatedly();
  fake.OnJson("DELETE", "/v1/blocks/" + id,
              poisoned("errors.json").at("validation_error_unknown_member"), 400)
      .Repeatedly();
}

TEST(HostileText, NoRendererOrErrorLinePassesControlsThrough) {
  const std::string id = kId;
  const std::vector<std::vector<std::string>> commands = {
      {"user", "me"},
      {"user", "get", id},
      {"user", "list"},
      {"search", "x"},
      {"page", "list"},
      {"db", "list"},
      {"page", "view", id},
      {"page", "view", id, "-f", "md"},
      {"page", "props", id},
      {"block", "list", id},
      {"block", "list", id, "--md"},
      {"comment", "list", id},
      {"db", "view", id},
      {"db", "query", id},
      {"file", "list"},
      {"auth", "status"},
      {"block", "delete", id},
      {"user", "me", "-f", "json"},
      {"search", "x", "-f", "json"},
      {"page", "view", id, "-f", "json"},
  };
  for (const auto& hostile : HostileStrings()) {
    FakeNotion fake;
    Script(fake, hostile.text);
    bool shown = false;
    for (const auto& args : commands) {
      SCOPED_TRACE(std::string(hostile.name) + ": " + args[0] + " " + args[1] +
                   (args.size() > 3 ? " " + args[3] : ""));
      auto r = RunCli(fake, args);
      EXPECT_TRUE(NothingRaw(r.out));
      EXPECT_TRUE(NothingRaw(r.err));
      shown = shown || (r.out + r.err).find(hostile.shown) != std::string::npos;
    }
    EXPECT_TRUE(shown) << hostile.name << " never shown as " << hostile.shown;
  }
}

// An export is byte for byte what the service holds when it goes to a file or pipe, and made
// safe when it is shown on a terminal.
TEST(HostileText, ExportIsExactInAPipeAndSafeOnATerminal) {
  FakeNotion fake;
  Script(fake, "\x1b]0;pwned\x07");
  for (bool terminal : {false, true}) {
    CliOptions options;
    options.stdout_is_terminal = terminal;
    auto r = RunCli(fake, {"db", "export", kId, "--format", "md"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("\x1b]0;pwned\x07") != std::string::npos, !terminal) << r.out;
    EXPECT_EQ(static_cast<bool>(NothingRaw(r.out)), terminal);
  }
}

// Our own colours still reach a terminal: they are added after the text is made safe.
TEST(HostileText, ColoursSurviveAndTheTitleDoesNot) {
  FakeNotion fake;
  Script(fake, "\x1b]0;pwned\x07");
  CliOptions options;
  options.color = true;
  options.stdout_is_terminal = true;
  auto r = RunCli(fake, {"user", "me"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("\x1b[1m🤖 \\x1b]0;pwned\\x07Workspace Helper\n")) << r.out;
  EXPECT_EQ(r.out.find("\x1b]"), std::string::npos);
}

TEST(SafeText, EscapesEachClassAndKeepsTheRest) {
  const struct {
    std::string in;
    util::LineBreaks breaks;
    std::string want;
  } cases[] = {
      {"plain é 漢 😀\ttab", util::LineBreaks::kEscape, "plain é 漢 😀\ttab"},
      {"two\nlines", util::LineBreaks::kEscape, "two\\x0alines"},
      {"two\nlines", util::LineBreaks::kKeep, "two\nlines"},
      {"a\xff"
       "b\xe2\x82",
       util::LineBreaks::kEscape, "a\\xffb\\xe2\\x82"},  // not UTF-8
      {"\xc2\xa0nbsp \xe2\x80\x8fmark", util::LineBreaks::kEscape, "\xc2\xa0nbsp \xe2\x80\x8fmark"},
      {"back\\slash \\x1b", util::LineBreaks::kEscape, "back\\slash \\x1b"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::SafeText(c.in, c.breaks), c.want) << c.want;
  for (const auto& h : HostileStrings())
    EXPECT_EQ(util::SafeText(h.text).substr(0, h.shown.size()), h.shown) << h.name;
  EXPECT_EQ(util::ClipText("abcdé", 4), "abcd…");
  EXPECT_EQ(util::ClipText("abcdé", 5), "abcdé");
}

}  // namespace
}  // namespace quillet::testing
