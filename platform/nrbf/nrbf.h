#pragma once
// MS-NRBF (.NET Remoting Binary Format): a record-level writer and a reader that
// builds the object graph. Used for save files that .NET's BinaryFormatter reads
// and writes, so both sides must agree byte for byte on the records.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace recess::nrbf {

enum class RecordType : uint8_t {
  SerializationHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryArrayType : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

/// Decimal travels as its invariant-culture text, e.g. "12.50".
struct Decimal {
  std::string text;
  bool operator==(const Decimal&) const = default;
};
struct TimeSpan {
  int64_t ticks = 0;
  bool operator==(const TimeSpan&) const = default;
};
/// Ticks in the low 62 bits, DateTimeKind in the top two, kept as written.
struct DateTime {
  int64_t raw = 0;
  bool operator==(const DateTime&) const = default;
};

/// One primitive value; the alternative decides the PrimitiveType.
using Primitive = std::variant<bool, uint8_t, char32_t, Decimal, double, int16_t, int32_t, int64_t,
                               int8_t, float, TimeSpan, DateTime, uint16_t, uint32_t, uint64_t>;

PrimitiveType TypeOf(const Primitive& value) noexcept;

/// The elements of a primitive array, kept contiguous so they are read and
/// written in bulk. Alternatives match Primitive's, index for index.
using PrimitiveElements =
    std::variant<std::vector<bool>, std::vector<uint8_t>, std::vector<char32_t>, std::vector<Decimal>,
                 std::vector<double>, std::vector<int16_t>, std::vector<int32_t>, std::vector<int64_t>,
                 std::vector<int8_t>, std::vector<float>, std::vector<TimeSpan>, std::vector<DateTime>,
                 std::vector<uint16_t>, std::vector<uint32_t>, std::vector<uint64_t>>;

/// Empty elements of the given type (Null and String have none: Int32 then).
PrimitiveElements ElementsOf(PrimitiveType type) noexcept;

/// Binary type of a member or array element plus its additional info.
struct MemberType {
  BinaryType binaryType = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray only
  std::string className;                           // SystemClass and Class only
  int32_t libraryId = 0;                           // Class only

  static MemberType Of(BinaryType type) { return MemberType{type, PrimitiveType::Int32, {}, 0}; }
  static MemberType Prim(PrimitiveType type) { return MemberType{BinaryType::Primitive, type, {}, 0}; }
  static MemberType PrimArray(PrimitiveType type) {
    return MemberType{BinaryType::PrimitiveArray, type, {}, 0};
  }
  bool operator==(const MemberType&) const = default;
};

struct ClassInfo {
  int32_t objectId = 0;
  std::string name;
  std::vector<std::string> memberNames;
};

/// Layout of a class as first written; ClassWithId records share it.
struct ClassMetadata {
  ClassInfo info;                                  // objectId is the metadata ID
  /// From the stream, or for the *WithMembers forms from ReadOptions::memberTypes.
  std::optional<std::vector<MemberType>> types;
  bool typesFromStream = false;
  std::optional<int32_t> libraryId;                // absent for system classes
};

// ---------------------------------------------------------------------------
// Writer

/// Appends records exactly as asked. It does not check that the stream makes
/// sense as a whole, so tests can also build broken streams with it.
class Writer {
 public:
  void Header(int32_t rootId, int32_t headerId = -1, int32_t major = 1, int32_t minor = 0) noexcept;
  void Library(int32_t libraryId, std::string_view name) noexcept;
  void ClassWithMembersAndTypes(const ClassInfo& info, std::span<const MemberType> types,
                                int32_t libraryId) noexcept;
  void ClassWithMembers(const ClassInfo& info, int32_t libraryId) noexcept;
  void SystemClassWithMembersAndTypes(const ClassInfo& info, std::span<const MemberType> types) noexcept;
  void SystemClassWithMembers(const ClassInfo& info) noexcept;
  void ClassWithId(int32_t objectId, int32_t metadataId) noexcept;
  void ObjectString(int32_t objectId, std::string_view value) noexcept;
  void MemberPrimitiveTyped(const Primitive& value) noexcept;
  /// A value whose type the enclosing class or array record already gave.
  void PrimitiveUntyped(const Primitive& value) noexcept;
  void MemberReference(int32_t idRef) noexcept;
  void ObjectNull() noexcept;
  /// ObjectNullMultiple256 when the count fits a byte, ObjectNullMultiple otherwise.
  void ObjectNullMultiple(int32_t count) noexcept;
  /// Element values follow with PrimitiveUntyped.
  void ArraySinglePrimitiveHeader(int32_t objectId, int32_t length, PrimitiveType type) noexcept;
  /// Element records follow (values, references, nulls).
  void ArraySingleObjectHeader(int32_t objectId, int32_t length) noexcept;
  void ArraySingleStringHeader(int32_t objectId, int32_t length) noexcept;
  /// Lower bounds are written only for the *Offset array types.
  void BinaryArrayHeader(int32_t objectId, BinaryArrayType arrayType, std::span<const int32_t> lengths,
                         std::span<const int32_t> lowerBounds, const MemberType& elementType) noexcept;
  void MessageEnd() noexcept;

  /// Element values of a primitive array in one go, the same bytes as one
  /// PrimitiveUntyped per element. They follow an array header of that type.
  void PrimitiveValues(std::span<const uint8_t> values) noexcept { Fixed(values.data(), values.size(), 1); }
  void PrimitiveValues(std::span<const int8_t> values) noexcept { Fixed(values.data(), values.size(), 1); }
  void PrimitiveValues(std::span<const int16_t> values) noexcept { Fixed(values.data(), values.size(), 2); }
  void PrimitiveValues(std::span<const uint16_t> values) noexcept { Fixed(values.data(), values.size(), 2); }
  void PrimitiveValues(std::span<const int32_t> values) noexcept { Fixed(values.data(), values.size(), 4); }
  void PrimitiveValues(std::span<const uint32_t> values) noexcept { Fixed(values.data(), values.size(), 4); }
  void PrimitiveValues(std::span<const float> values) noexcept { Fixed(values.data(), values.size(), 4); }
  void PrimitiveValues(std::span<const int64_t> values) noexcept { Fixed(values.data(), values.size(), 8); }
  void PrimitiveValues(std::span<const uint64_t> values) noexcept { Fixed(values.data(), values.size(), 8); }
  void PrimitiveValues(std::span<const double> values) noexcept { Fixed(values.data(), values.size(), 8); }
  void PrimitiveValues(const std::vector<bool>& values) noexcept;
  /// Elements of any primitive type, e.g. those of an array read back.
  void PrimitiveElementValues(const PrimitiveElements& values) noexcept;

  /// Room for this many more bytes, so a large stream grows its buffer once.
  void Reserve(size_t bytes) noexcept;

  // Raw pieces, for streams no record call can produce.
  void RawByte(uint8_t value) noexcept;
  void RawInt32(int32_t value) noexcept;
  void RawString(std::string_view value) noexcept;  // LengthPrefixedString

  const std::string& Bytes() const noexcept { return out_; }
  std::string Take() noexcept { return std::move(out_); }

 private:
  void Info(const ClassInfo& info);
  void TypeInfo(std::span<const MemberType> types);
  void AdditionalInfo(const MemberType& type);
  // `count` values of `width` bytes each, in host order, written little-endian.
  void Fixed(const void* values, size_t count, size_t width) noexcept;
  std::string out_;
};

// ---------------------------------------------------------------------------
// Object graph

struct Null {
  bool operator==(const Null&) const = default;
};
struct Reference {
  int32_t id = 0;
  bool operator==(const Reference&) const = default;
};
/// A member or element value. Objects written inline (strings, nested classes,
/// arrays) are entered into the graph and appear here as a Reference too.
using Value = std::variant<Null, Primitive, Reference>;

struct ClassObject {
  std::shared_ptr<const ClassMetadata> metadata;
  std::vector<Value> members;  // in metadata->info.memberNames order

  const std::string& Name() const { return metadata->info.name; }
  /// Null when no member has this name.
  const Value* Member(std::string_view name) const;
};

struct StringObject {
  std::string value;
};

struct ArrayObject {
  MemberType elementType;
  int32_t lowerBound = 0;
  /// Arrays whose elementType is Primitive hold their values here, typed;
  /// `elements` is then empty.
  PrimitiveElements primitives;
  /// Every other array: one value per element.
  std::vector<Value> elements;

  bool IsPrimitive() const { return elementType.binaryType == BinaryType::Primitive; }
  size_t Size() const noexcept;
  /// Element i (< Size()) as a Value, whichever way it is held.
  Value At(size_t i) const;
};

using Object = std::variant<ClassObject, StringObject, ArrayObject>;

struct Graph {
  int32_t rootId = 0;
  int32_t headerId = 0;
  int32_t majorVersion = 0;
  int32_t minorVersion = 0;
  std::map<int32_t, std::string> libraries;
  std::map<int32_t, Object> objects;

  /// Null when no object has this ID.
  const Object* Find(int32_t id) const;
  const Object* Root() const { return Find(rootId); }
};

struct ReadOptions {
  /// Member types of a class written without them (ClassWithMembers,
  /// SystemClassWithMembers). Serializers write primitive members of such
  /// classes without a type, trusting the reader to know the class, so only the
  /// caller can say how to parse them. Without an answer every member is read
  /// as a record. The vector must have one entry per member name.
  std::function<std::optional<std::vector<MemberType>>(const ClassInfo&)> memberTypes;
  /// Ceiling on member and element values in one stream. Null runs can claim
  /// many slots from a few bytes, so byte counts alone cannot bound the graph.
  size_t maxValues = size_t{1} << 20;
  /// Inline objects nest by recursion; deeper streams are refused.
  int maxDepth = 64;
  /// Bytes after MessageEnd make the stream unreadable unless allowed; when allowed they are
  /// skipped unread, as .NET's BinaryFormatter stops at MessageEnd.
  bool allowTrailingBytes = false;
};

struct ReadResult {
  std::optional<Graph> graph;
  /// Why the stream is unreadable: "offset N: expected ...". Empty on success.
  std::string error;
  /// Bytes after MessageEnd that were skipped (only with allowTrailingBytes).
  size_t trailingBytes = 0;
  explicit operator bool() const { return graph.has_value(); }
};

/// Parses a whole stream, from SerializationHeaderRecord to MessageEnd, and
/// checks that every reference (forward ones included) names an object.
ReadResult Read(std::string_view bytes, const ReadOptions& options = {}) noexcept;

}  // namespace recess::nrbf
