#include "commands/run_options.h"

#include <algorithm>

#include "util/text.h"

namespace quillet::commands {

Result<void> CheckFormat(const cli::Command& cmd, const std::string& format) {
  if (format.empty()) return {};
  static const std::vector<std::string> kDefault = {"text", "json", "ndjson"};
  const std::vector<std::string>& formats = cmd.formats.empty() ? kDefault : cmd.formats;
  // The root's aliases name the same forms.
  const std::string form = format == "markdown" ? "md" : format == "jsonl" ? "ndjson" : format;
  if (std::find(formats.begin(), formats.end(), form) != formats.end()) return {};
  std::string listed;
  for (std::size_t i = 0; i < formats.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + formats[i];
  std::string path = cmd.Path();
  if (path.starts_with("quillet ")) path.erase(0, 8);
  return Fail(ErrorKind::kUsage, "invalid argument " + util::Quote(format) +
                                     " for \"-f, --format\" flag: " + path + " prints " + listed);
}

}  // namespace quillet::commands
