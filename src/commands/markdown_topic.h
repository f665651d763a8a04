#pragma once
// `quillet help markdown`: the Markdown dialect of page content, as a help topic.
#include "cli/command.h"

namespace quillet::commands {

cli::HelpTopic MarkdownTopic();

}  // namespace quillet::commands
