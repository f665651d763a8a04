#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

std::unique_ptr<cli::Command> NewCommentCmd();

struct CommentListOptions {
  std::string block;
  std::string cursor;
  bool all = false;
};
Result<void> RunCommentList(const CommentListOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewCommentListCmd(RunFn<CommentListOptions> run = RunCommentList);

struct CommentAddOptions {
  std::string page;
  std::string text;
};
Result<void> RunCommentAdd(const CommentAddOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewCommentAddCmd(RunFn<CommentAddOptions> run = RunCommentAdd);

struct CommentGetOptions {
  std::string comment;
};
Result<void> RunCommentGet(const CommentGetOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewCommentGetCmd(RunFn<CommentGetOptions> run = RunCommentGet);

struct CommentReplyOptions {
  std::string comment;
  std::string text;
};
Result<void> RunCommentReply(const CommentReplyOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewCommentReplyCmd(RunFn<CommentReplyOptions> run = RunCommentReply);

}  // namespace quillet::commands
