#pragma once
#include <string>
#include <vector>

#include "cli/command.h"

namespace quillet::commands {

// Registers what shell completion offers for the values of the program's flags and for its
// arguments: fixed sets (formats, types, sort directions …), profile names from the profile
// file, and, when a token is available, property names from a database's schema and pages
// and databases found by their title. A request made for completion has a short time-out,
// and any failure simply offers nothing.
// The root's own flags; each command sets its completers where it declares its flags, from
// the completers below.
void AddCompletions(cli::Command& root);

// Saved profile names; as the only argument.
cli::Completer ProfileNames();
cli::Completer FirstArgumentProfile();
// The first argument: pages ("page"), databases ("database") or both ("") found by title;
// later arguments by `rest`.
cli::Completer FirstArgumentByTitle(std::string type, cli::Completer rest = nullptr);
// A flag's value: pages or databases found by title.
cli::Completer ByTitle(std::string type);
// db query's -F, -s and --columns: the database's property names (and the sort directions).
cli::Completer FilterProperty();
cli::Completer SortExpression();
cli::Completer ColumnList();
// key=value arguments after the first: the property names of the page or database.
cli::Completer PropertyAssignments(bool of_page);
// A fixed set of values; the service's code languages.
cli::Completer Values(const std::vector<std::string>& values);
cli::Completer CodeLanguages();
// Sets a flag's completer; the flag must be one the command declares.
void OnFlag(cli::Command& cmd, const char* flag, cli::Completer complete);

}  // namespace quillet::commands
