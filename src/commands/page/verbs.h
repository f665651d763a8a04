#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageCmd();

std::unique_ptr<cli::Command> NewPageViewCmd();
std::unique_ptr<cli::Command> NewPageListCmd();
std::unique_ptr<cli::Command> NewPageCreateCmd();
std::unique_ptr<cli::Command> NewPageDeleteCmd();
std::unique_ptr<cli::Command> NewPageRestoreCmd();
std::unique_ptr<cli::Command> NewPageMoveCmd();
std::unique_ptr<cli::Command> NewPageOpenCmd();
std::unique_ptr<cli::Command> NewPageSetCmd();
std::unique_ptr<cli::Command> NewPagePropsCmd();
std::unique_ptr<cli::Command> NewPageLinkCmd();
std::unique_ptr<cli::Command> NewPageUnlinkCmd();
std::unique_ptr<cli::Command> NewPageEditCmd();

}  // namespace quillet::commands
