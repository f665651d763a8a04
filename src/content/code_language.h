#pragma once
// Code-block languages. The service accepts only its own list of language names and refuses
// a block whose language is anything else, so every language we write goes through here.
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quillet::content {

// The service's name for a language as people type it on a fence or in --lang: lower-cased,
// the first word only (a fence may carry attributes after it), common aliases mapped
// ("sh" → "shell", "js" → "javascript", "cpp" → "c++" …). An accepted multi-word name
// ("plain text", "visual basic") is kept whole. Anything unknown, and empty, is "plain text".
std::string NormalizeCodeLanguage(std::string_view language);

// Whether `language` is exactly one of the service's names.
bool IsServiceCodeLanguage(std::string_view language);

// The service's language names, in its own order (what --lang completes to).
std::span<const std::string_view> ServiceCodeLanguages();

// The alias table: (what people type, the service's name).
std::span<const std::pair<std::string_view, std::string_view>> CodeLanguageAliases();

}  // namespace quillet::content
