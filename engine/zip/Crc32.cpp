#include "engine/zip/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Engine::Detail {
namespace {

std::uint32_t Zlib(std::uint32_t crc, const char* data, std::size_t size) {
  return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(data), size));
}

#if defined(__x86_64__)
__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x's two halves multiplied by k's, added to data.
__attribute__((target("pclmul,sse4.1"))) inline __m128i FoldIn(__m128i x, __m128i k, __m128i data) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), data);
}

// Folds 64 bytes at a time by carry-less multiplication with x^(k) mod P constants for the
// reflected polynomial 0xEDB88320, then reduces 128 → 64 → 32 bits (Barrett). state is the
// running register (the checksum inverted); size is a multiple of 16, at least 64.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t Fold(std::uint32_t state, const unsigned char* p,
                                                            std::size_t size) {
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  p += 64;
  size -= 64;

  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  while (size >= 64) {
    x1 = FoldIn(x1, k1k2, Load(p));
    x2 = FoldIn(x2, k1k2, Load(p + 16));
    x3 = FoldIn(x3, k1k2, Load(p + 32));
    x4 = FoldIn(x4, k1k2, Load(p + 48));
    p += 64;
    size -= 64;
  }

  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  x1 = FoldIn(x1, k3k4, x2);
  x1 = FoldIn(x1, k3k4, x3);
  x1 = FoldIn(x1, k3k4, x4);
  while (size >= 16) {
    x1 = FoldIn(x1, k3k4, Load(p));
    p += 16;
    size -= 16;
  }

  // 128 → 64 bits.
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k3k4, 0x10), _mm_srli_si128(x1, 8));
  // 64 → 32 bits.
  const __m128i mask32 = _mm_setr_epi32(-1, 0, 0, 0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00));
  // Barrett reduction by P' (low) and u' (high).
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasCarrylessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::string_view data) {
  const char* p = data.data();
  std::size_t size = data.size();
#if defined(__x86_64__)
  if (size >= 64 && HasCarrylessMultiply()) {
    std::size_t folded = size & ~std::size_t{15};
    crc = ~Fold(~crc, reinterpret_cast<const unsigned char*>(p), folded);
    p += folded;
    size -= folded;
  }
#endif
  return Zlib(crc, p, size);
}

}  // namespace Engine::Detail
