// The CRC-16 by carry-less multiplication. The covered bytes, taken 16 at a
// time as 128-bit polynomials (first byte highest), are folded forward: a
// block A that stands d bits ahead of the end of the next block B is
// replaced by A * x^d, which modulo the polynomial is A's high half times
// (x^(d+64) mod P) plus its low half times (x^d mod P), two 64-by-16-bit
// products below x^79. Several blocks are folded side by side, each by the
// width of all of them, so that the multiplications overlap; the lanes are
// then folded into one block, which is multiplied by x^16 and reduced to the
// register (Barrett reduction). Bytes after the last whole block go through
// the table.
#include "core/crc16_paths.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>

#include "core/crc16.h"

namespace korvi {

#if defined(__x86_64__)

namespace {

// The polynomial with its x^16 term.
constexpr std::uint64_t FULL_POLYNOMIAL = 0x10000u | CRC16_POLYNOMIAL;
constexpr std::size_t BLOCK = 16;
constexpr unsigned BLOCK_BITS = 128;
constexpr unsigned HALF_BITS = 64;
constexpr unsigned REGISTER_BITS = 16;
constexpr std::uint64_t REGISTER_MASK = 0xFFFFu;
// Blocks folded side by side: eight 128-bit registers, four 256-bit
// registers of two blocks each, or four 512-bit registers of four.
constexpr std::size_t NARROW_LANES = 8;
constexpr std::size_t WIDE_REGISTERS = 4;
constexpr std::size_t WIDE_LANES = 2 * WIDE_REGISTERS;
constexpr std::size_t WIDEST_REGISTERS = 4;
constexpr std::size_t WIDEST_LANES = 4 * WIDEST_REGISTERS;
// _mm_shuffle_epi8 order that reverses a block's bytes, so that its first
// byte lands in the highest place.
#define KORVI_REVERSED_BYTES 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0

// x^n mod P.
constexpr std::uint64_t x_to_the(unsigned n) {
  std::uint64_t residue = 1;
  for (unsigned i = 0; i < n; ++i) {
    residue <<= 1;
    if ((residue & 0x10000u) != 0) residue ^= FULL_POLYNOMIAL;
  }
  return residue;
}

// floor(x^64 / P), the Barrett factor for a dividend below x^64.
constexpr std::uint64_t BARRETT_FACTOR = [] {
  // x^64 itself needs a 65th bit: its first quotient bit (x^48) is taken at once.
  std::uint64_t quotient = std::uint64_t{1} << 48;
  std::uint64_t remainder = (FULL_POLYNOMIAL & REGISTER_MASK) << 48;
  for (unsigned bit = 63; bit >= REGISTER_BITS; --bit) {
    if (((remainder >> bit) & 1u) != 0) {
      remainder ^= FULL_POLYNOMIAL << (bit - REGISTER_BITS);
      quotient |= std::uint64_t{1} << (bit - REGISTER_BITS);
    }
  }
  return quotient;
}();

// The two factors that fold a block d bits forward: for its high half in
// the low quadword, for its low half in the high one.
struct FoldFactors {
  std::uint64_t forHigh;
  std::uint64_t forLow;
};

constexpr FoldFactors fold_by(unsigned bits) {
  return {x_to_the(bits + HALF_BITS), x_to_the(bits)};
}

// Lane i of n must move (n - 1 - i) blocks forward to stand at the end.
template <std::size_t N>
constexpr std::array<FoldFactors, N> JOIN_FACTORS = [] {
  std::array<FoldFactors, N> factors{};
  for (std::size_t lane = 0; lane < N; ++lane) {
    factors[lane] = fold_by(static_cast<unsigned>(BLOCK_BITS * (N - 1 - lane)));
  }
  return factors;
}();

#define KORVI_NARROW __attribute__((target("pclmul,ssse3")))
#define KORVI_WIDE __attribute__((target("vpclmulqdq,pclmul,avx2")))
#define KORVI_WIDEST __attribute__((target("vpclmulqdq,pclmul,avx512f,avx512bw")))

KORVI_NARROW inline __m128i factors128(FoldFactors f) {
  return _mm_set_epi64x(static_cast<long long>(f.forLow), static_cast<long long>(f.forHigh));
}

KORVI_NARROW inline __m128i load128(const unsigned char* at) {
  const __m128i reversed = _mm_setr_epi8(KORVI_REVERSED_BYTES);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reversed);
}

KORVI_NARROW inline __m128i fold128(__m128i block, __m128i factors) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, factors, 0x01),
                       _mm_clmulepi64_si128(block, factors, 0x10));
}

// The register enters through the first 16 bits of the first block.
KORVI_NARROW inline __m128i register128(std::uint16_t crc) {
  return _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << (HALF_BITS - REGISTER_BITS)),
                        0);
}

// The register for a block that stands for everything before it.
KORVI_NARROW std::uint16_t reduce(__m128i block) {
  // block * x^16, below x^79, then its bits from x^64 up folded into the low half.
  const __m128i shifted = fold128(block, factors128(fold_by(REGISTER_BITS)));
  const __m128i highFactor = _mm_set_epi64x(0, static_cast<long long>(x_to_the(HALF_BITS)));
  const __m128i low = _mm_xor_si128(shifted, _mm_clmulepi64_si128(shifted, highFactor, 0x01));
  // Barrett: the quotient is the top 48 bits of (low / x^16) * floor(x^64 / P), over x^48.
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(FULL_POLYNOMIAL),
                                         static_cast<long long>(BARRETT_FACTOR));
  const __m128i product = _mm_clmulepi64_si128(_mm_srli_epi64(low, REGISTER_BITS), barrett, 0x00);
  const __m128i quotient = _mm_srli_si128(product, 6);
  const __m128i remainder = _mm_xor_si128(low, _mm_clmulepi64_si128(quotient, barrett, 0x10));
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(_mm_cvtsi128_si64(remainder)) &
                                    REGISTER_MASK);
}

// Folds the remaining whole blocks into `block`, reduces, and runs the last
// bytes through the table.
KORVI_NARROW std::uint16_t finish(__m128i block, const unsigned char* data, std::size_t size) {
  const __m128i oneBlock = factors128(fold_by(BLOCK_BITS));
  for (; size >= BLOCK; size -= BLOCK, data += BLOCK)
    block = _mm_xor_si128(fold128(block, oneBlock), load128(data));
  return update_crc16_sliced(reduce(block), data, size);
}

KORVI_WIDE inline __m256i load256(const unsigned char* at) {
  const __m256i reversed = _mm256_setr_epi8(KORVI_REVERSED_BYTES, KORVI_REVERSED_BYTES);
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), reversed);
}

KORVI_WIDE inline __m256i factors256(FoldFactors lowLane, FoldFactors highLane) {
  return _mm256_set_epi64x(
      static_cast<long long>(highLane.forLow), static_cast<long long>(highLane.forHigh),
      static_cast<long long>(lowLane.forLow), static_cast<long long>(lowLane.forHigh));
}

KORVI_WIDE inline __m256i fold256(__m256i blocks, __m256i factors) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(blocks, factors, 0x01),
                          _mm256_clmulepi64_epi128(blocks, factors, 0x10));
}

KORVI_WIDEST inline __m512i load512(const unsigned char* at) {
  // Spelt out: GCC 12's broadcast and extract intrinsics trip its own
  // -Wmaybe-uninitialized (GCC bug 105593).
  alignas(64) static constexpr unsigned char REVERSED[64] = {
      KORVI_REVERSED_BYTES, KORVI_REVERSED_BYTES, KORVI_REVERSED_BYTES, KORVI_REVERSED_BYTES};
  const __m512i reversed = _mm512_load_si512(REVERSED);
  return _mm512_shuffle_epi8(_mm512_loadu_si512(at), reversed);
}

// Factors for the four blocks of a register, lowest block first.
KORVI_WIDEST inline __m512i factors512(const FoldFactors* lanes) {
  return _mm512_set_epi64(
      static_cast<long long>(lanes[3].forLow), static_cast<long long>(lanes[3].forHigh),
      static_cast<long long>(lanes[2].forLow), static_cast<long long>(lanes[2].forHigh),
      static_cast<long long>(lanes[1].forLow), static_cast<long long>(lanes[1].forHigh),
      static_cast<long long>(lanes[0].forLow), static_cast<long long>(lanes[0].forHigh));
}

// fold(blocks) ^ next in one three-way XOR.
KORVI_WIDEST inline __m512i fold512_into(__m512i blocks, __m512i factors, __m512i next) {
  constexpr int THREE_WAY_XOR = 0x96;
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(blocks, factors, 0x01),
                                   _mm512_clmulepi64_epi128(blocks, factors, 0x10), next,
                                   THREE_WAY_XOR);
}

}  // namespace

KORVI_NARROW std::uint16_t update_crc16_folded(std::uint16_t crc, const unsigned char* data,
                                               std::size_t size) {
  if (size < BLOCK) return update_crc16_sliced(crc, data, size);
  constexpr std::size_t stride = NARROW_LANES * BLOCK;
  if (size < 2 * stride) {
    return finish(_mm_xor_si128(load128(data), register128(crc)), data + BLOCK, size - BLOCK);
  }
  __m128i lanes[NARROW_LANES];
#pragma GCC unroll 8
  for (std::size_t i = 0; i < NARROW_LANES; ++i) lanes[i] = load128(data + i * BLOCK);
  lanes[0] = _mm_xor_si128(lanes[0], register128(crc));
  const __m128i forward = factors128(fold_by(BLOCK_BITS * NARROW_LANES));
  for (data += stride, size -= stride; size >= stride; data += stride, size -= stride) {
#pragma GCC unroll 8
    for (std::size_t i = 0; i < NARROW_LANES; ++i) {
      lanes[i] = _mm_xor_si128(fold128(lanes[i], forward), load128(data + i * BLOCK));
    }
  }
  __m128i joined = lanes[NARROW_LANES - 1];
#pragma GCC unroll 8
  for (std::size_t i = 0; i + 1 < NARROW_LANES; ++i) {
    joined = _mm_xor_si128(joined, fold128(lanes[i], factors128(JOIN_FACTORS<NARROW_LANES>[i])));
  }
  return finish(joined, data, size);
}

KORVI_WIDE std::uint16_t update_crc16_folded_wide(std::uint16_t crc, const unsigned char* data,
                                                  std::size_t size) {
  constexpr std::size_t stride = WIDE_LANES * BLOCK;
  if (size < 2 * stride) return update_crc16_folded(crc, data, size);
  __m256i lanes[WIDE_REGISTERS];
#pragma GCC unroll 8
  for (std::size_t i = 0; i < WIDE_REGISTERS; ++i) lanes[i] = load256(data + 2 * i * BLOCK);
  lanes[0] = _mm256_xor_si256(
      lanes[0], _mm256_set_epi64x(0, 0, static_cast<long long>(std::uint64_t{crc} << 48), 0));
  const FoldFactors step = fold_by(BLOCK_BITS * WIDE_LANES);
  const __m256i forward = factors256(step, step);
  for (data += stride, size -= stride; size >= stride; data += stride, size -= stride) {
#pragma GCC unroll 8
    for (std::size_t i = 0; i < WIDE_REGISTERS; ++i) {
      lanes[i] = _mm256_xor_si256(fold256(lanes[i], forward), load256(data + 2 * i * BLOCK));
    }
  }
  constexpr auto& join = JOIN_FACTORS<WIDE_LANES>;
  __m256i joined = fold256(lanes[0], factors256(join[0], join[1]));
#pragma GCC unroll 8
  for (std::size_t i = 1; i < WIDE_REGISTERS; ++i) {
    joined = _mm256_xor_si256(joined, fold256(lanes[i], factors256(join[2 * i], join[2 * i + 1])));
  }
  const __m128i block =
      _mm_xor_si128(_mm256_castsi256_si128(joined), _mm256_extracti128_si256(joined, 1));
  return finish(block, data, size);
}

KORVI_WIDEST std::uint16_t update_crc16_folded_widest(std::uint16_t crc, const unsigned char* data,
                                                      std::size_t size) {
  constexpr std::size_t stride = WIDEST_LANES * BLOCK;
  if (size < 2 * stride) return update_crc16_folded_wide(crc, data, size);
  __m512i lanes[WIDEST_REGISTERS];
#pragma GCC unroll 8
  for (std::size_t i = 0; i < WIDEST_REGISTERS; ++i) lanes[i] = load512(data + 4 * i * BLOCK);
  lanes[0] = _mm512_xor_si512(
      lanes[0],
      _mm512_set_epi64(0, 0, 0, 0, 0, 0, static_cast<long long>(std::uint64_t{crc} << 48), 0));
  const FoldFactors step = fold_by(BLOCK_BITS * WIDEST_LANES);
  const FoldFactors steps[] = {step, step, step, step};
  const __m512i forward = factors512(steps);
  for (data += stride, size -= stride; size >= stride; data += stride, size -= stride) {
#pragma GCC unroll 8
    for (std::size_t i = 0; i < WIDEST_REGISTERS; ++i) {
      lanes[i] = fold512_into(lanes[i], forward, load512(data + 4 * i * BLOCK));
    }
  }
  constexpr auto& join = JOIN_FACTORS<WIDEST_LANES>;
  __m512i joined = _mm512_setzero_si512();
#pragma GCC unroll 8
  for (std::size_t i = 0; i < WIDEST_REGISTERS; ++i) {
    joined = fold512_into(lanes[i], factors512(&join[4 * i]), joined);
  }
  const __m256i halves = _mm256_xor_si256(_mm512_maskz_extracti64x4_epi64(0xFF, joined, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xFF, joined, 1));
  const __m128i block =
      _mm_xor_si128(_mm256_castsi256_si128(halves), _mm256_extracti128_si256(halves, 1));
  return finish(block, data, size);
}

bool crc16_path_available(Crc16Path path) {
  switch (path) {
    case Crc16Path::Bytewise:
    case Crc16Path::Sliced: return true;
    case Crc16Path::Folded:
      return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    case Crc16Path::FoldedWide:
      return __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul") &&
             __builtin_cpu_supports("avx2");
    case Crc16Path::FoldedWidest:
      return __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul") &&
             __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  }
  return false;
}

#else  // no carry-less multiplication in this build: the table paths only

std::uint16_t update_crc16_folded(std::uint16_t crc, const unsigned char* data, std::size_t size) {
  return update_crc16_sliced(crc, data, size);
}

std::uint16_t update_crc16_folded_wide(std::uint16_t crc, const unsigned char* data,
                                       std::size_t size) {
  return update_crc16_sliced(crc, data, size);
}

std::uint16_t update_crc16_folded_widest(std::uint16_t crc, const unsigned char* data,
                                         std::size_t size) {
  return update_crc16_sliced(crc, data, size);
}

bool crc16_path_available(Crc16Path path) {
  return path == Crc16Path::Bytewise || path == Crc16Path::Sliced;
}

#endif

}  // namespace korvi
