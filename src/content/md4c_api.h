#pragma once
// md4c, loaded the first time Markdown is read into blocks: most runs read none, and need not
// pay for loading the library at start-up.
#include <md4c.h>

namespace quillet::content {

using MdParseFn = decltype(&::md_parse);

// The library's md_parse, loaded once per process. Throws std::runtime_error ("Markdown is
// not available: …") when the library or the function is missing.
MdParseFn LoadMdParse();

}  // namespace quillet::content
