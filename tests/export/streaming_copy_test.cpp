#include "export/streaming_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::exporting {
namespace {

// Every size around the streaming threshold and the 64-byte steps, at every alignment of the
// destination: the same bytes as an ordinary append.
TEST(AppendStreaming, SameBytesAsAppend) {
  std::string source(300000, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 131 + i / 7);
  for (std::size_t size : {0, 1, 63, 4095, 4096, 4097, 4096 + 63, 4096 + 64, 65537, 300000}) {
    for (std::size_t offset = 0; offset < 17; ++offset) {
      std::string want(offset, 'x');
      std::string got = want;
      got.reserve(offset + size + 64);
      want.append(source, 1, size > 0 ? size - 1 : 0);
      AppendStreaming(got, std::string_view(source).substr(1, size > 0 ? size - 1 : 0));
      ASSERT_EQ(got, want) << size << " at " << offset;
    }
  }
}

}  // namespace
}  // namespace quillet::exporting
