/*
 * Turns recorded request bodies into typed TypeScript constants and lets tsc report those that do
 * not fit the SDK's parameter types. TypeOf picks the type from method and path, SdkTypeErrors
 * writes one source file for all bodies and runs the compiler through RunProcess, and the
 * collected text is the verdict: empty means no complaint. SdkTypesInstalled tells beforehand
 * whether the compiler and the SDK are in place.
 */
#include "support/sdk_body_check.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <utility>

#include "support/process.h"

namespace quillet::testing {
namespace {

namespace fs = std::filesystem;

fs::path McpTestDir() { return fs::path(QUILLET_SOURCE_DIR) / "tests" / "mcp"; }

// The SDK's parameter type of each write, without the path's own parameters.
std::string TypeOf(const std::string& method, const std::string& path) {
  // regex_match must cover the whole key and [^/]+ stops at a slash, so "PATCH
  // /v1/blocks/x/children" cannot fall into the plain block entry. Static, so the patterns are
  // compiled once.
  static const std::vector<std::pair<std::regex, std::string>> kTypes = {
      {std::regex("PATCH /v1/blocks/[^/]+/children"),
       "Omit<AppendBlockChildrenParameters, \"block_id\">"},
      {std::regex("PATCH /v1/blocks/[^/]+"), "Omit<UpdateBlockParameters, \"block_id\">"},
      {std::regex("POST /v1/pages"), "CreatePageParameters"},
      {std::regex("PATCH /v1/pages/[^/]+"), "Omit<UpdatePageParameters, \"page_id\">"},
      {std::regex("POST /v1/pages/[^/]+/move"), "Omit<MovePageParameters, \"page_id\">"},
      {std::regex("POST /v1/search"), "SearchParameters"},
      {std::regex("POST /v1/databases"), "CreateDatabaseParameters"},
      {std::regex("PATCH /v1/databases/[^/]+"), "Omit<UpdateDatabaseParameters, \"database_id\">"},
      {std::regex("PATCH /v1/data_sources/[^/]+"),
       "Omit<UpdateDataSourceParameters, \"data_source_id\">"},
      {std::regex("POST /v1/data_sources/[^/]+/query"),
       "Omit<QueryDataSourceParameters, \"data_source_id\">"},
      {std::regex("POST /v1/comments"), "CreateCommentParameters"},
  };
  const std::string key = method + " " + path;
  for (const auto& [pattern, type] : kTypes)
    if (std::regex_match(key, pattern)) return type;
  return {};
}

}  // namespace

bool SdkTypesInstalled() {
  const fs::path modules = McpTestDir() / "node_modules";
  return fs::exists(modules / "typescript" / "bin" / "tsc") &&
         fs::exists(modules / "@notionhq" / "client" / "package.json");
}

std::string SdkTypeErrors(const std::vector<RecordedRequest>& requests) {
  std::string problems;
  std::string source =
      "import type { AppendBlockChildrenParameters, UpdateBlockParameters, CreatePageParameters,\n"
      "  UpdatePageParameters, MovePageParameters, SearchParameters, CreateDatabaseParameters,\n"
      "  UpdateDatabaseParameters, UpdateDataSourceParameters, QueryDataSourceParameters,\n"
      "  CreateCommentParameters } from \"@notionhq/client\";\n";
  // Counts the bodies written, which also gives each constant its own name: body0, body1 and so
  // on. Skipped requests use up no number.
  int n = 0;
  for (const RecordedRequest& req : requests) {
    if (req.body.empty()) continue;
    const std::string type = TypeOf(req.method, req.path);
    if (type.empty()) {
      problems += "no SDK type for " + req.method + " " + req.path + "\n";
      continue;
    }
    // The comment names the request in the compiler's message.
    source += "// " + req.method + " " + req.path + "\nexport const body" + std::to_string(n++) +
              ": " + type + " = " + req.body + ";\n";
  }
  // Nothing to compile, but requests without a known type may already have left complaints.
  if (n == 0) return problems;
  // Inside tests/mcp, so that the compiler finds the SDK in its node_modules.
  const fs::path dir = McpTestDir() / ".body-check";
  fs::create_directories(dir);
  // The process id and the address of the caller's vector keep test processes that run at the same
  // time from writing to one file.
  const fs::path file = dir / ("bodies_" + std::to_string(::getpid()) + "_" +
                               std::to_string(reinterpret_cast<std::uintptr_t>(&requests)) + ".ts");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // compiler starts.
  std::ofstream(file) << source;
  ProcessOptions options;
  options.timeout_ms = 120000;
  auto run =
      RunProcess({"node", (McpTestDir() / "node_modules" / "typescript" / "bin" / "tsc").string(),
                  "--noEmit", "--strict", "--skipLibCheck", "--target", "es2020", "--module",
                  "nodenext", "--moduleResolution", "nodenext", file.string()},
                 options);
  // A compiler that could not be started leaves status at -1, so that lands here too, with the
  // reason in run.error. The source is appended because the file itself is removed next.
  if (run.status != 0) problems += run.error + run.out + run.err + "\n--- checked file:\n" + source;
  fs::remove(file);
  return problems;
}

}  // namespace quillet::testing
