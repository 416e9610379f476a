// Primitive arrays move in bulk: the bulk writer must produce the bytes of one
// PrimitiveUntyped per element, and the reader must give back the same values
// whatever the array length or where in the stream it starts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/nrbf/bulk.h"
#include "platform/nrbf/level_data_file.h"
#include "platform/nrbf/nrbf.h"
#include "streams.h"

namespace recess::nrbf {
namespace {

// Lengths around the 64-value blocks the Boolean paths work in.
constexpr size_t kLengths[] = {0, 1, 7, 8, 15, 16, 63, 64, 65, 127, 128, 129, 1000};

template <typename T>
std::vector<T> Values(size_t n) {
  std::vector<T> values(n);
  for (size_t i = 0; i < n; ++i) {
    // Spread the bits so a byte-order mistake shows.
    const auto x = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ULL;
    if constexpr (std::is_floating_point_v<T>) {
      values[i] = static_cast<T>(static_cast<int64_t>(x >> 40) - (int64_t{1} << 23)) / T(7);
    } else {
      values[i] = static_cast<T>(x >> (64 - 8 * sizeof(T)));
    }
  }
  if (n > 0) values[0] = std::numeric_limits<T>::lowest();
  if (n > 1) values[n - 1] = std::numeric_limits<T>::max();
  return values;
}

// The stream holding one array of `values`, behind a library name of
// `pad` bytes so the elements start at varying offsets.
template <typename Fill>
std::string ArrayStream(size_t pad, PrimitiveType type, size_t n, Fill fill) {
  Writer w;
  w.Header(1);
  w.Library(2, std::string(pad + 1, 'L'));
  w.ArraySinglePrimitiveHeader(1, static_cast<int32_t>(n), type);
  fill(w);
  w.MessageEnd();
  return w.Take();
}

template <typename T>
void CheckFixed(PrimitiveType type) {
  for (size_t n : kLengths) {
    for (size_t pad = 0; pad < 4; ++pad) {
      SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(type) << ", " << n << " values, pad " << pad);
      const std::vector<T> values = Values<T>(n);
      const std::string one = ArrayStream(pad, type, n, [&](Writer& w) {
        for (T v : values) w.PrimitiveUntyped(v);
      });
      const std::string bulk = ArrayStream(pad, type, n, [&](Writer& w) { w.PrimitiveValues(std::span<const T>(values)); });
      ASSERT_EQ(bulk, one);
      const std::string viaVariant =
          ArrayStream(pad, type, n, [&](Writer& w) { w.PrimitiveElementValues(PrimitiveElements(values)); });
      ASSERT_EQ(viaVariant, one);

      const auto read = Read(bulk);
      ASSERT_TRUE(read) << read.error;
      const auto& array = std::get<ArrayObject>(*read.graph->Find(1));
      ASSERT_TRUE(array.IsPrimitive());
      ASSERT_EQ(array.Size(), n);
      ASSERT_EQ(std::get<std::vector<T>>(array.primitives), values);
      EXPECT_TRUE(array.elements.empty());
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(std::get<Primitive>(array.At(i)), Primitive(values[i])) << i;

      // One byte short of the last element is refused, not read past.
      if (n > 0) {
        std::string cut = bulk.substr(0, bulk.size() - 2);  // drop MessageEnd and one element byte
        EXPECT_FALSE(Read(cut));
      }
    }
  }
}

TEST(NrbfBulk, FixedWidthArraysMatchElementByElement) {
  CheckFixed<uint8_t>(PrimitiveType::Byte);
  CheckFixed<int8_t>(PrimitiveType::SByte);
  CheckFixed<int16_t>(PrimitiveType::Int16);
  CheckFixed<uint16_t>(PrimitiveType::UInt16);
  CheckFixed<int32_t>(PrimitiveType::Int32);
  CheckFixed<uint32_t>(PrimitiveType::UInt32);
  CheckFixed<float>(PrimitiveType::Single);
  CheckFixed<int64_t>(PrimitiveType::Int64);
  CheckFixed<uint64_t>(PrimitiveType::UInt64);
  CheckFixed<double>(PrimitiveType::Double);
}

TEST(NrbfBulk, BooleansMatchElementByElementAndAnyNonZeroByteIsTrue) {
  for (size_t n : kLengths) {
    for (size_t pad = 0; pad < 4; ++pad) {
      SCOPED_TRACE(::testing::Message() << n << " values, pad " << pad);
      std::vector<bool> values(n);
      for (size_t i = 0; i < n; ++i) values[i] = (i * 7 + i / 3) % 5 < 2;
      const std::string one = ArrayStream(pad, PrimitiveType::Boolean, n, [&](Writer& w) {
        for (bool v : values) w.PrimitiveUntyped(v);
      });
      const std::string bulk = ArrayStream(pad, PrimitiveType::Boolean, n, [&](Writer& w) { w.PrimitiveValues(values); });
      ASSERT_EQ(bulk, one);

      // Same stream with the true bytes replaced by assorted non-zero values.
      std::string loose = bulk;
      const size_t first = loose.size() - 1 - n;
      const char nonZero[] = {1, 2, 0x10, 0x7F, static_cast<char>(0x80), static_cast<char>(0xFF)};
      for (size_t i = 0; i < n; ++i) {
        if (values[i]) loose[first + i] = nonZero[i % std::size(nonZero)];
      }
      for (const std::string& bytes : {bulk, loose}) {
        const auto read = Read(bytes);
        ASSERT_TRUE(read) << read.error;
        const auto& array = std::get<ArrayObject>(*read.graph->Find(1));
        ASSERT_EQ(std::get<std::vector<bool>>(array.primitives), values);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(std::get<Primitive>(array.At(i)), Primitive(bool{values[i]})) << i;
      }
    }
  }
}

// Every packer this machine can run (the reader takes the first), against the byte-by-byte rule,
// for whole blocks and for the partial block at the end.
TEST(NrbfBulk, EachPackerTurnsNonZeroBytesIntoSetBits) {
  const char nonZero[] = {1, 2, 0x10, 0x7F, static_cast<char>(0x80), static_cast<char>(0xFF)};
  constexpr size_t kMost = 5 * 64 + 63;
  for (const auto& packer : bulk::detail::Packers()) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4 * 64}, size_t{5 * 64},
                         size_t{5 * 64 + 1}, kMost}) {
      // From an odd start too, so no packer may count on aligned input.
      for (size_t start : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(::testing::Message() << packer.name << ", " << count << " bytes, start " << start);
        // Non-zero bytes just past the end too: a packer reading them would set the spare bits.
        std::string bytes(kMost + 2, '\x55');
        for (size_t i = 0; i < count; ++i) {
          const bool set = (i * 7 + i / 5) % 3 == 0 || i % 64 == 63;
          bytes[start + i] = set ? nonZero[i % std::size(nonZero)] : '\0';
        }
        const size_t words = (count + 63) / 64;
        std::vector<uint64_t> out(words + 1, 0xDEADBEEFULL);
        packer.fn(bytes.data() + start, count, out.data());
        for (size_t i = 0; i < words * 64; ++i) {
          const unsigned expected = i < count && bytes[start + i] != 0 ? 1U : 0U;
          ASSERT_EQ((out[i / 64] >> (i % 64)) & 1, expected) << "bit " << i;
        }
        EXPECT_EQ(out[words], 0xDEADBEEFULL) << "wrote past the last word";
      }
    }
  }
}

TEST(NrbfBulk, VariableWidthArraysStillReadOneByOne) {
  const std::vector<char32_t> chars = {U'a', 0xE9, 0x20AC, 0x1F600, U'z'};
  const std::vector<Decimal> decimals = {{"0"}, {"-12.50"}, {"79228162514264337593543950335"}};
  const std::vector<TimeSpan> spans = {{0}, {-864000000000}, {std::numeric_limits<int64_t>::max()}};
  const std::vector<DateTime> dates = {{0}, {0x48D1234567890ABCLL}};
  const auto check = [](PrimitiveType type, const PrimitiveElements& values) {
    SCOPED_TRACE(static_cast<int>(type));
    const size_t n = std::visit([](const auto& v) { return v.size(); }, values);
    const std::string bytes = ArrayStream(0, type, n, [&](Writer& w) { w.PrimitiveElementValues(values); });
    const auto read = Read(bytes);
    ASSERT_TRUE(read) << read.error;
    const auto& array = std::get<ArrayObject>(*read.graph->Find(1));
    EXPECT_EQ(array.primitives, values);
    EXPECT_FALSE(Read(bytes.substr(0, bytes.size() - 2)));
  };
  check(PrimitiveType::Char, chars);
  check(PrimitiveType::Decimal, decimals);
  check(PrimitiveType::TimeSpan, spans);
  check(PrimitiveType::DateTime, dates);
}

TEST(NrbfBulk, LargeLevelDataRoundTrips) {
  for (size_t n : {size_t{63}, size_t{64}, size_t{65}, size_t{10001}}) {
    SCOPED_TRACE(n);
    LevelDataRecord record;
    record.Stars = Values<int32_t>(n);
    record.Levels.emplace(n);
    for (size_t i = 0; i < n; ++i) (*record.Levels)[i] = i % 3 == 1 || i % 64 == 63;
    record.highScore = -7;
    record.IsGameStartedFirstTime = true;
    const std::string bytes = WriteLevelData(record);
    const auto read = ReadLevelData(bytes);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.record, record);
  }
}

}  // namespace
}  // namespace recess::nrbf
