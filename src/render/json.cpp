/*
 * Builds the whole text, final newline included, before touching the output, so a value that can't
 * be rendered returns its error and leaves no partial JSON behind.
 */
#include "render/json.h"

#include <ostream>

namespace quillet::render {

Result<void> JSON(const Context& ctx, const boost::json::value& value) {
  return JSONFromSource(ctx, value, {});
}

Result<void> JSONFromSource(const Context& ctx, const boost::json::value& value,
                            std::string_view source) {
  auto text = util::IndentedFromSource(value, source);
  if (!text) return std::unexpected(text.error());
  text->push_back('\n');
  ctx.Out().write(text->data(), static_cast<std::streamsize>(text->size()));
  ctx.Out().flush();
  return {};
}

}  // namespace quillet::render
