// The profile file decoder: any text decodes or fails cleanly, and a decoded file written
// back reads as the same configuration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto cfg = quillet::config::Decode(text);
  if (!cfg) return 0;
  auto encoded = quillet::config::Encode(*cfg);
  auto back = quillet::config::Decode(encoded);
  if (!back) std::abort();
  if (quillet::config::Encode(*back) != encoded) std::abort();
  cfg->ListProfiles();
  cfg->GetCurrentProfile();
  cfg->MigrateToProfiles();
  return 0;
}
