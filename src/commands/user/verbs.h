#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

std::unique_ptr<cli::Command> NewUserCmd();

struct UserMeOptions {};
Result<void> RunUserMe(const UserMeOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewUserMeCmd(RunFn<UserMeOptions> run = RunUserMe);

struct UserListOptions {
  std::string cursor;
  bool all = false;
};
Result<void> RunUserList(const UserListOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewUserListCmd(RunFn<UserListOptions> run = RunUserList);

struct UserGetOptions {
  std::string user;
};
Result<void> RunUserGet(const UserGetOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewUserGetCmd(RunFn<UserGetOptions> run = RunUserGet);

}  // namespace quillet::commands
