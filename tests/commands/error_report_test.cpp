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

struct NoOptions {};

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
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"nosuch"}, {"user", "me", "--nosuch"}, {"user", "get"}, {"search", "-l", "x"}}) {
    Streams s;
    auto r = cli::Run(*root, args, s.ctx);
    ASSERT_FALSE(r) << args[0];
    EXPECT_EQ(r.error().kind(), ErrorKind::kUsage) << r.error().message();
  }
}

TEST(ErrorReport, AFlagLeftUnboundIsRefusedWhenTheCommandIsBuilt) {
  cli::Command cmd;
  cmd.use = "loose";
  cmd.flags.String("name", 0, "", "not bound to any options");
  EXPECT_THROW(SetRun<NoOptions>(cmd, [](const NoOptions&, Session&) -> Result<void> {
                 return {};
               }),
               std::logic_error);
}

}  // namespace
}  // namespace quillet::commands
