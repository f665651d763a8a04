#pragma once
// Appending bytes that another thread will read next, past this processor's cache.
#include <string>
#include <string_view>

namespace quillet::exporting {

// Appends `bytes` to `out` as out.append(bytes) would. Large pieces are written with
// streaming stores where the processor has them: the text neither fills this processor's
// cache nor has to fetch back lines that the thread which read the buffer before still
// holds. For a buffer written here and decoded on another thread only.
void AppendStreaming(std::string& out, std::string_view bytes);

}  // namespace quillet::exporting
