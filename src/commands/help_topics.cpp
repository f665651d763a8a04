/*
 * Registers the program's help topics on the root command. The environment and exit-code texts are
 * constants here, while the Markdown and values topics come from functions of their own. The
 * constants are plain prose that no code reads back, so a change in behaviour has to be carried
 * into them by hand.
 */
#include "commands/help_topics.h"

#include "cli/help_topics.h"
#include "commands/markdown_topic.h"
#include "commands/values_topic.h"

namespace quillet::commands {
namespace {

// Adjacent literals join into one string, so every line needs its own \n. Descriptions start after
// 20 characters; a longer name, such as QUILLET_NOTION_VERSION, pushes its first line to the right
// or leaves it to the next one. The order given for the Notion version (flag, variable, profile,
// default) is the one ResolveNotionVersion follows.
constexpr char kEnvironment[] =
    "Environment variables that change what quillet does:\n"
    "\n"
    "  NOTION_TOKEN      The integration token. When set, it wins over the saved profiles.\n"
    "  XDG_CONFIG_HOME   Directory of the profile file: $XDG_CONFIG_HOME/quillet/config.json\n"
    "                    (when unset: ~/.config/quillet/config.json).\n"
    "  VISUAL, EDITOR    The editor `page edit` opens, VISUAL first (default: vi); --editor wins.\n"
    "  QUILLET_NOTION_VERSION  The Notion API version to speak: 2022-06-28 (the default) or\n"
    "                    2026-03-11. --notion-version wins over it; it wins over the version\n"
    "                    saved with a profile ('quillet auth login --notion-version').\n"
    "  QUILLET_PAGER     The pager for output longer than the screen, a command run by\n"
    "                    /bin/sh (quotes work: less \"-R\"). Set it empty to turn paging off\n"
    "                    (as --no-pager does).\n"
    "  PAGER             The pager when QUILLET_PAGER is not set (default: less, with LESS=FRX\n"
    "                    when LESS is not set).\n"
    "  NO_COLOR          When not empty: no colour.\n"
    "  CLICOLOR_FORCE    When set and not 0: colour even when the output is not a terminal.\n"
    "                    --color always|never wins over both.\n"
    "  TERM              \"dumb\": no colour.\n"
    "  COLUMNS, LINES    The terminal's size, when set; otherwise the terminal is asked.\n"
    "  HTTPS_PROXY, ALL_PROXY, NO_PROXY\n"
    "                    Proxy settings, read by libcurl (lower-case names too).\n"
    "  PATH              Where `page open` and `db open` find xdg-open, and `page edit` the\n"
    "                    editor.\n"
    "  TMPDIR            Where `page edit` writes the file it opens (default: /tmp).\n";

// This text has to agree with ReportError, KindCode and ErrorFormFor. For example, a kUsage error
// without service facts gives code usage_error, null for status and request_id, and exit status 1,
// while a kHalted error returns the status it carries. A new ErrorKind with its own code needs its
// name in the list below.
constexpr char kExitCodes[] =
    "quillet exits with one of two statuses (a --jq program's halt_error aside, see below):\n"
    "\n"
    "  0  The command did what was asked, or printed help or the version.\n"
    "  1  Something failed: a mistake on the command line, no token, an error from the\n"
    "     service or the network, a file that could not be read or written. One line on\n"
    "     standard error, starting with \"Error: \", says what.\n"
    "\n"
    "With --format json (or ndjson, jsonl, or --jq) that line is one JSON object instead,\n"
    "{\"error\": {…}}, whose members are code, hint, message, request_id and status.\n"
    "code, status and request_id are the service's when it answered (code service_error\n"
    "when it named none); otherwise code is one of usage_error, network_error, rate_limited,\n"
    "output_error, local_file_error, cancelled, error, and status and request_id are null.\n"
    "hint is null when there is none.\n"
    "\n"
    "Commands that work on several items (block delete, db add-bulk) report every item and\n"
    "then exit 1 when any of them failed.\n"
    "\n"
    "A --jq program that calls halt_error ends the run as jq does: its message on standard\n"
    "error as it is (not an Error: line), and the status it names (5 by default); halt\n"
    "ends it with 0.\n";

}  // namespace

// Each inline topic gives its name, a one-line summary and its text. The two texts have static
// storage, so they stay valid for the whole run.
void AddHelpTopics(cli::Command& root) {
  cli::AddHelpTopic(
      root, {"environment", "Environment variables that change quillet's behaviour", kEnvironment});
  cli::AddHelpTopic(root, {"exit-codes", "Exit statuses and what they mean", kExitCodes});
  cli::AddHelpTopic(root, MarkdownTopic());
  cli::AddHelpTopic(root, ValuesTopic());
}

}  // namespace quillet::commands
