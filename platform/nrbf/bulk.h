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
#define RECESS_NRBF_X86_TARGETS 1  // AVX2 and AVX-512 packers, picked at run time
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

// `count` bytes at src into (count + 63) / 64 words, byte i becoming bit i % 64 of word i / 64;
// the last word's bits past `count` are zero. Reads no byte past src + count.
using PackFn = void (*)(const char* src, size_t count, uint64_t* words);

inline void PackPlain(const char* src, size_t count, uint64_t* words) {
  const size_t blocks = count / 64;
  for (size_t k = 0; k < blocks; ++k) words[k] = Pack64(src + 64 * k);
  if (const size_t rest = count % 64) {
    char tail[64] = {};
    std::memcpy(tail, src + 64 * blocks, rest);
    words[blocks] = Pack64(tail);
  }
}

#if defined(RECESS_NRBF_X86_TARGETS)
// Two compares per block, for machines with AVX2 but not AVX-512.
__attribute__((target("avx2"))) inline void PackAvx2(const char* src, size_t count, uint64_t* words) {
  const __m256i zero = _mm256_setzero_si256();
  const size_t blocks = count / 64;
  for (size_t k = 0; k < blocks; ++k) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 64 * k));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 64 * k + 32));
    const auto zlo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, zero)));
    const auto zhi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, zero)));
    words[k] = ~(uint64_t{zlo} | uint64_t{zhi} << 32);
  }
  if (const size_t rest = count % 64) {
    char tail[64] = {};
    std::memcpy(tail, src + 64 * blocks, rest);
    words[blocks] = Pack64(tail);
  }
}

// One test instruction per block, four blocks a round so the loads overlap; the partial last
// block through a masked load, which cannot fault on the bytes it leaves out.
__attribute__((target("avx512bw"))) inline void PackAvx512(const char* src, size_t count, uint64_t* words) {
  const size_t blocks = count / 64;
  size_t k = 0;
  for (; k + 4 <= blocks; k += 4) {
    const __m512i a = _mm512_loadu_si512(src + 64 * k);
    const __m512i b = _mm512_loadu_si512(src + 64 * k + 64);
    const __m512i c = _mm512_loadu_si512(src + 64 * k + 128);
    const __m512i d = _mm512_loadu_si512(src + 64 * k + 192);
    words[k] = _mm512_test_epi8_mask(a, a);
    words[k + 1] = _mm512_test_epi8_mask(b, b);
    words[k + 2] = _mm512_test_epi8_mask(c, c);
    words[k + 3] = _mm512_test_epi8_mask(d, d);
  }
  for (; k < blocks; ++k) {
    const __m512i v = _mm512_loadu_si512(src + 64 * k);
    words[k] = _mm512_test_epi8_mask(v, v);
  }
  if (const size_t rest = count % 64) {
    const __m512i v = _mm512_maskz_loadu_epi8((uint64_t{1} << rest) - 1, src + 64 * blocks);
    words[blocks] = _mm512_test_epi8_mask(v, v);
  }
}
#endif

struct Packer {
  const char* name;
  PackFn fn;
};

/// The packers this machine can run, the fastest first.
inline std::vector<Packer> Packers() {
  std::vector<Packer> packers;
#if defined(RECESS_NRBF_X86_TARGETS)
  if (__builtin_cpu_supports("avx512bw")) packers.push_back({"avx512bw", PackAvx512});
  if (__builtin_cpu_supports("avx2")) packers.push_back({"avx2", PackAvx2});
#endif
  packers.push_back({"plain", PackPlain});
  return packers;
}

inline PackFn BestPacker() {
  static const PackFn best = Packers().front().fn;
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
  // Built at its size and swapped in: vector<bool> offers no way to size itself without setting
  // its values, and its sizing constructor does it in one memset, cheaper than assign's path.
  std::vector<bool> values(count);
#if defined(__GLIBCXX__)
  if constexpr (kWordAccess) {
    // Every word is overwritten, the last one's spare bits with zeros.
    if (count > 0) detail::BestPacker()(src, count, values.begin()._M_p);
    out.swap(values);
    return;
  }
#endif
  for (size_t i = 0; i < count; ++i) values[i] = src[i] != 0;
  out.swap(values);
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
