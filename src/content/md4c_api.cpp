#include "content/md4c_api.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace quillet::content {

namespace {

// The soname the program was built against (libmd4c0's).
constexpr const char* kMd4cLibrary = "libmd4c.so.0";

}  // namespace

MdParseFn LoadMdParse() {
  static std::once_flag once;
  static MdParseFn parse = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    // Kept loaded for the rest of the process.
    void* handle = dlopen(kMd4cLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      failure = why != nullptr ? why : kMd4cLibrary;
      return;
    }
    parse = reinterpret_cast<MdParseFn>(dlsym(handle, "md_parse"));
    if (parse == nullptr) failure = std::string(kMd4cLibrary) + " has no md_parse";
  });
  if (parse == nullptr) throw std::runtime_error("Markdown is not available: " + failure);
  return parse;
}

}  // namespace quillet::content
