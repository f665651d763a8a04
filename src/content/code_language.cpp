/*
 * Turns the free-form language of a code fence into one of the names in a fixed service table.
 * NormalizeCodeLanguage trims and lowercases the input, then tries the whole string, its first
 * word and the alias table in that order, falling back to "plain text". The two tables are
 * constant and are also handed out as spans, so callers can list what is accepted.
 */
#include "content/code_language.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quillet::content {

namespace {

// clang-format off
// The service's language names (its `LanguageRequest` type).
constexpr std::string_view kServiceNames[] = {
    "abap",        "abc",          "agda",         "arduino",       "ascii art",
    "assembly",    "bash",         "basic",        "bnf",           "c",
    "c#",          "c++",          "clojure",      "coffeescript",  "coq",
    "css",         "dart",         "dhall",        "diff",          "docker",
    "ebnf",        "elixir",       "elm",          "erlang",        "f#",
    "flow",        "fortran",      "gherkin",      "glsl",          "go",
    "graphql",     "groovy",       "haskell",      "hcl",           "html",
    "idris",       "java",         "java/c/c++/c#", "javascript",   "json",
    "julia",       "kotlin",       "latex",        "less",          "lisp",
    "livescript",  "llvm ir",      "lua",          "makefile",      "markdown",
    "markup",      "mathematica",  "matlab",       "mermaid",       "nix",
    "notion formula", "objective-c", "ocaml",      "pascal",        "perl",
    "php",         "plain text",   "powershell",   "prolog",        "protobuf",
    "purescript",  "python",       "r",            "racket",        "reason",
    "ruby",        "rust",         "sass",         "scala",         "scheme",
    "scss",        "shell",        "smalltalk",    "solidity",      "sql",
    "swift",       "toml",         "typescript",   "vb.net",        "verilog",
    "vhdl",        "visual basic", "webassembly",  "xml",           "yaml",
};

// What people write on fences, mapped to the service's names.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"asm", "assembly"},          {"bat", "shell"},           {"cc", "c++"},
    {"cjs", "javascript"},        {"clj", "clojure"},         {"cmd", "shell"},
    {"coffee", "coffeescript"},   {"console", "shell"},       {"cpp", "c++"},
    {"cs", "c#"},                 {"csharp", "c#"},           {"cxx", "c++"},
    {"dockerfile", "docker"},     {"elisp", "lisp"},          {"erl", "erlang"},
    {"ex", "elixir"},             {"exs", "elixir"},          {"fs", "f#"},
    {"fsharp", "f#"},             {"golang", "go"},           {"gql", "graphql"},
    {"h", "c"},                   {"hh", "c++"},              {"hpp", "c++"},
    {"hs", "haskell"},            {"htm", "html"},            {"jl", "julia"},
    {"js", "javascript"},         {"jsonc", "json"},          {"jsx", "javascript"},
    {"kt", "kotlin"},             {"kts", "kotlin"},          {"make", "makefile"},
    {"md", "markdown"},           {"mjs", "javascript"},      {"ml", "ocaml"},
    {"objc", "objective-c"},      {"pl", "perl"},             {"plaintext", "plain text"},
    {"proto", "protobuf"},        {"ps1", "powershell"},      {"py", "python"},
    {"python3", "python"},        {"rb", "ruby"},             {"rs", "rust"},
    {"sh", "shell"},              {"shell-session", "shell"}, {"tex", "latex"},
    {"text", "plain text"},       {"tf", "hcl"},              {"ts", "typescript"},
    {"tsx", "typescript"},        {"txt", "plain text"},      {"vb", "visual basic"},
    {"wasm", "webassembly"},      {"yml", "yaml"},            {"zsh", "shell"},
    {"svg", "xml"},
};
// clang-format on

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Only ASCII letters change, whatever the locale; other bytes, such as the signs in "C++" and
    // "C#", pass through.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's characters, and is empty when the input is all white
// space.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const std::string_view> ServiceCodeLanguages() { return kServiceNames; }

std::span<const std::pair<std::string_view, std::string_view>> CodeLanguageAliases() {
  return kAliases;
}

// The comparison is exact: "python" is found, "Python" is not, so input must be trimmed and
// lowercased first.
bool IsServiceCodeLanguage(std::string_view language) {
  return std::find(std::begin(kServiceNames), std::end(kServiceNames), language) !=
         std::end(kServiceNames);
}

std::string NormalizeCodeLanguage(std::string_view language) {
  const std::string whole = Lower(Trim(language));
  // The whole string goes first because some names contain spaces: "Visual Basic" matches here,
  // while its first word "visual" is in neither table.
  if (IsServiceCodeLanguage(whole)) return whole;
  // A fence's info string may go on after the language: "js title=app.js", "python {.x}".
  std::string_view word = whole;
  // With "JS title=app.js" the cut leaves "js", which the aliases turn into "javascript". With
  // "{.python}" the cut falls at position 0, the word is empty and the result is "plain text".
  const std::size_t end = word.find_first_of(" \t{,");
  if (end != std::string_view::npos) word = word.substr(0, end);
  if (IsServiceCodeLanguage(word)) return std::string(word);
  // An alias must be lowercase and free of spaces, tabs, braces and commas, or the cut word can
  // never equal it. Its target is returned unchecked, so it must be spelled exactly as in
  // kServiceNames.
  for (const auto& [alias, name] : CodeLanguageAliases()) {
    if (alias == word) return std::string(name);
  }
  // Empty and unknown languages end here, so the result is never empty.
  return "plain text";
}

}  // namespace quillet::content
