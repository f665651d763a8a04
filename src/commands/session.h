#pragma once
// What every command's run function works with: the run's context, the global options, the
// token and one Client made on first use, and the JSON tail most writes end with.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "client/client.h"
#include "commands/notion_version.h"
#include "core/context.h"
#include "core/error.h"
#include "render/jq_filter.h"

namespace quillet::commands {

// The process-wide options, as parsed for this run.
struct GlobalOptions {
  std::string output_format;  // empty on db export, whose --format is its own
  bool debug_mode = false;
  std::string profile;         // --profile: the saved profile for this one run
  std::string notion_version;  // --notion-version: empty when not given
  std::string jq_program;      // --jq: a filter over every JSON output
  // How output meets a terminal (commands/output_setup.h).
  std::string color = "auto";  // --color auto|always|never
  bool no_pager = false;
  bool wide = false;
};

// "ndjson" or "jsonl": one compact JSON value a line.
bool IsNdjsonFormat(std::string_view format);

class Session {
 public:
  Session(const Context& ctx, GlobalOptions globals) : ctx_(ctx), globals_(std::move(globals)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Context& ctx() const { return ctx_; }
  const GlobalOptions& globals() const { return globals_; }
  // Compiles --jq before the run function makes any request: a filter jq refuses is a
  // mistake in the command line. jq's start-up is paid only when --jq is given.
  Result<void> Start();

  // JSON output: --format json, --jq (which implies it) or a line-per-value format.
  bool JsonMode() const;
  // --format ndjson/jsonl: lists write one result a line as each page arrives; a single
  // object is one line.
  bool NdjsonMode() const { return IsNdjsonFormat(globals_.output_format); }
  // "md" or "markdown" (block list, page view).
  bool MarkdownMode() const;

  // NOTION_TOKEN, else the current profile's token, else the not-authenticated error.
  Result<std::string> Token() const;
  // The run's one Client, made with Token(), --debug and the Notion-Version on first use;
  // later calls return the same Client (or the same error).
  Result<client::Client*> Client();
  // The Notion-Version of this run's requests (ResolveNotionVersion, unless the run was
  // moved to the latest one by UseLatestNotionVersion).
  Result<NotionVersionChoice> NotionVersion() const;
  // Whether the requests speak 2026-03-11 (data sources, in_trash, positions).
  bool Latest() const;
  // Drops the Client made so far; the next one speaks the latest version. For a run that
  // met a database of several data sources under the default version.
  void UseLatestNotionVersion();
  bool MovedToLatest() const { return moved_to_latest_; }

  // A write's reply in JSON mode: decoded, then printed whole ("parse response: …").
  Result<void> PrintReply(std::string_view raw) const;
  // JSON output: the printer's indented text, one compact line in NDJSON mode, or what the
  // --jq filter makes of it.
  Result<void> PrintJSON(const boost::json::value& value) const;
  // As PrintJSON, with the reply's own text: a number beyond the double range keeps its digits.
  Result<void> PrintJSON(const boost::json::value& value, std::string_view source) const;
  // One value of a streamed list: a compact line (through the filter with --jq), flushed so
  // that a reader sees it before the next page is fetched.
  Result<void> PrintLine(const boost::json::value& value) const;
  // Compact JSON text already made: as PrintLine.
  Result<void> PrintLineText(std::string_view json_text) const;
  // Whether --jq was given (and compiled by Start).
  bool Filtering() const { return filter_.has_value(); }
  // Appends what --jq makes of one JSON text to `out`, or the text and a newline without it.
  // Results before a runtime error stay in `out`. With `drain`, `out` is handed to it while
  // the filter runs, whenever it has grown past a buffer's worth (render::JqFilter::Run).
  Result<void> FilterInto(std::string_view json_text, std::string& out,
                          const render::JqFilter::Drain& drain = {}) const;
  // Text to standard output, controls shown escaped (util::SafeText), lines kept.
  void Write(std::string_view text) const;

 private:
  // Writes what `make` appends to its string (handed a drain for long output), then flushes.
  Result<void> Emit(
      const std::function<Result<void>(std::string&, const render::JqFilter::Drain&)>& make) const;

  const Context& ctx_;
  GlobalOptions globals_;
  std::optional<Result<client::Client>> client_;
  bool moved_to_latest_ = false;
  // Running a jq program changes its state, not what the session is.
  mutable std::optional<render::JqFilter> filter_;
};

}  // namespace quillet::commands
