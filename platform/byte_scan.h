#pragma once
// Byte searches over text whose buffer may be read in whole 16-byte pieces past the end of what
// is searched (kScanSlack bytes of room after it): sixteen bytes compared at once, where a
// byte-at-a-time loop cost more than the rest of reading a line.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

inline constexpr std::size_t kScanSlack = 16;

// The index of the first CR or LF in p[0, n), or n. p[n, n + 16) may be read.
inline std::size_t FindLineEnd(const char* p, std::size_t n) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (std::size_t i = 0; i < n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    if (hits != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(hits));
      return at < n ? at : n;
    }
  }
  return n;
#else
  std::size_t i = 0;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  while (i + 8 <= n) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    const std::uint64_t l = v ^ (kOnes * '\n'), c = v ^ (kOnes * '\r');
    if (((l - kOnes) & ~l & kHighs) | ((c - kOnes) & ~c & kHighs)) break;
    i += 8;
  }
  while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
  return i;
#endif
}

// The CRs and LFs among p[0, 64), one bit each from the lowest: a line's end found without a
// loop whose length depends on the line's.
inline std::uint64_t LineEndsIn64(const char* p) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  auto at = [&](int i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    return static_cast<std::uint64_t>(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
  };
  return at(0) | at(16) << 16 | at(32) << 32 | at(48) << 48;
#else
  std::uint64_t ends = 0;
  for (int i = 0; i < 64; ++i)
    ends |= static_cast<std::uint64_t>(p[i] == '\r' || p[i] == '\n') << i;
  return ends;
#endif
}

}  // namespace platform
