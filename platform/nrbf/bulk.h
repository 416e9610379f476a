#pragma once
// Bulk moves between stream bytes and typed element vectors. Streams are
// little-endian, so on little-endian hosts fixed-width values are one memcpy;
// elsewhere they are assembled byte by byte. Internal to platform/nrbf.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RECESS_NRBF_AVX512 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace recess::nrbf::bulk {

inline constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

/// Appends `count` values of `width` bytes (host order) as little-endian bytes.
inline void AppendFixed(std::string& out, const void* values, size_t count, size_t width) {
  const auto* src = static_cast<const char*>(values);
  const size_t bytes = count * width;
  if constexpr (kLittleEndianHost) {
    out.append(src, bytes);
  } else {
    const size_t start = out.size();
    out.resize(start + bytes);
    char* dst = out.data() + start;
    for (size_t i = 0; i < count; ++i) {
      for (size_t b = 0; b < width; ++b) dst[i * width + b] = src[i * width + width - 1 - b];
    }
  }
}

/// Copies `count` little-endian values of sizeof(T) bytes from `src` to `dst`, which has room.
template <typename T>
void CopyFixed(const char* src, size_t count, T* dst) {
  if (count == 0) return;
  if constexpr (kLittleEndianHost) {
    std::memcpy(dst, src, count * sizeof(T));
  } else {
    auto* out = reinterpret_cast<unsigned char*>(dst);
    for (size_t i = 0; i < count; ++i) {
      for (size_t b = 0; b < sizeof(T); ++b) out[i * sizeof(T) + b] = static_cast<unsigned char>(src[i * sizeof(T) + sizeof(T) - 1 - b]);
    }
  }
}

/// Copies `count` little-endian values of sizeof(T) bytes from `src` into `out`.
/// The caller has checked that src holds count * sizeof(T) bytes.
template <typename T>
void ReadFixed(const char* src, size_t count, std::vector<T>& out) {
  out.resize(count);
  CopyFixed(src, count, out.data());
}

namespace detail {

// Byte b spread over eight bytes, bit i of b becoming byte i (0 or 1).
inline constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i) v |= static_cast<uint64_t>((b >> i) & 1) << (8 * i);
    table[b] = v;
  }
  return table;
}();

inline uint64_t LoadLE64(const char* p) {
  uint64_t v = 0;
  if constexpr (kLittleEndianHost) {
    std::memcpy(&v, p, 8);
  } else {
    for (size_t i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  }
  return v;
}

inline void StoreLE64(char* p, uint64_t v) {
  if constexpr (kLittleEndianHost) {
    std::memcpy(p, &v, 8);
  } else {
    for (size_t i = 0; i < 8; ++i) p[i] = static_cast<char>(static_cast<uint8_t>(v >> (8 * i)));
  }
}

// Eight bytes at p, any non-zero byte counting as true, as eight bits.
inline uint64_t Pack8(const char* p) {
  const uint64_t x = LoadLE64(p);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  // High bit of each byte set when the byte is non-zero, without carries between bytes.
  const uint64_t nonZero = (((x & kLow7) + kLow7) | x) >> 7 & 0x0101010101010101ULL;
  return (nonZero * 0x0102040810204080ULL) >> 56;
}

// 64 bytes at p as 64 bits, byte i becoming bit i.
inline uint64_t Pack64(const char* p) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeros = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    zeros |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))))
             << (16 * k);
  }
  return ~zeros;
#else
  uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) bits |= Pack8(p + 8 * k) << (8 * k);
  return bits;
#endif
}

// 64-byte blocks at src into one word each, byte i of a block becoming bit i.
using PackBlocksFn = void (*)(const char* src, size_t blocks, uint64_t* words);

inline void PackBlocksPlain(const char* src, size_t blocks, uint64_t* words) {
  for (size_t k = 0; k < blocks; ++k) words[k] = Pack64(src + 64 * k);
}

#if defined(RECESS_NRBF_AVX512)
// One test instruction per block.
__attribute__((target("avx512bw"))) inline void PackBlocksAvx512(const char* src, size_t blocks, uint64_t* words) {
  for (size_t k = 0; k < blocks; ++k) {
    const __m512i v = _mm512_loadu_si512(src + 64 * k);
    words[k] = _mm512_test_epi8_mask(v, v);
  }
}
#endif

struct BlockPacker {
  const char* name;
  PackBlocksFn fn;
};

/// The packers this machine can run, the fastest first.
inline std::vector<BlockPacker> BlockPackers() {
  std::vector<BlockPacker> packers;
#if defined(RECESS_NRBF_AVX512)
  if (__builtin_cpu_supports("avx512bw")) packers.push_back({"avx512bw", PackBlocksAvx512});
#endif
  packers.push_back({"plain", PackBlocksPlain});
  return packers;
}

inline PackBlocksFn BestBlockPacker() {
  static const PackBlocksFn best = BlockPackers().front().fn;
  return best;
}

}  // namespace detail

// std::vector<bool> offers no bulk access. libstdc++ keeps it as an array of
// words filled from bit 0 of the first word, so there we move 64 values at a
// time; other libraries take the element-by-element path.
#if defined(__GLIBCXX__)
inline constexpr bool kWordAccess = sizeof(std::_Bit_type) == 8;
#else
inline constexpr bool kWordAccess = false;
#endif

/// `count` Boolean bytes (non-zero is true) into `out`.
inline void ReadBools(const char* src, size_t count, std::vector<bool>& out) {
  out.assign(count, false);
  size_t i = 0;
#if defined(__GLIBCXX__)
  if constexpr (kWordAccess) {
    const size_t blocks = count / 64;
    detail::BestBlockPacker()(src, blocks, out.begin()._M_p);
    i = blocks * 64;
  }
#endif
  for (; i < count; ++i) out[i] = src[i] != 0;
}

/// Appends one byte, 0 or 1, per value.
inline void AppendBools(std::string& out, const std::vector<bool>& values) {
  const size_t count = values.size();
  const size_t start = out.size();
  out.resize(start + count);
  char* dst = out.data() + start;
  size_t i = 0;
#if defined(__GLIBCXX__)
  if constexpr (kWordAccess) {
    const auto* words = values.begin()._M_p;
    for (; i + 64 <= count; i += 64) {
      const uint64_t word = *words++;
      for (int k = 0; k < 8; ++k) detail::StoreLE64(dst + i + 8 * k, detail::kSpread[(word >> (8 * k)) & 0xFF]);
    }
  }
#endif
  for (; i < count; ++i) dst[i] = values[i] ? 1 : 0;
}

}  // namespace recess::nrbf::bulk
