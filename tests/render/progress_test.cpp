// The progress line: only on a terminal, only after half a second, at most ten redraws a
// second, erased at the end; colour only where colour is allowed.
#include "render/progress.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/stream_context.h"

namespace quillet::render {
namespace {

using std::chrono::milliseconds;

struct Terminal : testing::StreamContext {
  explicit Terminal(bool is_terminal = true,
                    std::map<std::string, std::string, std::less<>> env = {}) {
    ctx.stderr_is_terminal = is_terminal;
    ctx.env = std::move(env);
  }
  std::string Take() {
    std::string text = err.str();
    err.str("");
    return text;
  }
};

TEST(Progress, AppearsAfterHalfASecondUpdatesAtMostTenTimesASecondAndIsErased) {
  Terminal t;
  Progress line(t.ctx, "Exporting rows", "pages");
  line.SetRequests(1);
  line.Add(1);
  t.clock.Advance(milliseconds(400));
  line.Add(1);
  EXPECT_EQ(t.Take(), "") << "quick commands never show it";

  t.clock.Advance(milliseconds(200));
  line.SetRequests(3);
  EXPECT_EQ(t.Take(), "\r\x1b[2mExporting rows: 2 pages, 3 requests, 0.6s\x1b[0m");
  t.clock.Advance(milliseconds(50));
  line.Add(1);
  EXPECT_EQ(t.Take(), "") << "within a tenth of a second of the last";
  t.clock.Advance(milliseconds(60));
  line.SetWaiting(milliseconds(1000), true);
  const std::string waiting =
      "Exporting rows: 3 pages, 3 requests, 0.7s, rate limited: waiting 1.0s";
  EXPECT_EQ(t.Take(), "\r\x1b[2m" + waiting + "\x1b[0m");
  t.clock.Advance(milliseconds(1000));
  line.SetWaiting(milliseconds(0), false);
  // The shorter line blanks out the rest of the longer one.
  const std::string after = "Exporting rows: 3 pages, 3 requests, 1.7s";
  EXPECT_EQ(t.Take(),
            "\r\x1b[2m" + after + "\x1b[0m" + std::string(waiting.size() - after.size(), ' '));
  line.Done();
  EXPECT_EQ(t.Take(), "\r" + std::string(after.size(), ' ') + "\r");
  line.Add(1);
  EXPECT_EQ(t.Take(), "") << "nothing after the end";
}

// The line never wraps: it is cut short of the terminal's last column (79 columns when the
// width is not known), so that it can be redrawn in place.
TEST(Progress, FitsTheTerminalsWidth) {
  struct Case {
    std::size_t columns;
    std::string shown;
  };
  const std::string whole = "Exporting rows: 2 pages, 3 requests, 0.6s, rate limited: waiting 1.0s";
  const Case cases[] = {
      {40, whole.substr(0, 39)},
      {200, whole},
      {0, whole},
  };
  for (const auto& c : cases) {
    Terminal t(true, {{"NO_COLOR", "1"}});
    t.ctx.terminal_columns = c.columns;
    Progress line(t.ctx, "Exporting rows", "pages");
    line.Add(2);
    line.SetRequests(3);
    t.clock.Advance(milliseconds(600));
    line.SetWaiting(milliseconds(1000), true);
    EXPECT_EQ(t.Take(), "\r" + c.shown) << c.columns;
  }
  Terminal t(true, {{"NO_COLOR", "1"}});
  t.ctx.terminal_columns = 20;
  Progress line(t.ctx, "Lecture des blocs é", "");
  EXPECT_EQ(line.Line(), "Lecture des blocs é");
  t.ctx.terminal_columns = 19;
  EXPECT_EQ(line.Line(), "Lecture des blocs ");
}

TEST(Progress, NothingOffATerminalAndNoColourWhereColourIsOff) {
  struct Case {
    bool terminal;
    std::map<std::string, std::string, std::less<>> env;
    std::string want;
  };
  // The leading return is part of this string but takes no column, hence plain.size() - 1 spaces
  // in the erasing text.
  const std::string plain = "\rSearching: 5 results, 1 request, 1.0s";
  for (const Case& c : std::vector<Case>{
           {false, {}, ""},
           {true, {{"NO_COLOR", "1"}}, plain + "\r" + std::string(plain.size() - 1, ' ') + "\r"},
           {true, {{"TERM", "dumb"}}, plain + "\r" + std::string(plain.size() - 1, ' ') + "\r"},
       }) {
    // t is declared outside the block because the progress line still writes through its context
    // when it is destroyed.
    Terminal t(c.terminal, c.env);
    {
      Progress line(t.ctx, "Searching", "results");
      line.SetRequests(1);
      t.clock.Advance(milliseconds(1000));
      // The first call after the half second draws the line, so it appears once and already holds
      // both counts.
      line.Add(5);
    }  // erased when it goes
    EXPECT_EQ(t.Take(), c.want);
  }
}

}  // namespace
}  // namespace quillet::render
