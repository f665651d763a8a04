#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewFileCmd();

std::unique_ptr<cli::Command> NewFileListCmd();
std::unique_ptr<cli::Command> NewFileUploadCmd();

}  // namespace quillet::commands
