#include "commands/session.h"

#include <ostream>

#include "commands/root.h"
#include "render/json.h"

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
  return render::JSON(ctx_, *reply);
}

void Session::Write(std::string_view text) const {
  ctx_.Out().write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace quillet::commands
