/*
 * Tells a missing page from a database ID used in a page's place. The error is classified first,
 * and only a match costs a database request, whose success decides which message the user gets.
 */
#include "commands/shared/page_or_database.h"

#include <string>

namespace quillet::commands {

bool PageNotFound(const Error& error) {
  return error.kind() == ErrorKind::kService && error.service().status == 404 &&
         error.service().code == "object_not_found";
}

std::optional<boost::json::object> DatabaseInstead(client::Client& c, std::string_view id,
                                                   const Error& error) {
  if (!PageNotFound(error)) return std::nullopt;
  auto database = c.GetDatabase(id);
  if (!database) return std::nullopt;
  return std::move(*database);
}

std::unexpected<Error> PageFailure(client::Client& c, std::string_view id, std::string_view context,
                                   const Error& error) {
  if (!DatabaseInstead(c, id, error)) return Wrap(context, error);
  const std::string shown(id);
  // A database was found only because PageNotFound held, so error.service() holds the 404's
  // details; they are kept while the kind becomes kUsage.
  return std::unexpected(Error(shown + " is a database, not a page: use 'quillet db view " + shown +
                                   "' or 'quillet db query " + shown + "'",
                               ErrorKind::kUsage, error.service()));
}

}  // namespace quillet::commands
