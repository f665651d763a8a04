#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewUserCmd();

std::unique_ptr<cli::Command> NewUserMeCmd();
std::unique_ptr<cli::Command> NewUserListCmd();
std::unique_ptr<cli::Command> NewUserGetCmd();

}  // namespace quillet::commands
