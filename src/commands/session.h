#pragma once
// What every command's run function works with: the run's context, the global options, the
// token and one Client made on first use, and the JSON tail most writes end with.
#include <optional>
#include <string>
#include <string_view>

#include "client/client.h"
#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// The process-wide options, as parsed for this run.
struct GlobalOptions {
  std::string outputFormat;  // empty on db export, whose --format is its own
  bool debugMode = false;
  // How output meets a terminal (commands/output_setup.h).
  std::string color = "auto";  // --color auto|always|never
  bool no_pager = false;
  bool wide = false;
};

class Session {
 public:
  Session(const Context& ctx, GlobalOptions globals) : ctx_(ctx), globals_(std::move(globals)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Context& ctx() const { return ctx_; }
  const GlobalOptions& globals() const { return globals_; }
  bool JsonMode() const { return globals_.outputFormat == "json"; }
  // "md" or "markdown" (block list, page view).
  bool MarkdownMode() const;

  // NOTION_TOKEN, else the current profile's token, else the not-authenticated error.
  Result<std::string> Token() const;
  // The run's one Client, made with Token() and --debug on first use; later calls return
  // the same Client (or the same error).
  Result<client::Client*> Client();

  // A write's reply in JSON mode: decoded, then printed whole ("parse response: …").
  Result<void> PrintReply(std::string_view raw) const;
  // Text to standard output, controls shown escaped (util::SafeText), lines kept.
  void Write(std::string_view text) const;

 private:
  const Context& ctx_;
  GlobalOptions globals_;
  std::optional<Result<client::Client>> client_;
};

}  // namespace quillet::commands
