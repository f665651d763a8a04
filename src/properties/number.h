#pragma once
// Strict parsing of decimal numbers typed by the user.
#include <optional>
#include <string_view>

namespace quillet::properties {

// The value of `text` when it is whole decimal floating-point text: optional sign, digits
// with an optional fraction, optional exponent ("42", "-3.5", ".5", "3.5e2"). Hex floats,
// digit underscores, "inf", "nan", blanks and values out of the double range give nothing,
// so no unencodable number can reach a request body.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace quillet::properties
