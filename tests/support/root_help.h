/*
 * Supplies the expected root help as a single compile-time string, so a comparison against it
 * covers the whole text and a stray space or a lost line break counts as a difference. It needs no
 * other header, and because the constant is inline, several test sources can include it and still
 * share one object.
 */
#pragma once
// The root help, byte for byte: the framework's layout test and the program's own run share it.

namespace quillet::testing {

// Adjacent literals are joined with nothing between them, so each line carries its own \n, the
// last one included. The descriptions line up by counted spaces: a command or topic name fills 12
// columns after the indent (completion is 10 letters plus 2 spaces), and a long flag with its
// value fills 19 (--profile string is 16 plus 3). The array's size also counts a closing NUL,
// which is not part of the text.
inline constexpr char kRootHelp[] =
    "Work seamlessly with Notion from the command line.\n"
    "\n"
    "Quillet lets you manage pages, databases, blocks, and more\n"
    "without leaving your terminal. Built for developers and AI agents.\n"
    "\n"
    "Usage:\n"
    "  quillet [command]\n"
    "\n"
    "Available Commands:\n"
    "  api         Make a raw API request\n"
    "  auth        Authenticate with Notion\n"
    "  block       Work with content blocks\n"
    "  comment     Work with comments\n"
    "  completion  Generate the autocompletion script for the specified shell\n"
    "  db          Work with databases\n"
    "  file        Work with file uploads\n"
    "  help        Help about any command\n"
    "  mcp         Serve Notion to AI agents (an MCP server on stdio)\n"
    "  page        Work with Notion pages\n"
    "  search      Search pages and databases\n"
    "  user        User information\n"
    "  version     Show the version, the libcurl release and the Notion API version\n"
    "\n"
    "Flags:\n"
    "      --color string     Use colour: auto, always, never (default \"auto\")\n"
    "      --debug            Show HTTP request/response details\n"
    "  -f, --format string    Output format: json, ndjson, md, table, text (default: auto)\n"
    "  -h, --help             help for quillet\n"
    "      --jq string        Filter JSON output with a jq expression (implies --format json)\n"
    "      --no-pager         Do not page long output\n"
    "      --profile string   Use this saved profile for this command only\n"
    "  -v, --version          version for quillet\n"
    "      --wide             Show table cells whole, however wide\n"
    "\n"
    "Help Topics:\n"
    "  environment Environment variables that change quillet's behaviour\n"
    "  exit-codes  Exit statuses and what they mean\n"
    "  markdown    The Markdown that page content is read and written as\n"
    "  values      Property values and filter expressions, per property type\n"
    "\n"
    "Use \"quillet [command] --help\" for more information about a command.\n";

}  // namespace quillet::testing
