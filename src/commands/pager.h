#pragma once
// Paging long output on a terminal: gh's rule for which pager, and an output stream that
// holds the first screenful back and starts the pager only when the output outgrows it.
#include <sys/types.h>

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/context.h"

namespace quillet::commands {

struct PagerChoice {
  std::vector<std::string> argv;  // the shell running the pager command: /bin/sh -c COMMAND
  std::map<std::string, std::string, std::less<>> env;  // the pager's whole environment
};

// QUILLET_PAGER when set (empty: no pager), else PAGER when not empty, else less; LESS=FRX is
// added when LESS is not set (quit when one screen is enough, keep colours, leave the screen
// as it is). The command is shell text, run by /bin/sh; when its first word is a plain name it
// must be found on the run's PATH (a path: be executable), else there is no pager.
std::optional<PagerChoice> ChoosePager(const Context& ctx);

// Holds output back until it is longer than the screen (`rows` lines of `columns`), then
// starts the pager and sends it everything, the rest as it comes. Shorter output goes to
// `direct` when Finish is called. A pager that cannot be started costs no error: output goes
// on to `direct`. Once the reader has quit, writes fail (errno EPIPE) as they would to a
// closed pipe, which stops the command's requests; the run still ends quietly.
class PagedOutput : public std::streambuf {
 public:
  PagedOutput(std::ostream& direct, std::size_t rows, std::size_t columns, PagerChoice pager);
  ~PagedOutput() override;
  PagedOutput(const PagedOutput&) = delete;
  PagedOutput& operator=(const PagedOutput&) = delete;

  // Ends the output: writes what was held back, or closes the pager's input and waits for
  // the reader to quit it.
  void Finish();
  // Whether the reader quit the pager before the output ended.
  bool ReaderGone() const { return reader_gone_; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int_type overflow(int_type c) override;

 private:
  void Count(const char* s, std::size_t n);
  void StartPager();
  void Send(const char* s, std::size_t n);

  std::ostream& direct_;
  const std::size_t rows_;
  const std::size_t columns_;
  PagerChoice pager_;
  std::string held_;
  std::size_t lines_ = 0;
  std::size_t column_ = 0;
  enum class State { kHolding, kPaging, kDirect, kReaderGone, kFinished } state_ = State::kHolding;
  int pipe_fd_ = -1;
  bool reader_gone_ = false;
  pid_t child_ = -1;
};

}  // namespace quillet::commands
