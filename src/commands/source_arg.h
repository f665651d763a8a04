#pragma once
// The database argument of every db command (and page create --db): a database ID, a data
// source ID or a link, and --source for one source of a database with several.
#include <string>
#include <string_view>

#include "cli/command.h"
#include "client/data_sources.h"

namespace quillet::commands {

inline constexpr const char* kSourceFlagHelp =
    "Data source of a database with several: its name or ID";

template <class Opts>
void AddSourceFlag(cli::Command& cmd, std::string Opts::*member) {
  cmd.flags.String("source", 0, "", kSourceFlagHelp, member);
}

// The database (and its source) of a checked argument, with its schema; errors wrapped with
// `what` ("get database schema").
Result<client::DatabaseTarget> ResolveDbArg(client::Client& c, const std::string& database_id,
                                            const std::string& source, std::string_view what);

}  // namespace quillet::commands
