#include "render/jq_api.h"

#include <dlfcn.h>

#include <mutex>

namespace quillet::render {

namespace {

// The soname the program was built against (libjq1's).
constexpr const char* kJqLibrary = "libjq.so.1";

Result<JqApi> Open() {
  // Kept loaded for the rest of the process: jq values may outlive any one filter.
  void* handle = dlopen(kJqLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return Fail(std::string("jq is not available: ") + (why != nullptr ? why : kJqLibrary));
  }
  JqApi api;
#define QUILLET_JQ_LOAD(name)                                            \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name)); \
  if (api.name == nullptr)                                               \
    return Fail("jq is not available: " + std::string(kJqLibrary) + " has no " #name);
  QUILLET_JQ_FUNCTIONS(QUILLET_JQ_LOAD)
  QUILLET_JQ_LOAD(jv_get_kind)
#undef QUILLET_JQ_LOAD
  return api;
}

}  // namespace

}  // namespace quillet::render

// jv.h's jv_is_valid, if a build keeps it, calls this; only loaded jq values reach it.
extern "C" jv_kind quillet_jv_get_kind(jv value) {
  auto api = quillet::render::LoadJq();
  return api ? (*api)->jv_get_kind(value) : JV_KIND_INVALID;
}

namespace quillet::render {

Result<const JqApi*> LoadJq() {
  static std::once_flag once;
  static Result<JqApi> loaded = Fail("jq is not available");
  std::call_once(once, [] { loaded = Open(); });
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

}  // namespace quillet::render
