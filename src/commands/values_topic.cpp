/*
 * Supplies the fixed text behind `quillet help values` and hands it out as one help topic. Nothing
 * here parses or checks a value, so the text has to be kept in step by hand with the code that
 * reads property values and filters.
 */
#include "commands/values_topic.h"

namespace quillet::commands {
namespace {

// The compiler joins these adjacent literals into one string, so a line breaks in the output just
// where a \n is written. Descriptions start after 21 characters, and continuation lines are
// indented by as many spaces; a longer label such as the url, email, phone_number one puts its
// description on the next line. An escaped quote takes two characters here but prints as one, so
// judge alignment by the printed text.
constexpr char kValues[] =
    "Property values are typed the same way wherever they are written (db add, page set,\n"
    "page create --db, db add-bulk) and filtered (db query -F NAME OP VALUE). A value the\n"
    "property cannot take fails before anything is sent, naming the property, its type and\n"
    "what it takes. In writes, an empty value (Name=) clears the property.\n"
    "\n"
    "  title, rich_text   Any text.\n"
    "  number             A decimal number: 42, -3.5, 1e3.\n"
    "  checkbox           true, yes, 1 or false, no, 0 (any letter case).\n"
    "  select, status     An option's name.\n"
    "  multi_select       Option names, comma-separated: \"Tags=Web, Copy\".\n"
    "  date               An ISO date or date-time: 2026-03-05, 2026-03-05T14:30,\n"
    "                     2026-03-05T14:30:00+01:00; or today, tomorrow, yesterday, +3d, -2d,\n"
    "                     counted in the local time zone. A range in writes: start/end\n"
    "                     (\"Due=2026-03-05/2026-03-09\").\n"
    "  people             User IDs, e-mails of workspace members, or me (the integration's\n"
    "                     own user), comma-separated; in writes a member's name as well\n"
    "                     (any letter case; a name several members share is refused).\n"
    "  relation           Page IDs or links, comma-separated.\n"
    "  url, email, phone_number\n"
    "                     The text as typed.\n"
    "  files              http(s) addresses of files, comma-separated (writes only).\n"
    "  formula, rollup, created_time, created_by, last_edited_time, last_edited_by,\n"
    "  unique_id          Computed by the service: filtered, never written.\n"
    "\n"
    "Filter operators: = and != for every type; > >= < <= for numbers and dates (> and <\n"
    "are after and before); ~= and !~= (contains, does not contain) for text, multi-select,\n"
    "people and relations. An operator a type has no meaning for is refused.\n"
    "\n"
    "Examples:\n"
    "  quillet db add DB \"Name=Write the launch post\" Due=tomorrow Owner=me Estimate=3\n"
    "  quillet page set PAGE \"Due=2026-03-05/2026-03-09\" Tags=\n"
    "  quillet db query DB -F 'Due>=today' -F 'Owner~=ada@example.com'\n";

}  // namespace

// The braces fill the topic by position: name, summary, then body. kValues has static storage, so
// the text stays valid for the whole run.
cli::HelpTopic ValuesTopic() {
  return {"values", "Property values and filter expressions, per property type", kValues};
}

}  // namespace quillet::commands
