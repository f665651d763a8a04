#include "client/client.h"
#include "commands/auth/verbs.h"
#include "commands/root.h"
#include "commands/shared/me_fields.h"
#include "config/config.h"
#include "util/safe_text.h"

namespace quillet::commands {

// Each check is a line of the report; the first that fails ends it, and the run then exits 1.
namespace {

// A failed check's reason and, on a line of its own, our hint: only the service's part is
// text to escape; the hint's line break is ours.
std::string Reason(const Error& e) {
  static constexpr std::string_view kHint = "\n  → ";
  const std::string& message = e.message();
  const std::size_t hint = message.find(kHint);
  if (hint == std::string::npos) return util::SafeText(message) + ")\n";
  return util::SafeText(message.substr(0, hint)) + ")\n    → " +
         util::SafeText(message.substr(hint + kHint.size())) + "\n";
}

}  // namespace

Result<void> RunAuthDoctor(const AuthDoctorOptions& /*opts*/, Session& s) {
  const Context& ctx = s.ctx();
  std::ostream& out = ctx.Out();
  out << "Quillet Health Check\n\n";
  auto failed = [](const char* check) {
    return Fail(std::string("the ") + check + " check failed");
  };

  const TokenSource source = FindToken(ctx);
  if (source.token.empty()) {
    out << "  ✗ Config: no token found\n"
        << "    Run: quillet auth login, or set NOTION_TOKEN\n";
    return failed("Config");
  }
  if (source.from_env) {
    out << "  ✓ Config: token found in NOTION_TOKEN"
        << (source.profiles > 0 ? " (used instead of the saved profiles)" : "") << "\n";
  } else {
    out << "  ✓ Config: token found\n";
  }

  client::Client client(ctx, source.token);
  auto me = client.GetMe();
  if (!me) {
    // A lost connection says nothing about the token.
    out << (me.error().kind() == ErrorKind::kNetwork ? "  ✗ Auth: could not reach the service ("
                                                     : "  ✗ Auth: token is invalid (")
        << Reason(me.error());
    return failed("Auth");
  }
  BotInfo bot = ReadBotInfo(*me);
  out << "  ✓ Auth: " << util::SafeText(bot.name) << "\n"
      << "  ✓ Workspace: " << util::SafeText(bot.workspace_name) << "\n";

  auto found = client.Search("", "", 1, "");
  if (!found) {
    out << "  ✗ API: search failed (" << Reason(found.error());
    return failed("API");
  }
  std::size_t count = 0;
  if (const auto* results = found->if_contains("results"); results && results->is_array()) {
    count = results->get_array().size();
  }
  out << "  ✓ API: search works (" << count << "+ items accessible)\n"
      << "\nAll checks passed ✓\n";
  return {};
}

std::unique_ptr<cli::Command> NewAuthDoctorCmd(RunFn<AuthDoctorOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "doctor";
  cmd->short_help = "Check authentication and API connectivity";
  cmd->long_help =
      "Run health checks on your Quillet setup.\n"
      "\n"
      "Validates:\n"
      "  - Config file exists and has a token\n"
      "  - Token is valid (API responds)\n"
      "  - Workspace is accessible\n"
      "  - Can list databases\n"
      "\n"
      "Examples:\n"
      "  quillet auth doctor";
  cmd->args = cli::ArgRule::Any();
  SetRun<AuthDoctorOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
