// How a failed run ends: one error line and status 1, or nothing at all for a closed pipe,
// whatever went wrong, a thrown exception included.
#include <gtest/gtest.h>

#include <stdexcept>

#include "commands/error_report.h"
#include "commands/root.h"
#include "commands/run_options.h"
#include "support/stream_context.h"

namespace quillet::commands {
namespace {

using Streams = testing::StreamContext;

// Stands in for the options type that SetRun needs as a template argument when a command has no
// flags to bind.
struct NoOptions {};

// A closed pipe means the reader has stopped reading, as when output goes to a pager that quits.
// It therefore ends with status 0 and no text, while the other kinds listed all give status 1.
TEST(ErrorReport, EachKindPrintsOneLineExceptAClosedPipe) {
  struct Case {
    ErrorKind kind;
    std::string err;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {ErrorKind::kGeneric, "Error: it broke\n", 1},
           {ErrorKind::kUsage, "Error: it broke\n", 1},
           {ErrorKind::kService, "Error: it broke\n", 1},
           {ErrorKind::kRateLimited, "Error: it broke\n", 1},
           {ErrorKind::kNetwork, "Error: it broke\n", 1},
           {ErrorKind::kOutput, "Error: it broke\n", 1},
           {ErrorKind::kLocalFile, "Error: it broke\n", 1},
           {ErrorKind::kCancelled, "Error: it broke\n", 1},
           {ErrorKind::kPipeClosed, "", 0},
       }) {
    Streams s;
    EXPECT_EQ(ReportError(s.ctx, Error("it broke", c.kind)), c.status);
    EXPECT_EQ(s.err.str(), c.err);
  }
}

TEST(ErrorReport, JsonFormCarriesTheServicesFactsOrOurOwnCode) {
  struct Case {
    Error error;
    std::string err;
  };
  const Case cases[] = {
      {Error("get page: object_not_found: Could not find page.\n  → Check the ID",
             ErrorKind::kService, ServiceFacts{404, "object_not_found", "req-1", "", {}}),
       R"({"error":{"code":"object_not_found","hint":"Check the ID","message":"get page: )"
       R"(object_not_found: Could not find page.","request_id":"req-1","status":404}})"
       "\n"},
      {Error("API error: 502 Bad Gateway", ErrorKind::kService, ServiceFacts{502, "", "", "", {}}),
       R"({"error":{"code":"service_error","hint":null,"message":"API error: 502 Bad Gateway",)"
       R"("request_id":null,"status":502}})"
       "\n"},
      {Error("unknown flag: --x", ErrorKind::kUsage),
       R"({"error":{"code":"usage_error","hint":null,"message":"unknown flag: --x",)"
       R"("request_id":null,"status":null}})"
       "\n"},
      {Error("say \"<hi>\"", ErrorKind::kNetwork),
       R"({"error":{"code":"network_error","hint":null,"message":"say \"\u003chi\u003e\"",)"
       R"("request_id":null,"status":null}})"
       "\n"},
      {Error("write output: disk full", ErrorKind::kOutput),
       R"({"error":{"code":"output_error","hint":null,"message":"write output: disk full",)"
       R"("request_id":null,"status":null}})"
       "\n"},
  };
  for (const auto& c : cases) {
    Streams s;
    EXPECT_EQ(ReportError(s.ctx, c.error, ErrorForm::kJson), 1);
    EXPECT_EQ(s.err.str(), c.err);
  }
  // Asking for JSON must not turn a closed pipe into a printed error.
  Streams quiet;
  EXPECT_EQ(ReportError(quiet.ctx, Error("gone", ErrorKind::kPipeClosed), ErrorForm::kJson), 0);
  EXPECT_EQ(quiet.err.str(), "");
}

// The form is worked out from the raw arguments, so it is available even when parsing them fails.
// The cases cover the joined spellings "-fjson" and "--jq=.name", and values in any letter case. A
// --format with no value falls back to the plain line, and after "--" the text "--jq" is an
// ordinary search word.
TEST(ErrorReport, CommandLinesAskingForJsonGetJsonErrors) {
  struct Case {
    std::vector<std::string> args;
    ErrorForm form;
  };
  const Case cases[] = {
      {{"user", "me"}, ErrorForm::kLine},
      {{"user", "me", "--format", "json"}, ErrorForm::kJson},
      {{"user", "me", "-f", "ndjson"}, ErrorForm::kJson},
      {{"user", "me", "--format=jsonl"}, ErrorForm::kJson},
      {{"user", "me", "-fjson"}, ErrorForm::kJson},
      {{"user", "me", "-f", "JSON"}, ErrorForm::kJson},
      {{"--jq", ".", "user", "me"}, ErrorForm::kJson},
      {{"user", "me", "--jq=.name"}, ErrorForm::kJson},
      {{"db", "export", "x", "--format", "ndjson"}, ErrorForm::kJson},
      {{"user", "me", "--format", "table"}, ErrorForm::kLine},
      {{"user", "me", "--format"}, ErrorForm::kLine},
      {{"search", "--", "--jq"}, ErrorForm::kLine},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorFormFor(c.args), c.form) << c.args.back();
}

// The run function writes before it throws, to show that output already produced is kept on stdout
// while the exception's text becomes the error line. The command is handed to root after SetRun,
// because the move gives up ownership of it.
TEST(ErrorReport, AnExceptionFromARunFunctionIsOneErrorLine) {
  cli::Command root;
  root.use = "quillet";
  auto boom = std::make_unique<cli::Command>();
  boom->use = "boom";
  SetRun<NoOptions>(*boom, [](const NoOptions&, Session& s) -> Result<void> {
    s.Write("partial ");
    throw std::runtime_error("thread limit reached");
  });
  root.Add(std::move(boom));
  Streams s;
  EXPECT_EQ(RunAndReport(root, {"boom"}, s.ctx), 1);
  EXPECT_EQ(s.err.str(), "Error: thread limit reached\n");
  EXPECT_EQ(s.out.str(), "partial ");
}

TEST(ErrorReport, CommandLineMistakesAreUsageErrors) {
  auto root = NewRootCmd();
  // These are an unknown command, an unknown flag, a missing argument and a value that is not a
  // number. Running through cli::Run rather than RunAndReport returns the error itself, so its
  // kind can be checked.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"nosuch"}, {"user", "me", "--nosuch"}, {"user", "get"}, {"search", "-l", "x"}}) {
    Streams s;
    auto r = cli::Run(*root, args, s.ctx);
    ASSERT_FALSE(r) << args[0];
    EXPECT_EQ(r.error().kind(), ErrorKind::kUsage) << r.error().message();
  }
}

// NoOptions binds nothing, so the declared "name" flag would be accepted from users and then
// ignored. SetRun throws while the command is being built, which makes a forgotten binding show up
// at once.
TEST(ErrorReport, AFlagLeftUnboundIsRefusedWhenTheCommandIsBuilt) {
  cli::Command cmd;
  cmd.use = "loose";
  cmd.flags.String("name", 0, "", "not bound to any options");
  EXPECT_THROW(
      SetRun<NoOptions>(cmd, [](const NoOptions&, Session&) -> Result<void> { return {}; }),
      std::logic_error);
}

}  // namespace
}  // namespace quillet::commands
