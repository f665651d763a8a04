#include "commands/session.h"

#include <ostream>

#include "commands/root.h"
#include "core/constants.h"
#include "render/json.h"
#include "util/safe_text.h"

namespace quillet::commands {

bool IsNdjsonFormat(std::string_view format) { return format == "ndjson" || format == "jsonl"; }

Result<void> Session::Start() {
  if (globals_.jq_program.empty() || filter_) return {};
  auto filter = render::JqFilter::Compile(globals_.jq_program);
  if (!filter) return std::unexpected(filter.error().As(ErrorKind::kUsage));
  filter_.emplace(std::move(*filter));
  return {};
}

bool Session::JsonMode() const {
  return globals_.outputFormat == "json" || !globals_.jq_program.empty() || NdjsonMode();
}

bool Session::MarkdownMode() const {
  return globals_.outputFormat == "md" || globals_.outputFormat == "markdown";
}

Result<std::string> Session::Token() const { return getToken(ctx_); }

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
      (*client_)->SetDebug(globals_.debugMode);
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
  auto text = render::Compact(value);
  // What has no JSON form of ours (a number beyond the double range) goes as received.
  if (!text && !source.empty()) return PrintLineText(source);
  if (!text) return std::unexpected(text.error());
  return PrintLineText(*text);
}

Result<void> Session::PrintLine(const boost::json::value& value) const {
  auto text = render::Compact(value);
  if (!text) return std::unexpected(text.error());
  return PrintLineText(*text);
}

Result<void> Session::FilterInto(std::string_view json_text, std::string& out) const {
  if (filter_) return filter_->Run(json_text, out);
  out.append(json_text);
  out += '\n';
  return {};
}

Result<void> Session::PrintLineText(std::string_view json_text) const {
  std::string out;
  // Results before a runtime error are still printed, as jq itself does.
  auto filtered = FilterInto(json_text, out);
  // Our JSON text escapes every control already; a filter's raw strings are shown escaped on
  // a terminal and passed whole to a pipe, where a script asked for exactly them.
  if (filter_ && ctx_.stdout_is_terminal) {
    Write(out);
  } else {
    ctx_.Out().write(out.data(), static_cast<std::streamsize>(out.size()));
  }
  ctx_.Out().flush();
  return filtered;
}

void Session::Write(std::string_view text) const {
  // Rendered blocks carry the service's text: made safe for the terminal, lines kept.
  const std::string safe = util::SafeText(text, util::LineBreaks::kKeep);
  ctx_.Out().write(safe.data(), static_cast<std::streamsize>(safe.size()));
}

}  // namespace quillet::commands
