#pragma once
// The JSON encoder that requests, files and output share: sorted keys, two-space indent or
// compact, "<>&" escaped, ECMAScript number forms. Printing it for people is render/json.h.
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::util {

// ECMAScript Number::toString: integral values without fraction, shortest round-trip
// digits, exponent form below 1e-6 and from 1e21 in magnitude ("1e+21", "1e-7").
std::string FormatNumber(double value);
// FormatNumber appended to `out` (no temporary string: the printer's hot path).
void AppendNumber(std::string& out, double value);

// Appends `s` as a JSON string literal (quotes included). "<", ">", "&" become \u003c,
// \u003e, \u0026; DEL, C1 controls, U+2028/U+2029 and the bidirectional controls are
// escaped; invalid UTF-8 becomes U+FFFD.
void AppendQuoted(std::string& out, std::string_view s);

// Two-space indented text, keys in ascending byte order, no trailing newline.
// Fails for values without a JSON form (NaN, infinities).
Result<std::string> Indented(const boost::json::value& value);

// Indented for a value parsed from `source`: a number too large for a double (read as an
// infinity) is written with the digits of the source instead of failing.
Result<std::string> IndentedFromSource(const boost::json::value& value, std::string_view source);

// Compact text (no spaces or newlines), keys in ascending byte order: request bodies.
Result<std::string> Compact(const boost::json::value& value);

// Compact(value) appended to `out` (no temporary string); nothing appended on error.
Result<void> AppendCompact(std::string& out, const boost::json::value& value);

}  // namespace quillet::util
