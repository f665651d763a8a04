#pragma once
// Dates typed by the user, one rule for filters and property values.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::properties {

// An ISO date ("2026-03-05") or date-time ("2026-03-05T14:00", seconds, a fraction and "Z"
// or an offset optional) as typed, or a day counted from `now` in the local time zone:
// "today", "tomorrow", "yesterday", "+3d", "-2d" (as "YYYY-MM-DD"). Nothing for other text.
std::optional<std::string> DateValue(std::string_view text,
                                     std::chrono::system_clock::time_point now);

// What DateValue takes, for messages.
inline constexpr std::string_view kDateForms =
    "an ISO date or date-time (2026-03-05, 2026-03-05T14:30), today, tomorrow, yesterday or "
    "±Nd";

}  // namespace quillet::properties
