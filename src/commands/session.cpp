#include "commands/session.h"

#include <ostream>

#include "commands/root.h"
#include "render/json.h"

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

Result<client::Client*> Session::Client() {
  if (!client_) {
    auto token = Token();
    if (!token) {
      client_.emplace(std::unexpected(token.error()));
    } else {
      client_.emplace(client::Client(ctx_, std::move(*token)));
      (*client_)->SetDebug(globals_.debugMode);
    }
  }
  if (!*client_) return std::unexpected(client_->error());
  return &**client_;
}

Result<void> Session::PrintReply(std::string_view raw) const {
  auto reply = client::DecodeObject(raw);
  if (!reply) return Wrap("parse response", reply.error());
  return PrintJSON(*reply);
}

Result<void> Session::PrintJSON(const boost::json::value& value) const {
  if (!filter_ && !NdjsonMode()) return render::JSON(ctx_, value);
  return PrintLine(value);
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
  Write(out);
  ctx_.Out().flush();
  return filtered;
}

void Session::Write(std::string_view text) const {
  ctx_.Out().write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace quillet::commands
