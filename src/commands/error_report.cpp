#include "commands/error_report.h"

#include <boost/json/object.hpp>
#include <ostream>
#include <string_view>

#include "render/json.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {

namespace {

// Our own code for an error the service did not name.
std::string_view KindCode(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kUsage: return "usage_error";
    case ErrorKind::kService: return "service_error";
    case ErrorKind::kRateLimited: return "rate_limited";
    case ErrorKind::kNetwork: return "network_error";
    case ErrorKind::kOutput: return "output_error";
    case ErrorKind::kLocalFile: return "local_file_error";
    case ErrorKind::kCancelled: return "cancelled";
    case ErrorKind::kGeneric:
    case ErrorKind::kPipeClosed:
    case ErrorKind::kHalted: break;
  }
  return "error";
}

std::string JsonReport(const Error& error) {
  namespace json = boost::json;
  // A hint follows the message after this mark (see the client's error decoding).
  constexpr std::string_view kHintMark = "\n  → ";
  std::string_view message = error.message();
  json::value hint = nullptr;
  if (auto at = message.find(kHintMark); at != std::string_view::npos) {
    hint = json::string(message.substr(at + kHintMark.size()));
    message = message.substr(0, at);
  }
  const ServiceFacts& facts = error.service();
  json::object body;
  body["message"] = json::string(message);
  body["hint"] = std::move(hint);
  body["code"] =
      facts.code.empty() ? json::string(KindCode(error.kind())) : json::string(facts.code);
  body["status"] = facts.status != 0 ? json::value(static_cast<std::int64_t>(facts.status))
                                     : json::value(nullptr);
  body["request_id"] =
      facts.request_id.empty() ? json::value(nullptr) : json::value(json::string(facts.request_id));
  auto text = render::Compact(json::object{{"error", std::move(body)}});
  // Compact fails only for numbers without a JSON form; there are none here.
  return text ? *text : std::string(R"({"error":{"message":"error"}})");
}

// In any letter case, as the --format flag takes it.
bool IsJsonFormat(std::string_view format) {
  const std::string lower = util::ToLower(format);
  return lower == "json" || lower == "ndjson" || lower == "jsonl";
}

}  // namespace

int ReportError(const Context& ctx, const Error& error, ErrorForm form) {
  switch (error.kind()) {
    case ErrorKind::kPipeClosed:
      // The reader has all it wanted: nothing to say, and nothing went wrong.
      return 0;
    case ErrorKind::kHalted:
      // jq's halt_error: the message exactly as jq writes it (made safe for a terminal), and
      // the status the program chose.
      if (ctx.stderr_is_terminal) {
        ctx.Err() << util::SafeText(error.message(), util::LineBreaks::kKeep);
      } else {
        ctx.Err() << error.message();
      }
      ctx.Err().flush();
      return error.exit_status();
    case ErrorKind::kGeneric:
    case ErrorKind::kUsage:
    case ErrorKind::kService:
    case ErrorKind::kRateLimited:
    case ErrorKind::kNetwork:
    case ErrorKind::kOutput:
    case ErrorKind::kLocalFile:
    case ErrorKind::kCancelled: break;
  }
  if (form == ErrorForm::kJson) {
    ctx.Err() << JsonReport(error) << "\n";
  } else {
    // Error lines carry the service's text too: made safe for the terminal.
    ctx.Err() << "Error: " << util::SafeText(error.message(), util::LineBreaks::kKeep) << "\n";
  }
  ctx.Err().flush();
  return 1;
}

ErrorForm ErrorFormFor(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--") break;  // what follows are arguments, not flags
    if (arg == "--jq" || arg.starts_with("--jq=")) return ErrorForm::kJson;
    std::string_view format;
    if (arg == "--format" || arg == "-f") {
      if (i + 1 < args.size()) format = args[i + 1];
    } else if (arg.starts_with("--format=")) {
      format = arg.substr(9);
    } else if (arg.starts_with("-f") && !arg.starts_with("--")) {
      format = arg.substr(2);
      if (format.starts_with('=')) format.remove_prefix(1);
    }
    if (IsJsonFormat(format)) return ErrorForm::kJson;
  }
  return ErrorForm::kLine;
}

}  // namespace quillet::commands
