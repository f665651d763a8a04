#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthCmd();

std::unique_ptr<cli::Command> NewAuthLoginCmd();
std::unique_ptr<cli::Command> NewAuthStatusCmd();
std::unique_ptr<cli::Command> NewAuthLogoutCmd();
std::unique_ptr<cli::Command> NewAuthDoctorCmd();
std::unique_ptr<cli::Command> NewAuthSwitchCmd();

}  // namespace quillet::commands
