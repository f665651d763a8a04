#include "util/resolve_id.h"

#include "core/constants.h"
#include "util/text.h"

namespace quillet::util {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Length of "<domain>/" when one of the link domains followed by a slash starts at `pos`.
std::size_t DomainPrefixAt(std::string_view s, std::size_t pos) {
  for (std::string_view domain : {kWebDomain, kPublicSiteDomain}) {
    if (s.substr(pos).starts_with(domain) && pos + domain.size() < s.size() &&
        s[pos + domain.size()] == '/')
      return domain.size() + 1;
  }
  return 0;
}

// The 32 hex digits that end `part`, read backwards across dashes: "Roadmap-2026-<id>",
// "Release-0-1-<id>" and a dashed UUID alike give the ID, never a digit of the title. Empty
// when `part` does not end in one.
std::string TrailingID(std::string_view part) {
  std::string digits;
  for (std::size_t i = part.size(); i > 0 && digits.size() < 32; --i) {
    const char c = part[i - 1];
    if (IsHex(c)) {
      digits.insert(digits.begin(), c);
    } else if (c != '-') {
      break;
    }
  }
  if (digits.size() != 32) return {};
  return digits;
}

// An ID standing alone in a query value or a fragment: 32 hex digits or the dashed form.
std::string WholeID(std::string_view part) {
  if (part.size() != 32 && part.size() != 36) return {};
  std::string digits = TrailingID(part);
  if (digits.empty() || !IsNotionID(part)) return {};
  return digits;
}

// The parts of a link after "<domain>/", up to the first white space.
struct LinkParts {
  std::string_view path, query, fragment;
  std::size_t length = 0;  // of the whole link after the domain's slash
};

LinkParts SplitLink(std::string_view rest) {
  LinkParts parts;
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\n' &&
         rest[end] != '\r')
    ++end;
  rest = rest.substr(0, end);
  parts.length = end;
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (std::size_t q = rest.find('?'); q != std::string_view::npos) {
    parts.query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  parts.path = rest;
  return parts;
}

// The value of `p=` in a query: the page a link opens over a database.
std::string_view QueryPage(std::string_view query) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.starts_with("p=")) return pair.substr(2);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// The ID a link names: `?p=` when it holds one, else the end of its path; with
// `block_fragment`, an ID after "#" (a link to a block) comes first. The leftmost link of
// the service's domains that names one wins.
std::string FindLinkID(std::string_view s, bool block_fragment) {
  std::size_t from = 0;
  while (from < s.size()) {
    const std::size_t p = s.find("notion.s", from);
    if (p == std::string_view::npos) return {};
    const std::size_t prefix = DomainPrefixAt(s, p);
    if (prefix == 0) {
      from = p + 1;
      continue;
    }
    const LinkParts link = SplitLink(s.substr(p + prefix));
    if (block_fragment) {
      if (std::string id = WholeID(link.fragment); !id.empty()) return id;
    }
    if (std::string id = WholeID(QueryPage(link.query)); !id.empty()) return id;
    if (std::string id = TrailingID(link.path); !id.empty()) return id;
    // A domain later in the same link is part of it: go on after the link, which keeps
    // the search linear.
    from = p + prefix + link.length;
  }
  return {};
}

std::string Resolve(std::string_view input, bool block_fragment) {
  const std::string_view trimmed = TrimSpace(input);
  if (trimmed.find(kWebDomain) == std::string_view::npos &&
      trimmed.find(kPublicSiteDomain) == std::string_view::npos)
    return std::string(trimmed);
  const std::string id = FindLinkID(trimmed, block_fragment);
  if (id.empty()) return std::string(trimmed);
  return FormatUUID(id);
}

Result<std::string> Checked(std::string_view input, bool block_fragment) {
  std::string id = Resolve(input, block_fragment);
  if (IsNotionID(id)) return id;
  return Fail(ErrorKind::kUsage, "not a Notion ID or link: " + Quote(input));
}

}  // namespace

std::string FormatUUID(std::string_view id) {
  std::string digits;
  digits.reserve(id.size());
  for (char c : id)
    if (c != '-') digits.push_back(c);
  if (digits.size() != 32) return digits;
  return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20);
}

std::string ResolveID(std::string_view input) { return Resolve(input, false); }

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
  return Fail(ErrorKind::kUsage, "not a Notion ID: " + Quote(input));
}

Result<std::string> ResolveIDArg(std::string_view input) { return Checked(input, false); }

Result<std::string> ResolveBlockIDArg(std::string_view input) { return Checked(input, true); }

}  // namespace quillet::util
