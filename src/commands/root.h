#pragma once
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/context.h"
#include "core/error.h"

namespace quillet {

// main(): the real process context, one run, "Error: ..." on failure, exit status.
int Execute(int argc, char** argv);

// One run against a given context; prints the single "Error: %s\n" line to ctx.Err() and
// returns the exit status. Tests call this in-process.
int RunAndReport(const std::vector<std::string>& args, const Context& ctx);
// The same against a given tree. An exception that escapes a command becomes its error.
int RunAndReport(cli::Command& root, const std::vector<std::string>& args, const Context& ctx);

// The whole command tree, built before any argument is read.
std::unique_ptr<cli::Command> NewRootCmd();

// NOTION_TOKEN, else the current profile's token, else the not-authenticated error.
Result<std::string> GetToken(const Context& ctx);

// Where the run's token comes from, for the auth commands that report it.
struct TokenSource {
  std::string token;            // empty: none found
  bool from_env = false;        // NOTION_TOKEN, which wins over every profile
  std::string profile;          // the current profile's name when the token is its own
  std::size_t profiles = 0;     // how many profiles the file holds
  std::string missing_profile;  // --profile named a profile the file does not hold
  std::string notion_version;   // the Notion-Version saved with that profile, if any
};
TokenSource FindToken(const Context& ctx);

// The not-authenticated error: where a token can come from.
Error NotAuthenticated();

}  // namespace quillet
