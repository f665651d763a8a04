#pragma once
// `quillet help values`: what each kind of property takes, in filters and in writes.
#include "cli/command.h"

namespace quillet::commands {

cli::HelpTopic ValuesTopic();

}  // namespace quillet::commands
