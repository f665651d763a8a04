/*
 * Checks that language names typed on a code fence end up as names the service accepts. The tests
 * measure the library against one fixed list: each listed name must pass through unchanged, each
 * alias must point into the list, and sample inputs must come out as a listed name.
 * NormalizeCodeLanguage is the call they share, and the list is never modified, so the tests can
 * run in any order.
 */
#include "content/code_language.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillet::content {
namespace {

// The service's language names as the official JavaScript SDK declares them (its
// `LanguageRequest` type); any other name is refused.
const std::vector<std::string_view> kSdkLanguages = {
    "abap",         "abc",         "agda",       "arduino",      "ascii art",
    "assembly",     "bash",        "basic",      "bnf",          "c",
    "c#",           "c++",         "clojure",    "coffeescript", "coq",
    "css",          "dart",        "dhall",      "diff",         "docker",
    "ebnf",         "elixir",      "elm",        "erlang",       "f#",
    "flow",         "fortran",     "gherkin",    "glsl",         "go",
    "graphql",      "groovy",      "haskell",    "hcl",          "html",
    "idris",        "java",        "javascript", "json",         "julia",
    "kotlin",       "latex",       "less",       "lisp",         "livescript",
    "llvm ir",      "lua",         "makefile",   "markdown",     "markup",
    "matlab",       "mathematica", "mermaid",    "nix",          "notion formula",
    "objective-c",  "ocaml",       "pascal",     "perl",         "php",
    "plain text",   "powershell",  "prolog",     "protobuf",     "purescript",
    "python",       "r",           "racket",     "reason",       "ruby",
    "rust",         "sass",        "scala",      "scheme",       "scss",
    "shell",        "smalltalk",   "solidity",   "sql",          "swift",
    "toml",         "typescript",  "vb.net",     "verilog",      "vhdl",
    "visual basic", "webassembly", "xml",        "yaml",         "java/c/c++/c#"};

TEST(CodeLanguage, EveryServiceNameIsKept) {
  for (std::string_view name : kSdkLanguages) {
    EXPECT_TRUE(IsServiceCodeLanguage(name)) << name;
    // Names with spaces must survive whole here, while the cases further down cut "js
    // title=app.js" to its first word. So the full text has to be tried as a name before anything
    // after the first word is dropped.
    EXPECT_EQ(NormalizeCodeLanguage(name), name);
  }
}

TEST(CodeLanguage, EveryAliasNamesAServiceLanguage) {
  for (const auto& [alias, name] : CodeLanguageAliases()) {
    bool accepted = false;
    // Searching this list, not asking IsServiceCodeLanguage, keeps a wrong entry in the library's
    // own table from vouching for itself.
    for (std::string_view sdk : kSdkLanguages) accepted = accepted || sdk == name;
    EXPECT_TRUE(accepted) << alias << " -> " << name;
    EXPECT_EQ(NormalizeCodeLanguage(alias), name);
  }
}

TEST(CodeLanguage, WhatPeopleTypeBecomesAServiceName) {
  // Case and surrounding spaces are ignored, and an unknown word becomes "plain text". Names are
  // not matched by prefix: "c++17" gives "plain text", not "c++".
  const struct {
    const char* typed;
    const char* sent;
  } kCases[] = {
      // clang-format off
      {"sh", "shell"},           {"zsh", "shell"},          {"console", "shell"},
      {"js", "javascript"},      {"ts", "typescript"},      {"py", "python"},
      {"yml", "yaml"},           {"rb", "ruby"},            {"rs", "rust"},
      {"kt", "kotlin"},          {"cs", "c#"},              {"cpp", "c++"},
      {"cc", "c++"},             {"hpp", "c++"},            {"md", "markdown"},
      {"dockerfile", "docker"},  {"tf", "hcl"},             {"golang", "go"},
      {"Python", "python"},      {"JSON", "json"},          {" bash ", "bash"},
      {"js title=app.js", "javascript"},                    {"python {.numberLines}", "python"},
      {"Plain Text", "plain text"},                         {"visual basic", "visual basic"},
      {"", "plain text"},        {"brainfuck", "plain text"}, {"c++17", "plain text"},
  };  // clang-format on
  for (const auto& c : kCases) {
    const std::string sent = NormalizeCodeLanguage(c.typed);
    EXPECT_EQ(sent, c.sent) << c.typed;
    bool accepted = false;
    // Guards the table itself: an expected value that the service would refuse fails here even
    // when the normaliser returns exactly that value.
    for (std::string_view name : kSdkLanguages) accepted = accepted || name == sent;
    EXPECT_TRUE(accepted) << c.typed << " -> " << sent;
  }
}

}  // namespace
}  // namespace quillet::content
