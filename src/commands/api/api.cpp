// `api`: an authenticated raw request. The method typed is the method sent, with the body
// when there is one.
#include <boost/json/parse.hpp>
#include <iterator>

#include "commands/api/verbs.h"
#include "core/try.h"
#include "render/json.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {

namespace {

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Result<void> RunApi(const ApiOptions& opts, Session& s) {
  // The token is checked before a body is read from standard input.
  QUILLET_TRY_DEREF(client::Client & client, s.Client());

  std::string method = util::ToUpper(opts.method);
  std::string path = opts.path;
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  // Every endpoint lives under /v1/: "users/me" means /v1/users/me.
  if (!path.starts_with("/v1/") && path != "/v1") path.insert(0, "/v1");

  std::string body_text = opts.body;
  if (body_text.empty() && (method == "POST" || method == "PATCH" || method == "PUT") &&
      !s.ctx().stdin_is_char_device) {
    body_text = ReadAll(s.ctx().In());
  }

  client.SetRawPaths(true);  // the one raw path: sent as typed

  boost::json::value body;
  bool has_body = false;
  if (!body_text.empty()) {
    boost::system::error_code ec;
    boost::json::parse_options parse_opts;
    parse_opts.max_depth = 512;
    body = boost::json::parse(body_text, ec, {}, parse_opts);
    if (ec) return Fail(ErrorKind::kUsage, "invalid JSON body: " + ec.message());
    has_body = !body.is_null();  // a JSON null counts as no body
  }
  auto reply = client.Do(method, path, has_body ? &body : nullptr);
  if (!reply) return std::unexpected(reply.error());

  boost::system::error_code ec;
  boost::json::parse_options parse_opts;
  parse_opts.max_depth = 512;
  parse_opts.allow_invalid_utf8 = true;
  auto value = boost::json::parse(*reply, ec, {}, parse_opts);
  if (ec) {
    // A filter cannot read it: jq says why.
    if (s.Filtering()) return s.PrintLineText(*reply);
    // Not JSON: the bytes as received into a file or pipe, made safe on a terminal.
    s.ctx().Out() << (s.ctx().stdout_is_terminal ? util::SafeText(*reply, util::LineBreaks::kKeep)
                                                 : *reply)
                  << "\n";
    return {};
  }
  return s.PrintJSON(value, *reply);
}

std::unique_ptr<cli::Command> NewApiCmd(RunFn<ApiOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "api <method> <path> [--body <json>]";
  cmd->short_help = "Make a raw API request";
  cmd->long_help =
      "Make an authenticated request to the Notion API.\n\n"
      "This is an escape hatch for any operation not yet covered by the CLI. A path without\n"
      "the /v1/ prefix gets it (users/me is /v1/users/me).\n\n"
      "Examples:\n"
      "  quillet api GET /v1/users/me\n"
      "  quillet api POST /v1/search --body '{\"query\":\"test\"}'\n"
      "  echo '{\"query\":\"test\"}' | quillet api POST /v1/search";
  cmd->args = cli::ArgRule::AtLeast(2);
  cmd->flags.String("body", 0, "", "JSON request body", &ApiOptions::body);
  SetRun<ApiOptions>(*cmd, std::move(run), {{&ApiOptions::method, &ApiOptions::path}});
  return cmd;
}

}  // namespace quillet::commands
