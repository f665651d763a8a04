#include "util/resolve_id.h"

#include "core/constants.h"
#include "util/text.h"

namespace quillet::util {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsHexOrDash(char c) { return IsHex(c) || c == '-'; }

// Length of "<domain>/" when one of the link domains followed by a slash starts at `pos`.
std::size_t DomainPrefixAt(std::string_view s, std::size_t pos) {
  for (std::string_view domain : {kWebDomain, kPublicSiteDomain}) {
    if (s.substr(pos).starts_with(domain) && pos + domain.size() < s.size() &&
        s[pos + domain.size()] == '/')
      return domain.size() + 1;
  }
  return 0;
}

// Searches like the pattern  (domain)/(?:.*?)([a-f0-9]{32}|[a-f0-9-]{36})  unanchored:
// the leftmost domain start that can match wins; after it the shortest run of characters
// other than a newline, and at each position 32 hex digits are tried before 36 of hex and
// "-". Run ends are tracked as the scan moves, so the whole search is linear.
std::string_view FindLinkID(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t from = 0;
  while (from < n) {
    std::size_t p = s.find("notion.s", from);
    if (p == std::string_view::npos) return {};
    const std::size_t prefix = DomainPrefixAt(s, p);
    if (prefix == 0) {
      from = p + 1;
      continue;
    }
    std::size_t q = p + prefix;
    std::size_t hex_end = q, dash_end = q;
    for (; q < n && s[q] != '\n'; ++q) {
      if (hex_end <= q) {
        hex_end = q;
        while (hex_end < n && IsHex(s[hex_end])) ++hex_end;
      }
      if (dash_end <= q) {
        dash_end = q;
        while (dash_end < n && IsHexOrDash(s[dash_end])) ++dash_end;
      }
      if (hex_end - q >= 32) return s.substr(q, 32);
      if (dash_end - q >= 36) return s.substr(q, 36);
    }
    // Every later start before this newline sees a subset of what this one saw.
    from = q + 1;
  }
  return {};
}

}  // namespace

std::string formatUUID(std::string_view id) {
  std::string digits;
  digits.reserve(id.size());
  for (char c : id)
    if (c != '-') digits.push_back(c);
  if (digits.size() != 32) return digits;
  return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20);
}

std::string ResolveID(std::string_view input) {
  const std::string_view trimmed = TrimSpace(input);
  if (trimmed.find(kWebDomain) == std::string_view::npos &&
      trimmed.find(kPublicSiteDomain) == std::string_view::npos)
    return std::string(trimmed);
  const std::string_view id = FindLinkID(trimmed);
  if (id.empty()) return std::string(trimmed);
  return formatUUID(id);
}

bool IsNotionID(std::string_view id) {
  std::size_t digits = 0;
  std::size_t last_dash_at = std::string_view::npos;  // digit count when the last dash came
  for (char c : id) {
    if (c == '-') {
      const bool boundary = digits == 8 || digits == 12 || digits == 16 || digits == 20;
      if (!boundary || last_dash_at == digits) return false;
      last_dash_at = digits;
      continue;
    }
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
    ++digits;
  }
  return digits == 32;
}

Result<std::string> PlainIDArg(std::string_view input) {
  std::string_view id = TrimSpace(input);
  if (IsNotionID(id)) return std::string(id);
  return Fail("not a Notion ID: " + Quote(input));
}

Result<std::string> ResolveIDArg(std::string_view input) {
  std::string id = ResolveID(input);
  if (IsNotionID(id)) return id;
  return Fail("not a Notion ID or link: " + Quote(input));
}

}  // namespace quillet::util
