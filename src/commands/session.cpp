#include "commands/session.h"

#include <ostream>

#include "commands/root.h"
#include "render/json.h"
#include "util/safe_text.h"

namespace quillet::commands {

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
  // From the reply's text, so that a number beyond the double range keeps its digits.
  return render::JSONFromSource(ctx_, *reply, raw);
}

void Session::Write(std::string_view text) const {
  // Rendered blocks carry the service's text: made safe for the terminal, lines kept.
  const std::string safe = util::SafeText(text, util::LineBreaks::kKeep);
  ctx_.Out().write(safe.data(), static_cast<std::streamsize>(safe.size()));
}

}  // namespace quillet::commands
