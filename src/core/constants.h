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
inline constexpr std::string_view kNotionVersion = "2022-06-28";

}  // namespace quillet
