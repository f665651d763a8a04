/*
 * Builds the server's tool list and narrows it to what the command line asks for. AllTools calls
 * the factory functions in a fixed order, and ChooseTools filters that list without reordering it.
 * The names are all checked before any tool is chosen, so a bad name gives an error and not a
 * shorter list.
 */
#include "mcp/tools/registry.h"

#include "util/text.h"

namespace quillet::mcp::tools {

std::vector<Tool> AllTools() {
  std::vector<Tool> all;
  // The factories must share one signature, as `auto` has to deduce a single function pointer type
  // for the braced list. A new tool has to be added here to be offered.
  for (auto make : {SearchTool, FetchTool, QueryDatabaseTool, GetSelfTool, ListUsersTool,
                    ListCommentsTool, CreatePageTool, AppendBlocksTool, UpdatePageTool,
                    MovePageTool, TrashPageTool, RestorePageTool, AddCommentTool, AddRowsTool,
                    UpdateRowsTool, CreateDatabaseTool, UpdateDatabaseTool, UploadFileTool}) {
    all.push_back(make());
  }
  return all;
}

Result<std::vector<Tool>> ChooseTools(bool read_only, std::string_view only) {
  std::vector<Tool> all = AllTools();
  std::vector<std::string> names;
  // Blanks and empty parts are dropped: " search, ,fetch" gives "search" and "fetch". If nothing
  // remains, the choice is not limited by name.
  for (std::string& name : util::Split(only, ',')) {
    std::string trimmed(util::TrimSpace(name));
    if (!trimmed.empty()) names.push_back(std::move(trimmed));
  }
  for (const std::string& name : names) {
    bool known = false;
    for (const Tool& tool : all) {
      if (tool.name != name) continue;
      known = true;
      // A tool that writes is refused when named together with read_only, but left out quietly by
      // the last loop when it was not named.
      if (read_only && !tool.hints.read_only)
        return Fail(ErrorKind::kUsage,
                    "--tools: " + name + " changes the workspace, and --read-only is given");
    }
    if (!known) {
      std::string list;
      for (const Tool& tool : all) list += (list.empty() ? "" : ", ") + tool.name;
      return Fail(ErrorKind::kUsage,
                  "--tools: unknown tool " + util::Quote(name) + " (tools: " + list + ")");
    }
  }
  std::vector<Tool> chosen;
  // Walks the tools and not the names, so the result keeps AllTools' order and "fetch,fetch"
  // offers fetch once. The move comes last because the name and hints are read first.
  for (Tool& tool : all) {
    if (read_only && !tool.hints.read_only) continue;
    bool named = names.empty();
    for (const std::string& name : names) named = named || name == tool.name;
    if (named) chosen.push_back(std::move(tool));
  }
  return chosen;
}

}  // namespace quillet::mcp::tools
