#pragma once
// `quillet help markdown`: the Markdown dialect of page content, as a help topic.
#include <memory>

#include "cli/command.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewMarkdownTopic();

}  // namespace quillet::commands
