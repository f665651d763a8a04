#include "export/streaming_copy.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet::exporting {
namespace {

// Below this a piece is cheaper to copy the ordinary way.
constexpr std::size_t kStreamingFrom = 4096;

#if defined(__SSE2__)
void CopyStreaming(char* dst, const char* src, std::size_t n) {
  // Up to the first 16-byte boundary of the destination, then 64 bytes a step, then the rest.
  const std::size_t head = (16 - (reinterpret_cast<std::uintptr_t>(dst) & 15)) & 15;
  std::memcpy(dst, src, head);
  dst += head;
  src += head;
  n -= head;
  for (; n >= 64; n -= 64, dst += 64, src += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 48), d);
  }
  std::memcpy(dst, src, n);
  // Streaming stores are weakly ordered: they are complete before the buffer changes hands.
  _mm_sfence();
}
#endif

}  // namespace

void AppendStreaming(std::string& out, std::string_view bytes) {
#if defined(__SSE2__)
  if (bytes.size() >= kStreamingFrom) {
    const std::size_t at = out.size();
    out.resize_and_overwrite(at + bytes.size(), [&](char* p, std::size_t size) {
      CopyStreaming(p + at, bytes.data(), bytes.size());
      return size;
    });
    return;
  }
#endif
  out.append(bytes);
}

}  // namespace quillet::exporting
