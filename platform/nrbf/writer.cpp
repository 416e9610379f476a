/*
 * Serializes .NET binary-format records by appending bytes to the string out_, in the order a
 * reader consumes them. The anonymous helpers encode little-endian integers, UTF-8 characters,
 * length-prefixed strings and one-byte record tags, and the Writer methods assemble records from
 * them. Nothing already written is patched, so counts and ids must be known when a record starts.
 * The order of calls is left to the caller: a header first, then class, array and member records
 * with their values, then MessageEnd. Array headers and class records are followed by separate
 * calls that supply the elements or member values.
 */
#include <bit>
#include <iterator>
#include <type_traits>

#include "platform/nrbf/bulk.h"
#include "platform/nrbf/nrbf.h"

namespace recess::nrbf {
namespace {

// Shifting the unsigned form makes the byte order independent of the host and keeps negative
// values in two's complement. For example, int32_t 300 gives 2C 01 00 00, and -2 gives FE FF FF
// FF. bool and floating-point types don't fit make_unsigned_t, so callers convert those first.
template <typename T>
void PutLE(std::string& out, T value) {
  using U = std::make_unsigned_t<T>;
  auto bits = static_cast<U>(value);
  char bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<char>(static_cast<uint8_t>(bits >> (8 * i)));
  out.append(bytes, sizeof(T));
}

// Appends one to four bytes depending on the code point. U+20AC takes the three-byte branch: 0xE0
// | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
void PutUtf8(std::string& out, char32_t c) {
  // Surrogates and out-of-range values have no UTF-8 form; .NET substitutes U+FFFD too.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The prefix counts bytes, not characters. A 300-byte string has low seven bits 44, so the prefix
// is AC 02; an empty string still writes one zero byte because the loop body runs before its test.
void PutString(std::string& out, std::string_view value) {
  // 7 bits of length per byte, low bits first, high bit set while more follow.
  auto length = static_cast<uint32_t>(value.size());
  do {
    uint8_t b = length & 0x7F;
    length >>= 7;
    if (length != 0) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (length != 0);
  out.append(value);
}

void PutRecord(std::string& out, RecordType type) { out.push_back(static_cast<char>(type)); }

}  // namespace

PrimitiveType TypeOf(const Primitive& value) noexcept {
  // Indexed by the variant's alternative number, so the entries must follow the order of the
  // alternatives in Primitive. The static_assert catches a differing count but not two swapped
  // entries.
  static constexpr PrimitiveType kByIndex[] = {
      PrimitiveType::Boolean, PrimitiveType::Byte,     PrimitiveType::Char,   PrimitiveType::Decimal,
      PrimitiveType::Double,  PrimitiveType::Int16,    PrimitiveType::Int32,  PrimitiveType::Int64,
      PrimitiveType::SByte,   PrimitiveType::Single,   PrimitiveType::TimeSpan, PrimitiveType::DateTime,
      PrimitiveType::UInt16,  PrimitiveType::UInt32,   PrimitiveType::UInt64,
  };
  static_assert(std::size(kByIndex) == std::variant_size_v<Primitive>);
  return kByIndex[value.index()];
}

void Writer::Header(int32_t rootId, int32_t headerId, int32_t major, int32_t minor) noexcept {
  PutRecord(out_, RecordType::SerializationHeader);
  PutLE(out_, rootId);
  PutLE(out_, headerId);
  PutLE(out_, major);
  PutLE(out_, minor);
}

void Writer::Library(int32_t libraryId, std::string_view name) noexcept {
  PutRecord(out_, RecordType::BinaryLibrary);
  PutLE(out_, libraryId);
  PutString(out_, name);
}

// The part shared by the four class records that carry member names. The member count written here
// also governs the type lists that follow, since those have no count of their own.
void Writer::Info(const ClassInfo& info) {
  PutLE(out_, info.objectId);
  PutString(out_, info.name);
  PutLE(out_, static_cast<int32_t>(info.memberNames.size()));
  for (const auto& name : info.memberNames) PutString(out_, name);
}

// Writes the detail that a binary type byte alone leaves open: the primitive kind, the class name,
// or the class name plus its library id. The last four cases are complete without it and add
// nothing.
void Writer::AdditionalInfo(const MemberType& type) {
  switch (type.binaryType) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      out_.push_back(static_cast<char>(type.primitive));
      break;
    case BinaryType::SystemClass:
      PutString(out_, type.className);
      break;
    case BinaryType::Class:
      PutString(out_, type.className);
      PutLE(out_, type.libraryId);
      break;
    case BinaryType::String:
    case BinaryType::Object:
    case BinaryType::ObjectArray:
    case BinaryType::StringArray:
      break;
  }
}

// Two passes are needed because the format puts all type bytes before the first detail. For an
// Int32, a String and a Class member that means three type bytes, then the Int32 code, then the
// class name and library id.
void Writer::TypeInfo(std::span<const MemberType> types) {
  for (const auto& type : types) out_.push_back(static_cast<char>(type.binaryType));
  for (const auto& type : types) AdditionalInfo(type);
}

// types needs one entry per name in info.memberNames, in the same order; otherwise a reader loses
// its place. The library id comes after the type details, and the member values follow in later
// calls.
void Writer::ClassWithMembersAndTypes(const ClassInfo& info, std::span<const MemberType> types,
                                      int32_t libraryId) noexcept {
  PutRecord(out_, RecordType::ClassWithMembersAndTypes);
  Info(info);
  TypeInfo(types);
  PutLE(out_, libraryId);
}

void Writer::ClassWithMembers(const ClassInfo& info, int32_t libraryId) noexcept {
  PutRecord(out_, RecordType::ClassWithMembers);
  Info(info);
  PutLE(out_, libraryId);
}

void Writer::SystemClassWithMembersAndTypes(const ClassInfo& info,
                                            std::span<const MemberType> types) noexcept {
  PutRecord(out_, RecordType::SystemClassWithMembersAndTypes);
  Info(info);
  TypeInfo(types);
}

void Writer::SystemClassWithMembers(const ClassInfo& info) noexcept {
  PutRecord(out_, RecordType::SystemClassWithMembers);
  Info(info);
}

// Reuses the member layout of an earlier class record, named by metadataId, so names and types
// aren't repeated. The values that follow must match that layout.
void Writer::ClassWithId(int32_t objectId, int32_t metadataId) noexcept {
  PutRecord(out_, RecordType::ClassWithId);
  PutLE(out_, objectId);
  PutLE(out_, metadataId);
}

void Writer::ObjectString(int32_t objectId, std::string_view value) noexcept {
  PutRecord(out_, RecordType::BinaryObjectString);
  PutLE(out_, objectId);
  PutString(out_, value);
}

// The type byte lets a reader decode the value without a declared member type, as in an Object
// slot. PrimitiveUntyped leaves it out and suits places where the type is already known.
void Writer::MemberPrimitiveTyped(const Primitive& value) noexcept {
  PutRecord(out_, RecordType::MemberPrimitiveTyped);
  out_.push_back(static_cast<char>(TypeOf(value)));
  PrimitiveUntyped(value);
}

// Encodes by alternative: characters take one to four UTF-8 bytes, decimals go out as
// length-prefixed text, and floats keep their exact bit pattern. 1.0f therefore becomes 00 00 80
// 3F. The final branch takes the plain integers at their own width.
void Writer::PrimitiveUntyped(const Primitive& value) noexcept {
  std::visit(
      [this](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          out_.push_back(v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, char32_t>) {
          PutUtf8(out_, v);
        } else if constexpr (std::is_same_v<T, Decimal>) {
          PutString(out_, v.text);
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
          PutLE(out_, v.ticks);
        } else if constexpr (std::is_same_v<T, DateTime>) {
          PutLE(out_, v.raw);
        } else if constexpr (std::is_same_v<T, float>) {
          PutLE(out_, std::bit_cast<uint32_t>(v));
        } else if constexpr (std::is_same_v<T, double>) {
          PutLE(out_, std::bit_cast<uint64_t>(v));
        } else {
          PutLE(out_, v);
        }
      },
      value);
}

void Writer::MemberReference(int32_t idRef) noexcept {
  PutRecord(out_, RecordType::MemberReference);
  PutLE(out_, idRef);
}

void Writer::ObjectNull() noexcept { PutRecord(out_, RecordType::ObjectNull); }

// Stands for a run of nulls. A count up to 255 fits one byte, so 255 takes two bytes with its tag
// while 256 takes five. The lower bound keeps a negative count from being narrowed to a byte.
void Writer::ObjectNullMultiple(int32_t count) noexcept {
  if (count >= 0 && count < 256) {
    PutRecord(out_, RecordType::ObjectNullMultiple256);
    out_.push_back(static_cast<char>(count));
  } else {
    PutRecord(out_, RecordType::ObjectNullMultiple);
    PutLE(out_, count);
  }
}

// Writes only the header; exactly length values of this type must follow, and the methods that
// append them write no count.
void Writer::ArraySinglePrimitiveHeader(int32_t objectId, int32_t length, PrimitiveType type) noexcept {
  PutRecord(out_, RecordType::ArraySinglePrimitive);
  PutLE(out_, objectId);
  PutLE(out_, length);
  out_.push_back(static_cast<char>(type));
}

void Writer::ArraySingleObjectHeader(int32_t objectId, int32_t length) noexcept {
  PutRecord(out_, RecordType::ArraySingleObject);
  PutLE(out_, objectId);
  PutLE(out_, length);
}

void Writer::ArraySingleStringHeader(int32_t objectId, int32_t length) noexcept {
  PutRecord(out_, RecordType::ArraySingleString);
  PutLE(out_, objectId);
  PutLE(out_, length);
}

// The number of lengths is written as the rank, so a 2 by 3 rectangular array gives rank 2, then 2
// and 3. Lower bounds are written only for the offset kinds and are ignored otherwise; they carry
// no count, so there must be one per dimension.
void Writer::BinaryArrayHeader(int32_t objectId, BinaryArrayType arrayType,
                               std::span<const int32_t> lengths, std::span<const int32_t> lowerBounds,
                               const MemberType& elementType) noexcept {
  PutRecord(out_, RecordType::BinaryArray);
  PutLE(out_, objectId);
  out_.push_back(static_cast<char>(arrayType));
  PutLE(out_, static_cast<int32_t>(lengths.size()));
  for (int32_t length : lengths) PutLE(out_, length);
  const bool offsets = arrayType == BinaryArrayType::SingleOffset ||
                       arrayType == BinaryArrayType::JaggedOffset ||
                       arrayType == BinaryArrayType::RectangularOffset;
  if (offsets) {
    for (int32_t bound : lowerBounds) PutLE(out_, bound);
  }
  out_.push_back(static_cast<char>(elementType.binaryType));
  AdditionalInfo(elementType);
}

void Writer::Fixed(const void* values, size_t count, size_t width) noexcept {
  bulk::AppendFixed(out_, values, count, width);
}

void Writer::PrimitiveValues(const std::vector<bool>& values) noexcept { bulk::AppendBools(out_, values); }

// Appends the elements in bulk where memory layout and wire width agree. vector<bool> has its own
// overload because its packed bits can't form a span. char32_t is arithmetic but excluded, since
// its wire form is variable-width UTF-8; it goes element by element with the struct types.
void Writer::PrimitiveElementValues(const PrimitiveElements& values) noexcept {
  std::visit(
      [this](const auto& v) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        if constexpr (std::is_same_v<T, bool>) {
          PrimitiveValues(v);
        } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, char32_t>) {
          PrimitiveValues(std::span<const T>(v));
        } else {
          for (const T& element : v) PrimitiveUntyped(element);
        }
      },
      values);
}

// bytes is the room wanted beyond what is already written, whereas std::string::reserve takes a
// total.
void Writer::Reserve(size_t bytes) noexcept { out_.reserve(out_.size() + bytes); }

void Writer::MessageEnd() noexcept { PutRecord(out_, RecordType::MessageEnd); }

// The Raw methods append a bare value with no record tag, using the same encodings as the records.
void Writer::RawByte(uint8_t value) noexcept { out_.push_back(static_cast<char>(value)); }
void Writer::RawInt32(int32_t value) noexcept { PutLE(out_, value); }
void Writer::RawString(std::string_view value) noexcept { PutString(out_, value); }

}  // namespace recess::nrbf
