/*
 * Turns a date typed by the user into ISO text, or into nothing. DateValue tries ISO text first
 * and returns it trimmed but otherwise as typed; only then does it lower-case the word and try the
 * relative forms, which LocalDay resolves in the local time zone. The ISO checks work at fixed
 * offsets: Digits proves that a range exists and holds digits, and Number then reads it unchecked,
 * so a Number call must come after a Digits call over the same range.
 */
#include "properties/date_value.h"

#include <cstdio>
#include <ctime>

#include "util/text.h"

namespace quillet::properties {
namespace {

bool Digits(std::string_view s, std::size_t at, std::size_t n) {
  // A range past the end is a plain "no", so callers may probe without testing the length first.
  if (at + n > s.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int Number(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

bool ValidDay(int year, int month, int day) {
  using namespace std::chrono;
  // ok() knows month lengths and leap years: 2024-02-29 passes, 2026-02-29 does not.
  return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

// hh:mm with optional :ss and .fraction, then optional Z or ±hh:mm, from `at` to the end.
bool ValidTime(std::string_view s, std::size_t at) {
  if (!Digits(s, at, 2) || at + 2 >= s.size() || s[at + 2] != ':' || !Digits(s, at + 3, 2))
    return false;
  if (Number(s, at, 2) > 23 || Number(s, at + 3, 2) > 59) return false;
  std::size_t i = at + 5;
  if (i < s.size() && s[i] == ':') {
    if (!Digits(s, i + 1, 2) || Number(s, i + 1, 2) > 59) return false;
    i += 3;
    if (i < s.size() && s[i] == '.') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      // A point needs at least one digit after it, so "14:00:05." fails.
      if (j == i + 1) return false;
      i = j;
    }
  }
  if (i == s.size()) return true;
  if (s[i] == 'Z') return i + 1 == s.size();
  if (s[i] != '+' && s[i] != '-') return false;
  // An offset must fill the rest exactly, six characters as in "+05:30"; the length test also
  // keeps s[i + 3] in range.
  return i + 6 == s.size() && Digits(s, i + 1, 2) && s[i + 3] == ':' && Digits(s, i + 4, 2) &&
         Number(s, i + 1, 2) <= 23 && Number(s, i + 4, 2) <= 59;
}

bool IsIsoDateOrTime(std::string_view s) {
  // The length test stands before s[4] and s[7] are read, as Digits has only vouched for the first
  // four characters.
  if (!Digits(s, 0, 4) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2) || s[7] != '-' ||
      !Digits(s, 8, 2))
    return false;
  if (!ValidDay(Number(s, 0, 4), Number(s, 5, 2), Number(s, 8, 2))) return false;
  if (s.size() == 10) return true;
  return s[10] == 'T' && ValidTime(s, 11);
}

// The local date `days` after the day of `now`.
std::string LocalDay(std::chrono::system_clock::time_point now, long days) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  using namespace std::chrono;
  // Counting in sys_days carries over month and year ends: 2026-01-31 plus 1 is 2026-02-01. Whole
  // calendar days are added, so a clock change in between cannot shift the result.
  const sys_days day =
      sys_days{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
               std::chrono::day{static_cast<unsigned>(local.tm_mday)}} +
      std::chrono::days{days};
  const year_month_day ymd{day};
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return out;
}

}  // namespace

std::optional<std::string> DateValue(std::string_view text,
                                     std::chrono::system_clock::time_point now) {
  const std::string_view s = util::TrimSpace(text);
  if (IsIsoDateOrTime(s)) return std::string(s);
  const std::string word = util::ToLower(s);
  if (word == "today") return LocalDay(now, 0);
  if (word == "tomorrow") return LocalDay(now, 1);
  if (word == "yesterday") return LocalDay(now, -1);
  // ±Nd: a sign, at most five digits (a few centuries), and "d".
  if (word.size() >= 3 && word.size() <= 7 && (word[0] == '+' || word[0] == '-') &&
      word.back() == 'd' && Digits(word, 1, word.size() - 2)) {
    const long n = Number(word, 1, word.size() - 2);
    return LocalDay(now, word[0] == '-' ? -n : n);
  }
  return std::nullopt;
}

}  // namespace quillet::properties
