#pragma once
// The early return every run function begins with, written once: evaluate a Result, hand
// its error up unchanged, else bind its value.
//
//   QUILLET_TRY(client::Client* client, s.Client());
//   QUILLET_TRY(const std::string page_id, util::ResolveIDArg(opts.page));
//
// The enclosing function returns a Result of any type; the error converts.
#include <expected>
#include <utility>

#define QUILLET_TRY_CAT2(a, b) a##b
#define QUILLET_TRY_CAT(a, b) QUILLET_TRY_CAT2(a, b)
#define QUILLET_TRY_TMP QUILLET_TRY_CAT(quillet_try_, __LINE__)

#define QUILLET_TRY(decl, expr)                                                     \
  auto QUILLET_TRY_TMP = (expr);                                                    \
  if (!QUILLET_TRY_TMP) return std::unexpected(std::move(QUILLET_TRY_TMP).error()); \
  decl = std::move(*QUILLET_TRY_TMP)

// QUILLET_TRY for a Result holding a pointer, bound as a reference to what it points to.
#define QUILLET_TRY_DEREF(decl, expr)                                               \
  auto QUILLET_TRY_TMP = (expr);                                                    \
  if (!QUILLET_TRY_TMP) return std::unexpected(std::move(QUILLET_TRY_TMP).error()); \
  decl = **QUILLET_TRY_TMP
