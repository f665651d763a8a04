#pragma once
// The JSON printer: the shared encoder (util/json_write.h) and its output on standard output.
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/error.h"
#include "util/json_write.h"

namespace quillet::render {

using util::AppendCompact;
using util::AppendNumber;
using util::AppendQuoted;
using util::Compact;
using util::FormatNumber;
using util::Indented;

// Prints Indented(value) and one newline to ctx.Out(); nothing on error.
Result<void> JSON(const Context& ctx, const boost::json::value& value);

// JSON for a value parsed from `source`: a number too large for a double (read as an
// infinity) is printed with the digits of the source instead of failing.
Result<void> JSONFromSource(const Context& ctx, const boost::json::value& value,
                            std::string_view source);

}  // namespace quillet::render
