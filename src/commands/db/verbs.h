#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

std::unique_ptr<cli::Command> NewDbCmd();

// Numbers and booleans have initializers here and in the structs below because a
// default-constructed struct would otherwise hold indeterminate values; strings and vectors start
// empty by themselves.
struct DbListOptions {
  std::int64_t limit = 0;
  std::string cursor;
  bool all = false;
};
Result<void> RunDbList(const DbListOptions& opts, Session& s);
// The default argument names the run function, so that function has to be declared before its
// constructor.
std::unique_ptr<cli::Command> NewDbListCmd(RunFn<DbListOptions> run = RunDbList);

struct DbViewOptions {
  std::string database;
  std::string source;  // --source: one data source of several (2026-03-11)
};
Result<void> RunDbView(const DbViewOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbViewCmd(RunFn<DbViewOptions> run = RunDbView);

struct DbCreateOptions {
  std::string parent;
  std::string title;
  std::string props;
};
Result<void> RunDbCreate(const DbCreateOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbCreateCmd(RunFn<DbCreateOptions> run = RunDbCreate);

struct DbUpdateOptions {
  std::string database;
  std::string source;  // --source: one data source of several (2026-03-11)
  std::string title;
  std::string add_prop;
};
Result<void> RunDbUpdate(const DbUpdateOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbUpdateCmd(RunFn<DbUpdateOptions> run = RunDbUpdate);

struct DbAddOptions {
  std::string database;
  std::string source;  // --source: one data source of several (2026-03-11)
  std::vector<std::string> assignments;
};
Result<void> RunDbAdd(const DbAddOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbAddCmd(RunFn<DbAddOptions> run = RunDbAdd);

struct DbAddBulkOptions {
  std::string database;
  std::string source;  // --source: one data source of several (2026-03-11)
  std::string file;
};
Result<void> RunDbAddBulk(const DbAddBulkOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbAddBulkCmd(RunFn<DbAddBulkOptions> run = RunDbAddBulk);

struct DbQueryOptions {
  std::string database;
  std::string source;  // --source: one data source of several (2026-03-11)
  std::vector<std::string> filter;
  std::string filter_json;
  std::vector<std::string> sort;
  std::int64_t limit = 0;
  std::string cursor;
  bool all = false;
  std::string columns;  // --columns: the table's columns, in order
};
Result<void> RunDbQuery(const DbQueryOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbQueryCmd(RunFn<DbQueryOptions> run = RunDbQuery);

struct DbOpenOptions {
  std::string database;
  std::string source;  // --source: one data source of several (2026-03-11)
  bool print = false;
};
Result<void> RunDbOpen(const DbOpenOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbOpenCmd(RunFn<DbOpenOptions> run = RunDbOpen);

struct DbExportOptions {
  std::string database;
  std::string source;  // --source: one data source of several (2026-03-11)
  std::string format;
  std::string output;
  bool safe_csv = false;
  bool force = false;
};
Result<void> RunDbExport(const DbExportOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewDbExportCmd(RunFn<DbExportOptions> run = RunDbExport);

}  // namespace quillet::commands
