/*
 * Fixes the API origin and the version at build time, with a default for each the build leaves
 * undefined.
 */
#include "core/constants.h"

#ifndef QUILLET_API_BASE_URL
#define QUILLET_API_BASE_URL "https://api.notion.com"
#endif
#ifndef QUILLET_VERSION
#define QUILLET_VERSION "dev"
#endif

namespace quillet {
const std::string_view kApiBaseUrl = QUILLET_API_BASE_URL;
const std::string_view kVersion = QUILLET_VERSION;
}  // namespace quillet
