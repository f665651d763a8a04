#pragma once
// Property values as typed JSON for scripts (NDJSON export): numbers stay numbers, checkboxes
// booleans, lists arrays, so a reader never parses display text such as "✓" or "1, 2".
#include <boost/json/value.hpp>
#include <string>

namespace quillet::exporting {

// Appends the compact typed JSON of one property value object of a page:
//   title, rich_text, url, email, phone_number, select, status → string (null when empty)
//   number → number; checkbox → boolean; created_time, last_edited_time → ISO string
//   multi_select, people → array of names; relation → array of page IDs; files → array of names
//   created_by, last_edited_by → the user's name (its ID when the name is not shared)
//   date → its start as a string, or {"start","end"} for a range (null when unset)
//   formula, rollup → the typed value of their result; unique_id → "PREFIX-N" or N
// Anything else (and a missing value) is null. Strings and numbers take the JSON printer's
// forms. False, with `out` as it was, for a number without a JSON form (an infinity).
bool AppendTypedValue(std::string& out, const boost::json::value& prop);

}  // namespace quillet::exporting
