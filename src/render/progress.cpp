/*
 * Keeps a single status line up to date on the error stream while a command runs. Each setter
 * stores its value and then calls Draw, which decides whether the line may appear yet or again so
 * soon. No timer is involved: the line changes only when a setter is called. Done erases it and
 * stops further drawing, and the destructor calls Done for paths that leave early.
 */
#include "render/progress.h"

#include <ostream>

#include "util/display_width.h"

namespace quillet::render {
namespace {

constexpr auto kShowAfter = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// A line that wrapped could not be redrawn in place: it stays within the terminal's width,
// short of the last column (where some terminals wrap at once), or within 79 columns when
// the width is not known.
constexpr std::size_t kUnknownWidth = 79;

// An 80-column terminal gives 79; a width of 0 or 1 takes the fallback, so the result is never
// zero.
std::size_t MaxWidth(const Context& ctx) {
  return ctx.terminal_columns > 1 ? ctx.terminal_columns - 1 : kUnknownWidth;
}

// Cuts rather than rounds: 1250 ms becomes 12 tenths and prints as "1.2s".
std::string Tenths(std::chrono::steady_clock::duration d) {
  const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "s";
}

}  // namespace

// The context is kept by reference and must outlive this object, whose destructor may still write
// to it.
Progress::Progress(const Context& ctx, std::string doing, std::string unit, bool quiet)
    : ctx_(ctx),
      enabled_(!quiet && ctx.stderr_is_terminal && ctx.err != nullptr),
      color_(ctx.Env("NO_COLOR").empty() && ctx.Env("TERM") != "dumb"),
      doing_(std::move(doing)),
      unit_(std::move(unit)),
      start_(ctx.Time().Now()) {}

Progress::~Progress() { Done(); }

void Progress::Add(std::int64_t items) { SetCount(items_ + items); }

void Progress::SetCount(std::int64_t items) {
  items_ = items;
  Draw();
}

void Progress::SetRequests(std::int64_t requests) {
  requests_ = requests;
  Draw();
}

void Progress::SetWaiting(std::chrono::milliseconds wait, bool rate_limited) {
  wait_ = wait;
  rate_limited_ = rate_limited;
  Draw();
}

std::string Progress::Line() const {
  std::string line = doing_ + ": ";
  if (!unit_.empty()) line += std::to_string(items_) + " " + unit_ + ", ";
  line += std::to_string(requests_) + (requests_ == 1 ? " request, " : " requests, ") +
          Tenths(ctx_.Time().Now() - start_);
  if (wait_ > wait_.zero())
    line +=
        std::string(rate_limited_ ? ", rate limited: waiting " : ", server error: retrying in ") +
        Tenths(wait_);
  // Cut while the line is still plain text; Draw adds the colour codes later, so none can be cut
  // in half.
  line.resize(util::CutAtDisplayWidth(line, MaxWidth(ctx_)));
  return line;
}

void Progress::Draw() {
  if (!enabled_ || done_) return;
  const auto now = ctx_.Time().Now();
  if (now - start_ < kShowAfter) return;
  if (drawn_ > 0 && now - drawn_at_ < kRedrawEvery) return;
  const std::string line = Line();
  std::string out = "\r";
  out += color_ ? "\x1b[2m" + line + "\x1b[0m" : line;
  // Blanks over what a longer line before left.
  const std::size_t width = util::DisplayWidth(line);
  // If 30 columns were drawn and the new line takes 26, four blanks cover the leftover.
  if (drawn_ > width) out.append(drawn_ - width, ' ');
  ctx_.Err() << out << std::flush;
  drawn_ = width;
  drawn_at_ = now;
}

void Progress::Done() {
  if (done_) return;
  done_ = true;
  // Nothing was drawn, which includes the disabled case where the error stream may be null, so the
  // stream is not touched.
  if (drawn_ == 0) return;
  ctx_.Err() << "\r" << std::string(drawn_, ' ') << "\r" << std::flush;
  drawn_ = 0;
}

}  // namespace quillet::render
