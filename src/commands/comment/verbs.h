#pragma once
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewCommentCmd();

std::unique_ptr<cli::Command> NewCommentListCmd();
std::unique_ptr<cli::Command> NewCommentAddCmd();
std::unique_ptr<cli::Command> NewCommentGetCmd();
std::unique_ptr<cli::Command> NewCommentReplyCmd();

}  // namespace quillet::commands
