#include "cli/help_topics.h"

#include <algorithm>

namespace quillet::cli {

void AddHelpTopic(Command& root, HelpTopic topic) { root.help_topics.push_back(std::move(topic)); }

const HelpTopic* FindHelpTopic(const Command& root, std::string_view name) {
  // Names must match exactly, and the first of two equal names wins. The result points into the
  // root's own list, not to a copy.
  for (const auto& t : root.help_topics)
    if (t.name == name) return &t;
  return nullptr;
}

bool IsTopicCommand(const Command& cmd) {
  return !cmd.run && cmd.children().empty() && !cmd.hidden;
}

std::string HelpTopicsSection(const Command& cmd) {
  if (cmd.parent() != nullptr) return {};
  std::vector<HelpTopic> topic_commands;
  for (const auto& c : cmd.children())
    if (IsTopicCommand(*c)) topic_commands.push_back({c->Name(), c->short_help, ""});
  std::vector<const HelpTopic*> listed;
  for (const auto& t : cmd.help_topics) listed.push_back(&t);
  for (const auto& t : topic_commands) listed.push_back(&t);
  if (listed.empty()) return {};
  std::sort(listed.begin(), listed.end(),
            [](const HelpTopic* a, const HelpTopic* b) { return a->name < b->name; });
  // Aligned like the command list above it.
  std::size_t pad = 11;
  for (const HelpTopic* t : listed) pad = std::max(pad, t->name.size());
  std::string out = "Help Topics:";
  for (const HelpTopic* t : listed) {
    out += "\n  " + t->name;
    out.append(pad - t->name.size(), ' ');
    out += " " + t->short_help;
  }
  return out;
}

}  // namespace quillet::cli
