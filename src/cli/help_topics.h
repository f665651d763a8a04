#pragma once
// Help topics: texts about the program as a whole (its environment, its exit statuses …) that
// belong to no single command. `help <topic>` prints one, the root's help lists them, and the
// man page generator writes a page for each.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace quillet::cli {

// Topics are kept by the root, in the order they were added.
void AddHelpTopic(Command& root, HelpTopic topic);
const HelpTopic* FindHelpTopic(const Command& root, std::string_view name);

// A command with nothing to run and no children: a topic kept as a command (`help <name>`
// finds it through the tree).
bool IsTopicCommand(const Command& cmd);

// The "Help Topics:" block of the root's help: the registered topics and the root's children
// that have nothing to run and no children of their own; empty below the root or without any.
std::string HelpTopicsSection(const Command& cmd);

}  // namespace quillet::cli
