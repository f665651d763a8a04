#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockCmd();

std::unique_ptr<cli::Command> NewBlockListCmd();
std::unique_ptr<cli::Command> NewBlockGetCmd();
std::unique_ptr<cli::Command> NewBlockAppendCmd();
std::unique_ptr<cli::Command> NewBlockInsertCmd();
std::unique_ptr<cli::Command> NewBlockUpdateCmd();
std::unique_ptr<cli::Command> NewBlockDeleteCmd();
std::unique_ptr<cli::Command> NewBlockMoveCmd();

}  // namespace quillet::commands
