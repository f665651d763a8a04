#pragma once
// Every tool of the server, in the order tools/list shows them, and the choice the command
// line makes among them (--read-only, --tools).
#include <string_view>
#include <vector>

#include "core/error.h"
#include "mcp/tool.h"

namespace quillet::mcp::tools {

Tool SearchTool();
Tool FetchTool();
Tool QueryDatabaseTool();
Tool GetSelfTool();
Tool ListUsersTool();
Tool ListCommentsTool();
Tool CreatePageTool();
Tool AppendBlocksTool();
Tool UpdatePageTool();
Tool MovePageTool();
Tool TrashPageTool();
Tool RestorePageTool();
Tool AddCommentTool();
Tool AddRowsTool();
Tool UpdateRowsTool();
Tool CreateDatabaseTool();
Tool UpdateDatabaseTool();
Tool UploadFileTool();

std::vector<Tool> AllTools();

// The tools to offer: with `read_only` only those that change nothing; with `only` (names
// separated by commas) only those, each of which must exist (and be read-only then).
Result<std::vector<Tool>> ChooseTools(bool read_only, std::string_view only);

}  // namespace quillet::mcp::tools
