#pragma once
// Adding to an error's message while its hint ("\n  → …", see the client's error decoding)
// stays the last line, where the error report looks for it.
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet {

inline constexpr std::string_view kHintMark = "\n  → ";

// `note` placed after the message and before the hint; kind and facts kept.
inline Error WithNote(const Error& e, std::string_view note) {
  std::string text = e.message();
  const std::size_t at = text.find(kHintMark);
  text.insert(at == std::string::npos ? text.size() : at, note);
  return Error(std::move(text), e.kind(), e.service());
}

}  // namespace quillet
