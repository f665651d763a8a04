#include "export/json_skip.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet::exporting {

std::size_t SkipNestedBytewise(std::string_view text, std::size_t from) {
  std::size_t depth = 1;
  bool in_string = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

#if defined(__SSE2__)
namespace {

struct BlockMasks {
  std::uint64_t quote, backslash, open, close;
};

std::uint64_t Bits(const __m128i (&hits)[4]) {
  auto bits = [&](int k) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits[k])));
  };
  return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
}

// Bit i set when byte i of the 64 is `c`.
std::uint64_t Equal(const __m128i (&v)[4], char c) {
  const __m128i n = _mm_set1_epi8(c);
  const __m128i hits[4] = {_mm_cmpeq_epi8(v[0], n), _mm_cmpeq_epi8(v[1], n),
                           _mm_cmpeq_epi8(v[2], n), _mm_cmpeq_epi8(v[3], n)};
  return Bits(hits);
}

// Bit i set when byte i of the 64 is `a` or `b`.
std::uint64_t Either(const __m128i (&v)[4], char a, char b) {
  const __m128i na = _mm_set1_epi8(a);
  const __m128i nb = _mm_set1_epi8(b);
  auto hit = [&](int k) {
    return _mm_or_si128(_mm_cmpeq_epi8(v[k], na), _mm_cmpeq_epi8(v[k], nb));
  };
  const __m128i hits[4] = {hit(0), hit(1), hit(2), hit(3)};
  return Bits(hits);
}

BlockMasks Masks(const char* p) {
  auto load = [p](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)); };
  const __m128i v[4] = {load(0), load(1), load(2), load(3)};
  return {Equal(v, '"'), Equal(v, '\\'), Either(v, '{', '['), Either(v, '}', ']')};
}

// Bit i set when an odd number of bits at or below i are set: the string interiors.
std::uint64_t PrefixXor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

}  // namespace

std::size_t SkipNested(std::string_view text, std::size_t from) {
  std::size_t depth = 1;
  std::uint64_t escape_carry = 0;  // 1: the first byte of this block is escaped
  std::uint64_t string_carry = 0;  // all ones: this block starts inside a string
  char tail[64];
  for (std::size_t at = from; at < text.size(); at += 64) {
    const char* p = text.data() + at;
    const std::size_t left = text.size() - at;
    if (left < 64) {
      std::memset(tail, ' ', sizeof tail);
      std::memcpy(tail, p, left);
      p = tail;
    }
    BlockMasks m = Masks(p);
    // A backslash escapes the next byte unless it is escaped itself. Runs of backslashes
    // are rare: only then are they walked one by one.
    std::uint64_t escaped = escape_carry;
    if ((m.backslash & ((m.backslash << 1) | escape_carry)) == 0) {
      escaped |= m.backslash << 1;
      escape_carry = m.backslash >> 63;
    } else {
      escape_carry = 0;
      for (std::uint64_t b = m.backslash; b != 0; b &= b - 1) {
        const int i = __builtin_ctzll(b);
        if ((escaped >> i) & 1) continue;
        if (i == 63)
          escape_carry = 1;
        else
          escaped |= std::uint64_t{1} << (i + 1);
      }
    }
    const std::uint64_t inside = PrefixXor(m.quote & ~escaped) ^ string_carry;
    string_carry = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
    const std::uint64_t open = m.open & ~inside;
    const std::uint64_t close = m.close & ~inside;
    // Too few closing brackets to end the value here: count, don't walk.
    const auto closes = static_cast<std::size_t>(__builtin_popcountll(close));
    if (closes < depth) {
      depth = depth + static_cast<std::size_t>(__builtin_popcountll(open)) - closes;
      continue;
    }
    for (std::uint64_t b = open | close; b != 0; b &= b - 1) {
      const int i = __builtin_ctzll(b);
      if ((open >> i) & 1) {
        ++depth;
      } else if (--depth == 0) {
        const std::size_t end = at + static_cast<std::size_t>(i) + 1;
        return end <= text.size() ? end : std::string_view::npos;
      }
    }
  }
  return std::string_view::npos;
}
#else
std::size_t SkipNested(std::string_view text, std::size_t from) {
  return SkipNestedBytewise(text, from);
}
#endif

}  // namespace quillet::exporting
