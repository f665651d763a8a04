#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbCmd();

std::unique_ptr<cli::Command> NewDbListCmd();
std::unique_ptr<cli::Command> NewDbViewCmd();
std::unique_ptr<cli::Command> NewDbCreateCmd();
std::unique_ptr<cli::Command> NewDbUpdateCmd();
std::unique_ptr<cli::Command> NewDbAddCmd();
std::unique_ptr<cli::Command> NewDbAddBulkCmd();
std::unique_ptr<cli::Command> NewDbQueryCmd();
std::unique_ptr<cli::Command> NewDbOpenCmd();
std::unique_ptr<cli::Command> NewDbExportCmd();

}  // namespace quillet::commands
