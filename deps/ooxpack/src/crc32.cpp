#include "ooxpack/crc32.hpp"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ooxpack::crc32 {
namespace {

#if defined(__x86_64__)

// Below this many bytes zlib's table-driven loop is as fast as folding.
constexpr std::size_t FOLD_MINIMUM = 64;

// The constants of the folding method ("Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", Intel, 2009): powers of x modulo
// the CRC-32 polynomial, bit-reflected, for folding 512 and 128 bits forward
// and 64 bits down, and the polynomial with its Barrett quotient.
constexpr long long FOLD_512[2] = {0x0154442bd4, 0x01c6e41596};
constexpr long long FOLD_128[2] = {0x01751997d0, 0x00ccaa009e};
constexpr long long FOLD_64 = 0x0163cd6124;
constexpr long long POLYNOMIAL[2] = {0x01db710641, 0x01f7011641};

__m128i load(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// One 128-bit lane carried forward (by the two halves of `k`) and the next
// block added.
[[gnu::target("pclmul")]] __m128i fold(__m128i lane, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The 32-bit remainder of a 128-bit lane: folded to 64 bits, then reduced by
// Barrett's method.
[[gnu::target("pclmul,sse4.1")]] std::uint32_t reduce(__m128i lane) {
  const __m128i low_32 = _mm_setr_epi32(~0, 0, ~0, 0);
  const __m128i fold_128 = _mm_set_epi64x(FOLD_128[1], FOLD_128[0]);
  lane = _mm_xor_si128(_mm_srli_si128(lane, 8), _mm_clmulepi64_si128(lane, fold_128, 0x10));
  const __m128i high = _mm_srli_si128(lane, 4);
  lane = _mm_and_si128(lane, low_32);
  lane = _mm_xor_si128(_mm_clmulepi64_si128(lane, _mm_set_epi64x(0, FOLD_64), 0x00), high);
  const __m128i polynomial = _mm_set_epi64x(POLYNOMIAL[1], POLYNOMIAL[0]);
  __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(lane, low_32), polynomial, 0x10);
  quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low_32), polynomial, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(lane, quotient), 1));
}

// The CRC of whole 16-byte blocks, at least four: four lanes are folded
// forward over 64 bytes at a time, then into one lane with the blocks left.
// `crc` and the result are the register as zlib keeps it, inverted.
[[gnu::target("pclmul,sse4.1")]] std::uint32_t fold_blocks(std::uint32_t crc,
                                                           const unsigned char* bytes,
                                                           std::size_t size) {
  const __m128i fold_512 = _mm_set_epi64x(FOLD_512[1], FOLD_512[0]);
  const __m128i fold_128 = _mm_set_epi64x(FOLD_128[1], FOLD_128[0]);
  __m128i lanes[4] = {_mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc))),
                      load(bytes + 16), load(bytes + 32), load(bytes + 48)};
  std::size_t at = 64;
  for (; size - at >= 64; at += 64) {
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = fold(lanes[lane], fold_512, load(bytes + at + 16 * lane));
    }
  }
  __m128i lane = lanes[0];
  for (int next = 1; next < 4; ++next) lane = fold(lane, fold_128, lanes[next]);
  for (; size - at >= 16; at += 16) lane = fold(lane, fold_128, load(bytes + at));
  return reduce(lane);
}

bool can_fold() {
  static const bool supported =
      __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}

#endif

}  // namespace

// The whole 16-byte blocks of a long text are folded where the processor can
// multiply without carries, the rest goes through zlib.
std::uint32_t update(std::uint32_t crc, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
#if defined(__x86_64__)
  if (size >= FOLD_MINIMUM && can_fold()) {
    const std::size_t blocks = size & ~std::size_t{15};
    crc = ~fold_blocks(~crc, at, blocks);
    at += blocks;
    size -= blocks;
  }
#endif
  return static_cast<std::uint32_t>(crc32_z(crc, at, size));
}

}  // namespace ooxpack::crc32
