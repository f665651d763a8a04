#include "commands/source_arg.h"

namespace quillet::commands {

Result<client::DatabaseTarget> ResolveDbArg(client::Client& c, const std::string& database_id,
                                            const std::string& source, std::string_view what) {
  auto target = client::ResolveDatabase(c, database_id, source);
  if (!target) {
    // The choice among sources is the user's to make: said as it is, without a prefix.
    if (target.error().kind() == ErrorKind::kUsage) return std::unexpected(target.error());
    return Wrap(what, target.error());
  }
  return target;
}

}  // namespace quillet::commands
