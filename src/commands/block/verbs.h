#pragma once
#include <memory>
#include <optional>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

std::unique_ptr<cli::Command> NewBlockCmd();

struct BlockListOptions {
  std::string parent;
  std::string cursor;
  bool all = false;
  std::optional<std::int64_t> depth;  // empty: 1 for JSON, else the Markdown depth
  bool md = false;
};
Result<void> RunBlockList(const BlockListOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewBlockListCmd(RunFn<BlockListOptions> run = RunBlockList);

// The block is held as typed, an ID or a URL; the run function resolves it.
struct BlockGetOptions {
  std::string block;
};
Result<void> RunBlockGet(const BlockGetOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewBlockGetCmd(RunFn<BlockGetOptions> run = RunBlockGet);

struct BlockAppendOptions {
  std::string parent;
  std::string text;
  std::string type;
  std::string lang;
  std::string file;
  std::string base_url;  // what relative links in --file are resolved against
};
Result<void> RunBlockAppend(const BlockAppendOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewBlockAppendCmd(RunFn<BlockAppendOptions> run = RunBlockAppend);

struct BlockInsertOptions {
  std::string parent;
  std::string text;
  std::string after;
  std::string type;
  std::string lang;
  std::string file;
  std::string base_url;  // what relative links in --file are resolved against
};
Result<void> RunBlockInsert(const BlockInsertOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewBlockInsertCmd(RunFn<BlockInsertOptions> run = RunBlockInsert);

// An empty `type` means that the block is read to find its type. At least one of `text` and `lang`
// must be set, and `lang` goes with code blocks only.
struct BlockUpdateOptions {
  std::string block;
  std::string text;
  std::string type;
  std::string lang;
};
Result<void> RunBlockUpdate(const BlockUpdateOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewBlockUpdateCmd(RunFn<BlockUpdateOptions> run = RunBlockUpdate);

// One entry per argument, in the order given; the command line demands at least one.
struct BlockDeleteOptions {
  std::vector<std::string> blocks;
};
Result<void> RunBlockDelete(const BlockDeleteOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewBlockDeleteCmd(RunFn<BlockDeleteOptions> run = RunBlockDelete);

// At least one of `after`, `before` and `parent` must be set, and `after` and `before` exclude
// each other. An empty `parent` stands for the block's present parent.
struct BlockMoveOptions {
  std::string block;
  std::string after;
  std::string before;
  std::string parent;
};
Result<void> RunBlockMove(const BlockMoveOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewBlockMoveCmd(RunFn<BlockMoveOptions> run = RunBlockMove);

}  // namespace quillet::commands
