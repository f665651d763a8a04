#pragma once
#include <string_view>

namespace quillet {

// Compiled in by CMake (QUILLET_API_BASE_URL, QUILLET_VERSION); see constants.cpp.
extern const std::string_view kApiBaseUrl;
extern const std::string_view kVersion;

inline constexpr std::string_view kWebBaseUrl = "https://www.notion.so";
// The web application's domain and the public-site domain; links on either carry IDs.
inline constexpr std::string_view kWebDomain = "notion.so";
inline constexpr std::string_view kPublicSiteDomain = "notion.site";
// The Notion-Version sent unless one is chosen, and the newer one the program also speaks
// (databases of several data sources, in_trash, positions).
inline constexpr std::string_view kNotionVersion = "2022-06-28";
inline constexpr std::string_view kNotionVersionLatest = "2026-03-11";

}  // namespace quillet
