/*
 * Checks --format against the forms a command prints, and gives a run a second attempt when the
 * default Notion-Version stands in its way. SetRun calls CheckFormat before the session starts,
 * then passes the run function in as `attempt`. The second attempt works on the same Session after
 * its Client has been dropped, so a pointer from Session::Client() must not be carried from one
 * attempt to the next.
 */
#include "commands/run_options.h"

#include <algorithm>

#include "client/data_sources.h"
#include "commands/notion_version.h"
#include "commands/session.h"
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
  // The default list reads "text, json or ndjson": a comma between forms, "or" before the last.
  for (std::size_t i = 0; i < formats.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + formats[i];
  std::string path = cmd.Path();
  // Eight characters are "quillet " with its space, so "quillet search" is named as "search".
  if (path.starts_with("quillet ")) path.erase(0, 8);
  return Fail(ErrorKind::kUsage, "invalid argument " + util::Quote(format) +
                                     " for \"-f, --format\" flag: " + path + " prints " + listed);
}

namespace {

std::string SourcesCounted(const Error& e) {
  // An error that lists fewer than two ids gives no usable count, so the wording stays vague.
  const std::size_t n = e.service().data_source_ids.size();
  return n >= 2 ? std::to_string(n) + " data sources" : std::string("several data sources");
}

}  // namespace

Result<void> RunThroughDataSourceDoor(Session& session,
                                      const std::function<Result<void>()>& attempt) {
  Result<void> result = attempt();
  if (result) return result;
  const std::string& error_type = result.error().service().error_type;
  const bool several = error_type == "multiple_data_sources_for_database";
  if (!several && error_type != client::kSourceNeedsLatest) return result;
  // `wall` points into `result`, which therefore must not be reassigned while the message is
  // built.
  const Error& wall = result.error();
  auto version = session.NotionVersion();
  if (!version || IsLatestNotionVersion(version->version)) return result;
  auto client = session.Client();
  // Asked before UseLatestNotionVersion drops the Client and its count: a second attempt after a
  // write would make that write twice.
  const bool wrote = client && (*client)->writes_made() > 0;
  if (!several) {
    // --source under the default version: the run speaks the version that has sources.
    if (version->chosen || wrote) return result;
    session.ctx().Err() << "--source picks a data source; using Notion-Version 2026-03-11 for "
                           "it; set --notion-version to choose\n";
    session.ctx().Err().flush();
    // Has to come before the attempt, whose next call to Session::Client() then builds one with
    // the latest version.
    session.UseLatestNotionVersion();
    return attempt();
  }
  if (version->chosen || wrote) {
    std::string text = wall.message();
    text += "\n  → this database has " + SourcesCounted(wall) + ", which Notion-Version " +
            version->version + " cannot reach: choose 2026-03-11 with --notion-version, " +
            "QUILLET_NOTION_VERSION or 'quillet auth login --notion-version'";
    return std::unexpected(wall.WithMessage(std::move(text)));
  }
  session.ctx().Err() << "this database has " << SourcesCounted(wall)
                      << "; using Notion-Version 2026-03-11 for it; set --notion-version to "
                         "choose\n";
  session.ctx().Err().flush();
  session.UseLatestNotionVersion();
  return attempt();
}

}  // namespace quillet::commands
