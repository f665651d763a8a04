#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewSearchCmd();

}  // namespace quillet::commands
