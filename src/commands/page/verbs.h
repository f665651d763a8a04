#pragma once
#include <memory>
#include <optional>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

std::unique_ptr<cli::Command> NewPageCmd();

struct PageViewOptions {
  std::string page;
};
Result<void> RunPageView(const PageViewOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageViewCmd(RunFn<PageViewOptions> run = RunPageView);

struct PageListOptions {
  std::optional<std::string> parent;  // list this page's child pages and databases
  std::int64_t limit = 0;
  std::string cursor;
  bool all = false;
};
Result<void> RunPageList(const PageListOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageListCmd(RunFn<PageListOptions> run = RunPageList);

struct PageCreateOptions {
  std::string parent;
  std::vector<std::string> assignments;
  std::string title;
  std::string body;
  std::string file;      // Markdown body; "-" reads standard input
  std::string base_url;  // what relative links in --file are resolved against
  bool db = false;
  std::string source;  // --source: with --db, one data source of several (2026-03-11)
};
Result<void> RunPageCreate(const PageCreateOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageCreateCmd(RunFn<PageCreateOptions> run = RunPageCreate);

struct PageDeleteOptions {
  std::string page;
};
Result<void> RunPageDelete(const PageDeleteOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageDeleteCmd(RunFn<PageDeleteOptions> run = RunPageDelete);

struct PageRestoreOptions {
  std::string page;
};
Result<void> RunPageRestore(const PageRestoreOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageRestoreCmd(RunFn<PageRestoreOptions> run = RunPageRestore);

struct PageMoveOptions {
  std::string page;
  std::string to;
};
Result<void> RunPageMove(const PageMoveOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageMoveCmd(RunFn<PageMoveOptions> run = RunPageMove);

struct PageOpenOptions {
  std::string page;
  bool print = false;
};
Result<void> RunPageOpen(const PageOpenOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageOpenCmd(RunFn<PageOpenOptions> run = RunPageOpen);

struct PageSetOptions {
  std::string page;
  // The words after the page, one key=value each and still unsplit; RunPageSet can type them only
  // once it has the page.
  std::vector<std::string> assignments;
};
Result<void> RunPageSet(const PageSetOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageSetCmd(RunFn<PageSetOptions> run = RunPageSet);

struct PagePropsOptions {
  std::string page;
  // Absent means all properties are listed; when present, that one property is fetched and shown
  // as JSON whatever the output mode.
  std::optional<std::string> property;
};
Result<void> RunPageProps(const PagePropsOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPagePropsCmd(RunFn<PagePropsOptions> run = RunPageProps);

struct PageLinkOptions {
  std::string page;
  std::string prop;
  std::string to;
};
Result<void> RunPageLink(const PageLinkOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageLinkCmd(RunFn<PageLinkOptions> run = RunPageLink);

// Both flags default to empty text, and editRelation turns an empty prop or from into a "required"
// error, so the parser need not enforce them.
struct PageUnlinkOptions {
  std::string page;
  std::string prop;
  std::string from;
};
Result<void> RunPageUnlink(const PageUnlinkOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageUnlinkCmd(RunFn<PageUnlinkOptions> run = RunPageUnlink);

struct PageEditOptions {
  std::string page;
  std::string editor;
  std::string file;    // an edited file to write instead of opening the editor
  bool force = false;  // write even when the page changed since the file was made
  bool yes = false;    // write a plan much larger than the edit without asking
};
Result<void> RunPageEdit(const PageEditOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewPageEditCmd(RunFn<PageEditOptions> run = RunPageEdit);

}  // namespace quillet::commands
