#include "commands/session.h"

#include <cerrno>
#include <ostream>

#include "commands/root.h"
#include "core/constants.h"
#include "render/json.h"
#include "util/os_error.h"
#include "util/safe_text.h"

namespace quillet::commands {

bool IsNdjsonFormat(std::string_view format) { return format == "ndjson" || format == "jsonl"; }

Result<void> Session::Start() {
  if (globals_.jq_program.empty() || filter_) return {};
  auto filter = render::JqFilter::Compile(globals_.jq_program);
  if (!filter) return std::unexpected(filter.error().As(ErrorKind::kUsage));
  filter_.emplace(std::move(*filter));
  // jq's `debug` goes to standard error as jq writes it: ["DEBUG:",value], one a line.
  filter_->OnDebug([this](std::string_view message) {
    std::string line(message);
    line += '\n';
    ctx_.Err() << line;
    ctx_.Err().flush();
  });
  return {};
}

bool Session::JsonMode() const {
  return globals_.output_format == "json" || !globals_.jq_program.empty() || NdjsonMode();
}

bool Session::MarkdownMode() const {
  return globals_.output_format == "md" || globals_.output_format == "markdown";
}

Result<std::string> Session::Token() const { return GetToken(ctx_); }

Result<NotionVersionChoice> Session::NotionVersion() const {
  if (moved_to_latest_)
    return NotionVersionChoice{std::string(kNotionVersionLatest), "default", false};
  return ResolveNotionVersion(ctx_);
}

bool Session::Latest() const {
  if (client_ && *client_) return IsLatestNotionVersion((*client_)->notion_version());
  auto version = NotionVersion();
  return version && IsLatestNotionVersion(version->version);
}

void Session::UseLatestNotionVersion() {
  moved_to_latest_ = true;
  client_.reset();
}

Result<client::Client*> Session::Client() {
  if (!client_) {
    auto token = Token();
    auto version = NotionVersion();
    if (!token) {
      client_.emplace(std::unexpected(token.error()));
    } else if (!version) {
      client_.emplace(std::unexpected(version.error()));
    } else {
      client_.emplace(client::Client(ctx_, std::move(*token)));
      (*client_)->SetDebug(globals_.debug_mode);
      (*client_)->SetNotionVersion(version->version);
    }
  }
  if (!*client_) return std::unexpected(client_->error());
  return &**client_;
}

Result<void> Session::PrintReply(std::string_view raw) const {
  auto reply = client::DecodeObject(raw);
  if (!reply) return Wrap("parse response", reply.error());
  // From the reply's text, so that a number beyond the double range keeps its digits.
  return PrintJSON(*reply, raw);
}

Result<void> Session::PrintJSON(const boost::json::value& value) const {
  return PrintJSON(value, {});
}

Result<void> Session::PrintJSON(const boost::json::value& value, std::string_view source) const {
  if (!filter_ && !NdjsonMode()) return render::JSONFromSource(ctx_, value, source);
  if (filter_) {
    // jq is handed the value itself. One it cannot be handed so (a number beyond the double
    // range, a value nested very deep) is refused before anything runs, and goes as text.
    bool refused = false;
    auto shown = Emit([&](std::string& out, const render::JqFilter::Drain& drain) {
      auto ran = filter_->RunValue(value, out, drain);
      refused = !ran && ran.error().message().starts_with("json: ") && out.empty();
      return ran;
    });
    if (!refused) return shown;
  }
  auto text = render::Compact(value);
  // What has no JSON form of ours (a number beyond the double range) goes as received.
  if (!text && !source.empty()) return PrintLineText(source);
  if (!text) return std::unexpected(text.error());
  return PrintLineText(*text);
}

Result<void> Session::PrintLine(const boost::json::value& value) const {
  if (filter_) return PrintJSON(value, {});  // the filter's results, whatever the format
  auto text = render::Compact(value);
  if (!text) return std::unexpected(text.error());
  return PrintLineText(*text);
}

Result<void> Session::FilterInto(std::string_view json_text, std::string& out,
                                 const render::JqFilter::Drain& drain) const {
  if (filter_) return filter_->Run(json_text, out, drain);
  out.append(json_text);
  out += '\n';
  return {};
}

Result<void> Session::PrintLineText(std::string_view json_text) const {
  return Emit([&](std::string& out, const render::JqFilter::Drain& drain) {
    return FilterInto(json_text, out, drain);
  });
}

Result<void> Session::Emit(
    const std::function<Result<void>(std::string&, const render::JqFilter::Drain&)>& make) const {
  std::string out;
  // Our JSON text escapes every control already; a filter's raw strings are shown escaped on
  // a terminal and passed whole to a pipe, where a script asked for exactly them.
  auto send = [this](std::string& text) -> Result<void> {
    if (filter_ && ctx_.stdout_is_terminal) {
      Write(text);
    } else {
      ctx_.Out().write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    text.clear();
    if (ctx_.Out()) return {};
    // Output that can no longer be written stops the filter; said as the run's end says it.
    const int err = ctx_.out_error ? ctx_.out_error() : 0;
    if (err == EPIPE) return Fail(ErrorKind::kPipeClosed, "standard output is closed");
    return Fail(
        ErrorKind::kOutput,
        "write output: " + (err != 0 ? util::ErrnoText(err)
                                     : std::string("standard output could not be written")));
  };
  // A filter's results go out as they come (a program can make more than memory holds);
  // results before a runtime error are still printed, as jq itself does.
  Result<void> made = make(out, send);
  auto sent = send(out);
  ctx_.Out().flush();
  return made ? sent : made;
}

void Session::Write(std::string_view text) const {
  // Rendered blocks carry the service's text: made safe for the terminal, lines kept.
  const std::string safe = util::SafeText(text, util::LineBreaks::kKeep);
  ctx_.Out().write(safe.data(), static_cast<std::streamsize>(safe.size()));
}

}  // namespace quillet::commands
