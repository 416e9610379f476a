// The MS-NRBF reader: bytes in, an object graph out (nrbf.h); any failure is an offset and what
// was expected there. The graph is bounded by ReadOptions: its values by maxValues, its depth by
// maxDepth.
//
// Sections, in order:
//   record kinds            RecordName, IsPrimitiveType, IsObjectRecord, MinSize, Utf8Sequence
//   the parser              class Parser: bounds first (Need, LE, Count, Claim), then one method
//                           per part of a record: String, PrimitiveValue, NewObjectId, Library,
//                           Info and TypeInfo (class metadata), Object, Class, Array, Elements,
//                           ValueRecord (member values), and Run (the record loop and the checks
//                           once MessageEnd is reached)
//   the graph               ClassObject::Member, ElementsOf, ArrayObject, Graph::Find
//   the entry point         Read

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <bit>
#include <new>
#include <set>
#include <utility>

#include "platform/nrbf/bulk.h"
#include "platform/nrbf/nrbf.h"

namespace recess::nrbf {
namespace {

// The table is indexed by the record type byte, so its order must match the wire numbering. It has
// 18 entries: type 11 gives "MessageEnd (11)", while type 18 falls past the end and gives "unknown
// record type 18".
std::string RecordName(uint8_t type) {
  static constexpr const char* kNames[] = {
      "SerializationHeaderRecord", "ClassWithId",        "SystemClassWithMembers",
      "ClassWithMembers",          "SystemClassWithMembersAndTypes", "ClassWithMembersAndTypes",
      "BinaryObjectString",        "BinaryArray",        "MemberPrimitiveTyped",
      "MemberReference",           "ObjectNull",         "MessageEnd",
      "BinaryLibrary",             "ObjectNullMultiple256", "ObjectNullMultiple",
      "ArraySinglePrimitive",      "ArraySingleObject",  "ArraySingleString",
  };
  if (type < std::size(kNames)) return std::string(kNames[type]) + " (" + std::to_string(type) + ")";
  return "unknown record type " + std::to_string(type);
}

// Callers test the raw byte here before casting it to PrimitiveType, so a stray number from the
// stream is rejected first.
bool IsPrimitiveType(uint8_t t) { return t >= 1 && t <= 16 && t != 4; }

/// Records that define an object (a string, a class instance or an array) and get an id.
bool IsObjectRecord(uint8_t t) {
  // The two callers, Run and ValueRecord, use this to choose between Object and an error. A kind
  // added here also needs a case in Object, or it ends there as "expected an object record".
  switch (static_cast<RecordType>(t)) {
    case RecordType::BinaryObjectString:
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString:
      return true;
    default:
      return false;
  }
}

// Fewest bytes one value of the type takes, to bound counts by what remains.
size_t MinSize(PrimitiveType type) {
  // The default covers the one-byte types and the variable-width ones. A Char has at least one
  // UTF-8 byte, and a Decimal at least its length prefix byte, so 1 is a true lower bound for
  // both. Too high a value here would make PrimitiveElementsOf refuse valid arrays.
  switch (type) {
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    default:
      return 1;
  }
}

// Length of the valid UTF-8 sequence starting s[0], or 0 if it is not valid.
size_t Utf8Sequence(std::string_view s, char32_t* decoded) {
  // s must not be empty, since s[0] is read before any length check. It may run on past the
  // sequence: only the first one is examined, which lets PrimitiveValue pass the whole rest of the
  // input. decoded may be null when only the length matters, and is written only on success.
  const auto b0 = static_cast<uint8_t>(s[0]);
  size_t len;
  char32_t c;
  if (b0 < 0x80) {
    if (decoded) *decoded = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    // Lead bytes 0xC0 and 0xC1 are left out because two bytes starting with them could only encode
    // values below 0x80, which one byte already covers. That is why the overlong test further down
    // needs no case for length 2.
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For E2 82 AC, c starts as 0x02, becomes 0x82 and then
    // 0x20AC, and the function returns 3.
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((len == 3 && c < 0x800) || (len == 4 && c < 0x10000) || c > 0x10FFFF ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    // Examples of what stops here: E0 80 80 decodes to 0 in three bytes, ED A0 80 decodes to the
    // surrogate 0xD800, and F4 90 80 80 decodes to 0x110000.
    return 0;
  }
  if (decoded) *decoded = c;
  return len;
}

// One Parser serves one Run, because the id sets, the budget and the pending references are not
// reset. Methods return false on failure, and callers pass that straight up to Run, so pos_ and
// partly filled outputs mean nothing afterwards. The nesting Object, Class or Array, ValueRecord,
// Object is real recursion on the call stack, which is why depth is passed along it.
class Parser {
 public:
  Parser(std::string_view in, const ReadOptions& options)
      : in_(in), options_(options), valuesLeft_(options.maxValues) {}

  bool Run(Graph& graph);
  const std::string& Error() const { return error_; }
  /// After a successful run: the bytes left after MessageEnd.
  size_t Remaining() const { return in_.size() - pos_; }

 private:
  // Only the first message is kept, as it is the one nearest the cause. The constant false lets
  // callers write "return Fail(...)" in one step.
  [[gnu::noinline, gnu::cold]] bool Fail(size_t at, const std::string& what) {
    if (error_.empty()) error_ = "offset " + std::to_string(at) + ": " + what;
    return false;
  }

  bool Need(size_t n, const char* what) {
    // Comparing n with what remains, rather than pos_ + n with the size, cannot overflow however
    // large n is.
    if (Remaining() >= n) [[likely]] return true;
    return Truncated(n, what);
  }

  // Out of line so the checks on every value stay small enough to inline.
  [[gnu::noinline, gnu::cold]] bool Truncated(size_t n, const char* what) {
    return Fail(pos_, std::string("truncated, expected ") + what + " (" + std::to_string(n) +
                          " bytes, " + std::to_string(Remaining()) + " remain)");
  }

  // Building the value byte by byte gives the same result on any host byte order and needs no
  // alignment. The bits are gathered unsigned and cast at the end: 2C 01 read as int16_t gives
  // 300, and FE FF gives 0xFFFE, which becomes -2.
  template <typename T>
  bool LE(T& out, const char* what) {
    if (!Need(sizeof(T), what)) return false;
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
      bits |= static_cast<std::make_unsigned_t<T>>(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
    }
    out = static_cast<T>(bits);
    pos_ += sizeof(T);
    return true;
  }

  /// Reads one little-endian integer of type T into a primitive value.
  template <class T>
  bool Take(Primitive& out, const char* what) {
    // T decides which alternative the variant ends up holding, so calls name it explicitly:
    // Take<int8_t> leaves an int8_t, not a wider integer. PrimitiveElementsOf and ArrayObject::At
    // count on the same exact match of types.
    T v;
    if (!LE(v, what)) return false;
    out = v;
    return true;
  }

  bool Byte(uint8_t& out, const char* what) { return LE(out, what); }
  bool Int32(int32_t& out, const char* what) { return LE(out, what); }

  // Callers cast the result to size_t, where a negative value would turn into a huge count, so the
  // sign is settled here. Zero is accepted. The offset is saved before reading so that the error
  // points at the count and not past it.
  bool Count(int32_t& out, const char* what) {
    const size_t at = pos_;
    if (!Int32(out, what)) return false;
    if (out < 0) return Fail(at, std::string("expected a non-negative ") + what + ", found " +
                                     std::to_string(out));
    return true;
  }

  // Claims slots from the value budget so null runs cannot inflate the graph.
  bool Claim(size_t count, size_t at) {
    // The budget covers the whole stream, not one record. With maxValues 100, a class of 40
    // members and an array of 60 elements use it up, and a further array of one element fails.
    // Testing before subtracting keeps valuesLeft_ from wrapping.
    if (count > valuesLeft_) {
      return Fail(at, "expected at most " + std::to_string(options_.maxValues) +
                          " values in the stream, this record needs " + std::to_string(count) + " more");
    }
    valuesLeft_ -= count;
    return true;
  }

  bool String(std::string& out, const char* what);
  bool PrimitiveTypeByte(PrimitiveType& out, const char* what);
  bool PrimitiveValue(PrimitiveType type, Primitive& out);
  bool NewObjectId(int32_t& out, const char* what);
  bool LibraryUse(int32_t& out);
  bool Library();
  bool Info(ClassInfo& info);
  bool AdditionalInfo(MemberType& type);
  bool TypeInfo(size_t count, std::vector<MemberType>& types);
  bool Object(uint8_t type, size_t at, int depth, int32_t& id);
  bool Class(uint8_t type, size_t at, int depth, int32_t& id);
  bool Array(uint8_t type, int depth, int32_t& id);
  bool Elements(int32_t length, size_t at, int depth, std::vector<Value>& out);
  bool PrimitiveElementsOf(PrimitiveType type, int32_t length, size_t at, PrimitiveElements& out);
  bool ValueRecord(int depth, size_t slots, bool inArray, std::vector<Value>& out);

  // A view of the caller's bytes, which must outlive the parser. Strings are copied out of it into
  // the graph, so the graph does not depend on it.
  std::string_view in_;
  size_t pos_ = 0;
  // Held by reference, so the options must also live until Run has returned.
  const ReadOptions& options_;
  // Slots still available to Claim. It starts at maxValues and only goes down.
  size_t valuesLeft_;
  std::string error_;
  // Set by Run before any record is read. Library, Object, Class and Array write through it and do
  // not test it for null.
  Graph* graph_ = nullptr;
  // Holds an id from the moment its record starts, while graph_->objects gets the object only once
  // its body is complete. Without this set, an inner object could reuse the id of the object still
  // being read around it.
  std::set<int32_t> ids_;
  // Class layouts by the id of the record that carried them. The pointers are shared with the
  // ClassObject instances, so a layout outlives the parser as long as an instance uses it.
  std::map<int32_t, std::shared_ptr<const ClassMetadata>> metadata_;
  std::vector<std::pair<int32_t, size_t>> references_;  // id, offset of the reference
  // LibraryId and the offset where it was read, held until the end of Run like the references.
  std::vector<std::pair<int32_t, size_t>> libraryUses_;
};

// Reads a length of one to five bytes, then that many bytes of UTF-8. The length counts bytes, not
// characters, and zero gives an empty string. pos_ moves past the text only after it has been
// validated, so a UTF-8 error can name the exact offset as pos_ + i.
bool Parser::String(std::string& out, const char* what) {
  const size_t at = pos_;
  uint32_t length = 0;
  for (int i = 0;; ++i) {
    uint8_t b;
    if (!Byte(b, "LengthPrefixedString length")) return false;
    // Five 7-bit groups are enough for a non-negative Int32; the fifth may use 3 bits.
    if (i == 4 && b > 0x07) return Fail(at, std::string("expected a length prefix of at most 5 bytes for ") + what);
    // Low groups come first and the high bit means another byte follows. For AC 02 the first byte
    // gives 44 and the second adds 2 << 7 = 256, so the length is 300. Because the fifth byte is
    // at most 0x07, its high bit is clear and the loop ends there.
    length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) break;
  }
  // This must come before substr, which would quietly shorten the view to what remains instead of
  // failing.
  if (length > Remaining()) {
    return Fail(at, std::string("expected ") + std::to_string(length) + " bytes of " + what + ", " +
                        std::to_string(Remaining()) + " remain");
  }
  const std::string_view text = in_.substr(pos_, length);
  // Names are almost always ASCII: skip it eight bytes at a time.
  size_t ascii = 0;
  // The mask picks the top bit of each byte, so byte order does not matter, and memcpy allows any
  // alignment. On a non-ASCII byte the loop stops at the start of that word. Everything before it
  // was ASCII, so the slower loop below resumes on a sequence boundary. That loop also takes the
  // last bytes of a text whose length is not a multiple of eight.
  for (; ascii + 8 <= text.size(); ascii += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + ascii, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  for (size_t i = ascii; i < text.size();) {
    const size_t n = Utf8Sequence(text.substr(i), nullptr);
    if (n == 0) return Fail(pos_ + i, std::string("expected UTF-8 in ") + what);
    i += n;
  }
  out.assign(text);
  pos_ += length;
  return true;
}

bool Parser::PrimitiveTypeByte(PrimitiveType& out, const char* what) {
  const size_t at = pos_;
  uint8_t t;
  if (!Byte(t, what)) return false;
  if (!IsPrimitiveType(t)) {
    return Fail(at, std::string("expected ") + what + " (a primitive type 1-16 other than 4), found " +
                        std::to_string(t));
  }
  out = static_cast<PrimitiveType>(t);
  return true;
}

// Reads one value of a type that is already known, with no type byte in front. It serves typed
// class members, MemberPrimitiveTyped records and the variable-width elements of primitive arrays.
bool Parser::PrimitiveValue(PrimitiveType type, Primitive& out) {
  switch (type) {
    case PrimitiveType::Boolean: {
      uint8_t v;
      if (!Byte(v, "Boolean value")) return false;
      // Any non-zero byte counts as true. The comparison also makes the variant hold a bool rather
      // than a uint8_t.
      out = v != 0;
      return true;
    }
    case PrimitiveType::Byte: {
      uint8_t v;
      if (!Byte(v, "Byte value")) return false;
      out = v;
      return true;
    }
    case PrimitiveType::SByte: return Take<int8_t>(out, "SByte value");
    case PrimitiveType::Char: {
      if (!Need(1, "Char value")) return false;
      char32_t c = 0;
      // Need(1) above meets the non-empty precondition of Utf8Sequence. The width comes from the
      // lead byte, so a Char takes one to four bytes, and one cut off by the end of input is
      // reported as bad UTF-8.
      const size_t n = Utf8Sequence(in_.substr(pos_), &c);
      if (n == 0) return Fail(pos_, "expected a UTF-8 encoded Char value");
      pos_ += n;
      out = c;
      return true;
    }
    case PrimitiveType::Decimal: {
      Decimal d;
      // The value stays text, so no digits are lost to a binary type. Only the length and the
      // UTF-8 are checked, which leaves parsing the number to whoever uses it.
      if (!String(d.text, "Decimal value")) return false;
      out = std::move(d);
      return true;
    }
    case PrimitiveType::Double: {
      uint64_t bits;
      if (!LE(bits, "Double value")) return false;
      // The bit pattern is carried over unchanged, so negative zero and infinities arrive as they
      // were written.
      out = std::bit_cast<double>(bits);
      return true;
    }
    case PrimitiveType::Single: {
      uint32_t bits;
      if (!LE(bits, "Single value")) return false;
      out = std::bit_cast<float>(bits);
      return true;
    }
    case PrimitiveType::Int16: return Take<int16_t>(out, "Int16 value");
    case PrimitiveType::Int32: return Take<int32_t>(out, "Int32 value");
    case PrimitiveType::Int64: return Take<int64_t>(out, "Int64 value");
    case PrimitiveType::UInt16: return Take<uint16_t>(out, "UInt16 value");
    case PrimitiveType::UInt32: return Take<uint32_t>(out, "UInt32 value");
    case PrimitiveType::UInt64: return Take<uint64_t>(out, "UInt64 value");
    case PrimitiveType::TimeSpan: {
      int64_t v;
      if (!LE(v, "TimeSpan value")) return false;
      // The 64 bits are stored as read, with no range check or conversion. DateTime below is
      // handled the same way.
      out = TimeSpan{v};
      return true;
    }
    case PrimitiveType::DateTime: {
      int64_t v;
      if (!LE(v, "DateTime value")) return false;
      out = DateTime{v};
      return true;
    }
    // These two have no value bytes to read. The type can come from options_.memberTypes, which
    // does not go through PrimitiveTypeByte, so the case needs an error of its own.
    case PrimitiveType::Null:
    case PrimitiveType::String:
      break;
  }
  return Fail(pos_, "expected a primitive type with a value");
}

// Reserves the id as soon as it is read, before the body of the record. Objects, strings and
// arrays share one set, so an array cannot take the id of an earlier string.
bool Parser::NewObjectId(int32_t& out, const char* what) {
  const size_t at = pos_;
  if (!Int32(out, what)) return false;
  // Negative IDs are allowed for objects nobody references; references must be positive.
  if (out == 0) return Fail(at, std::string("expected a non-zero ") + what);
  if (!ids_.insert(out).second) {
    return Fail(at, std::string("expected a unique ") + what + ", " + std::to_string(out) +
                        " is already used");
  }
  return true;
}

bool Parser::LibraryUse(int32_t& out) {
  const size_t at = pos_;
  if (!Int32(out, "LibraryId")) return false;
  // The library need not have been seen yet, so only the use is noted and Run checks it after
  // MessageEnd. An id of 0 fails there, because Library refuses to define it.
  libraryUses_.emplace_back(out, at);
  return true;
}

bool Parser::Library() {
  const size_t at = pos_;
  int32_t id;
  if (!Int32(id, "LibraryId")) return false;
  if (id == 0) return Fail(at, "expected a non-zero LibraryId");
  std::string name;
  if (!String(name, "LibraryName")) return false;
  // emplace leaves an existing entry alone and reports false, so a repeated id is an error and
  // does not replace the first name.
  if (!graph_->libraries.emplace(id, std::move(name)).second) {
    return Fail(at, "expected a unique LibraryId, " + std::to_string(id) + " is already used");
  }
  return true;
}

// The order of reads is the wire order: ObjectId, Name, MemberCount, then the names. The id is
// reserved here, so Class must not call NewObjectId again for records that carry their own
// metadata.
bool Parser::Info(ClassInfo& info) {
  if (!NewObjectId(info.objectId, "class ObjectId")) return false;
  if (!String(info.name, "class Name")) return false;
  const size_t at = pos_;
  int32_t count;
  if (!Count(count, "MemberCount")) return false;
  // Every member name takes at least one byte.
  if (static_cast<size_t>(count) > Remaining()) {
    return Fail(at, "expected " + std::to_string(count) + " member names, only " +
                        std::to_string(Remaining()) + " bytes remain");
  }
  info.memberNames.resize(static_cast<size_t>(count));
  for (auto& name : info.memberNames) {
    if (!String(name, "member name")) return false;
  }
  return true;
}

// How many bytes follow depends on binaryType, which must be set before the call. The last four
// kinds take none, and a wrong choice would shift every later read.
bool Parser::AdditionalInfo(MemberType& type) {
  switch (type.binaryType) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      return PrimitiveTypeByte(type.primitive, "additional type info");
    case BinaryType::SystemClass:
      return String(type.className, "system class name");
    case BinaryType::Class:
      return String(type.className, "class type name") && LibraryUse(type.libraryId);
    case BinaryType::String:
    case BinaryType::Object:
    case BinaryType::ObjectArray:
    case BinaryType::StringArray:
      return true;
  }
  return false;
}

bool Parser::TypeInfo(size_t count, std::vector<MemberType>& types) {
  // Each member has one type byte, so this one check covers the direct reads of in_[pos_] in the
  // first loop and bounds the resize.
  if (!Need(count, "binary type of each member")) return false;
  types.resize(count);
  for (auto& type : types) {
    const auto b = static_cast<uint8_t>(in_[pos_]);
    if (b > 7) return Fail(pos_, "expected a binary type 0-7, found " + std::to_string(b));
    type.binaryType = static_cast<BinaryType>(b);
    ++pos_;
  }
  // A second loop is needed because the stream holds all the type bytes first and then the extra
  // data in the same order. For members typed Primitive, String, Primitive there are three type
  // bytes, then two primitive type bytes, with nothing for the String.
  for (auto& type : types) {
    if (!AdditionalInfo(type)) return false;
  }
  return true;
}

bool Parser::Object(uint8_t type, size_t at, int depth, int32_t& id) {
  // Top-level records arrive with depth 1 and inline ones with one more than their parent. With
  // maxDepth 2, an object inside a top-level object is read and one inside that fails. Strings
  // count as a level too.
  if (depth > options_.maxDepth) {
    return Fail(at, "expected objects nested at most " + std::to_string(options_.maxDepth) + " deep");
  }
  switch (static_cast<RecordType>(type)) {
    case RecordType::BinaryObjectString: {
      if (!NewObjectId(id, "string ObjectId")) return false;
      StringObject object;
      if (!String(object.value, "string value")) return false;
      graph_->objects.emplace(id, std::move(object));
      return true;
    }
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
      return Class(type, at, depth, id);
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString:
      return Array(type, depth, id);
    default:
      return Fail(at, "expected an object record, found " + RecordName(type));
  }
}

// Gets the layout first, from an earlier record or from this one, then reads one value per member
// in the order of the names. at is the offset of the record's type byte and is used for errors
// about the record as a whole.
bool Parser::Class(uint8_t type, size_t at, int depth, int32_t& id) {
  std::shared_ptr<const ClassMetadata> metadata;
  const auto record = static_cast<RecordType>(type);
  if (record == RecordType::ClassWithId) {
    if (!NewObjectId(id, "ClassWithId ObjectId")) return false;
    const size_t metaAt = pos_;
    int32_t metadataId;
    if (!Int32(metadataId, "MetadataId")) return false;
    // Only records that carry their own member names are entered in metadata_. A MetadataId must
    // therefore name one of those, not another ClassWithId object, even if that has the same
    // class.
    auto found = metadata_.find(metadataId);
    if (found == metadata_.end()) {
      return Fail(metaAt, "expected the MetadataId of an earlier class record, found " +
                              std::to_string(metadataId));
    }
    metadata = found->second;
  } else {
    auto fresh = std::make_shared<ClassMetadata>();
    if (!Info(fresh->info)) return false;
    const bool typed = record == RecordType::ClassWithMembersAndTypes ||
                       record == RecordType::SystemClassWithMembersAndTypes;
    if (typed) {
      fresh->types.emplace();
      fresh->typesFromStream = true;
      if (!TypeInfo(fresh->info.memberNames.size(), *fresh->types)) return false;
    } else if (options_.memberTypes) {
      // These records carry names but no types, so the caller's hook may supply them. If it
      // returns nothing, each member is read as a value record. A table of the wrong size has to
      // be refused because the member loop indexes it by member number.
      fresh->types = options_.memberTypes(fresh->info);
      if (fresh->types && fresh->types->size() != fresh->info.memberNames.size()) {
        return Fail(at, "expected member types for all " + std::to_string(fresh->info.memberNames.size()) +
                            " members of class " + fresh->info.name + ", " +
                            std::to_string(fresh->types->size()) + " were supplied");
      }
    }
    // The LibraryId comes after the member names and any type info, so it can be read only now.
    // The two system class records have none, and libraryId stays empty for them.
    if (record == RecordType::ClassWithMembersAndTypes || record == RecordType::ClassWithMembers) {
      fresh->libraryId.emplace();
      if (!LibraryUse(*fresh->libraryId)) return false;
    }
    id = fresh->info.objectId;
    // Registered before the members are read, so a ClassWithId nested inside the first instance
    // can already name this layout, as happens with a linked list written inline.
    metadata_.emplace(id, fresh);
    metadata = std::move(fresh);
  }

  const size_t count = metadata->info.memberNames.size();
  // Charged for each instance, since a short ClassWithId record can bring in a layout with many
  // members.
  if (!Claim(count, at)) return false;
  ClassObject object;
  object.metadata = metadata;
  object.members.reserve(std::min(count, Remaining()));
  for (size_t i = 0; i < count; ++i) {
    // A member declared primitive is stored as bare value bytes with no record type in front.
    // Everything else starts with a record type byte and goes through ValueRecord, with a single
    // slot and null runs refused. Both branches add exactly one entry, which keeps members lined
    // up with memberNames.
    if (metadata->types && (*metadata->types)[i].binaryType == BinaryType::Primitive) {
      Primitive value;
      if (!PrimitiveValue((*metadata->types)[i].primitive, value)) return false;
      object.members.emplace_back(std::move(value));
    } else if (!ValueRecord(depth, 1, false, object.members)) {
      return false;
    }
  }
  // Added only once its members are complete, so inline children enter the graph before their
  // parent.
  graph_->objects.emplace(id, std::move(object));
  return true;
}

// Each case reads its own header and sets elementType and length. The shared tail then picks
// packed primitives or value records. lengthAt is where the length was read, so that errors about
// size point there.
bool Parser::Array(uint8_t type, int depth, int32_t& id) {
  const auto record = static_cast<RecordType>(type);
  if (!NewObjectId(id, "array ObjectId")) return false;
  ArrayObject array;
  int32_t length = 0;
  size_t lengthAt = pos_;
  switch (record) {
    case RecordType::ArraySinglePrimitive:
      if (!Count(length, "array Length")) return false;
      array.elementType.binaryType = BinaryType::Primitive;
      if (!PrimitiveTypeByte(array.elementType.primitive, "array primitive type")) return false;
      break;
    case RecordType::ArraySingleObject:
      if (!Count(length, "array Length")) return false;
      array.elementType.binaryType = BinaryType::Object;
      break;
    case RecordType::ArraySingleString:
      if (!Count(length, "array Length")) return false;
      array.elementType.binaryType = BinaryType::String;
      break;
    default: {  // BinaryArray
      const size_t typeAt = pos_;
      uint8_t arrayType;
      if (!Byte(arrayType, "BinaryArrayTypeEnum")) return false;
      if (arrayType > 5) {
        return Fail(typeAt, "expected a BinaryArrayTypeEnum 0-5, found " + std::to_string(arrayType));
      }
      const size_t rankAt = pos_;
      int32_t rank;
      if (!Int32(rank, "array Rank")) return false;
      if (rank != 1) {
        return Fail(rankAt, "expected a single-dimension array (Rank 1), found Rank " + std::to_string(rank));
      }
      // In this record the length comes after the array type and the rank, so the offset taken at
      // the top has to be replaced.
      lengthAt = pos_;
      if (!Count(length, "array Length")) return false;
      const auto t = static_cast<BinaryArrayType>(arrayType);
      // The offset kinds have one LowerBound per dimension. The rank is known to be 1 here, so
      // exactly one Int32 follows; the other kinds have none.
      if (t == BinaryArrayType::SingleOffset || t == BinaryArrayType::JaggedOffset ||
          t == BinaryArrayType::RectangularOffset) {
        if (!Int32(array.lowerBound, "array LowerBound")) return false;
      }
      const size_t elementAt = pos_;
      uint8_t binaryType;
      if (!Byte(binaryType, "array element binary type")) return false;
      if (binaryType > 7) {
        return Fail(elementAt, "expected a binary type 0-7, found " + std::to_string(binaryType));
      }
      array.elementType.binaryType = static_cast<BinaryType>(binaryType);
      if (!AdditionalInfo(array.elementType)) return false;
      break;
    }
  }
  // Decided by the element type, not the record kind, so a BinaryArray of primitives also takes
  // the packed path.
  if (array.IsPrimitive()) {
    if (!PrimitiveElementsOf(array.elementType.primitive, length, lengthAt, array.primitives)) return false;
  } else if (!Elements(length, lengthAt, depth, array.elements)) {
    return false;
  }
  graph_->objects.emplace(id, std::move(array));
  return true;
}

bool Parser::PrimitiveElementsOf(PrimitiveType type, int32_t length, size_t at, PrimitiveElements& out) {
  const auto count = static_cast<size_t>(length);
  const size_t need = MinSize(type);
  // Dividing what remains avoids the overflow that count * need could cause. With Int64 and 20
  // bytes left, 20 / 8 is 2, so a count of 3 is refused. This check is also what allows the bulk
  // reads below to go without Need.
  if (count > Remaining() / need) {
    return Fail(at, "expected " + std::to_string(count) + " elements of at least " + std::to_string(need) +
                        " bytes, only " + std::to_string(Remaining()) + " bytes remain");
  }
  if (!Claim(count, at)) return false;
  // Selects the vector type, and std::visit then takes T from it. ElementsOf and PrimitiveValue
  // must agree on the C++ type for each PrimitiveType, or std::get<T> below would throw.
  out = ElementsOf(type);
  const char* src = in_.data() + pos_;
  return std::visit(
      [&](auto& values) {
        using T = typename std::decay_t<decltype(values)>::value_type;
        if constexpr (std::is_same_v<T, bool>) {
          bulk::ReadBools(src, count, values);
          // Booleans take one byte each in the stream, whatever the packing inside
          // std::vector<bool>, so pos_ moves by count.
          pos_ += count;
          return true;
        } else if constexpr (std::is_same_v<T, char32_t> || std::is_same_v<T, Decimal>) {
          // Variable width: one at a time, each checked against what remains.
          values.reserve(count);
          for (size_t i = 0; i < count; ++i) {
            Primitive value;
            if (!PrimitiveValue(type, value)) return false;
            values.push_back(std::move(std::get<T>(value)));
          }
          return true;
        } else {
          static_assert(std::is_trivially_copyable_v<T>);
          bulk::ReadFixed(src, count, values);
          // Advances by the size of the C++ type, while the check above used MinSize. The two must
          // be equal for each fixed-width type, or pos_ could pass the end of the input.
          pos_ += count * sizeof(T);
          return true;
        }
      },
      out);
}

bool Parser::Elements(int32_t length, size_t at, int depth, std::vector<Value>& out) {
  const auto count = static_cast<size_t>(length);
  if (!Claim(count, at)) return false;
  // Null runs let a valid array have more elements than bytes left, so the length is not refused
  // here. It only limits the reservation: a claimed length of a million with 50 bytes left
  // reserves 50 slots.
  out.reserve(std::min(count, Remaining()));
  // One record may fill several slots, so the loop counts elements rather than records.
  // ValueRecord adds at least one on success and no more than the slots it is given, so the loop
  // ends and the subtraction does not wrap.
  while (out.size() < count) {
    if (!ValueRecord(depth, count - out.size(), true, out)) return false;
  }
  return true;
}

// Reads one value record and appends its values to out. The caller has already claimed the slots,
// so nothing is charged to the budget here. It loops only to step over BinaryLibrary records,
// which add no value.
bool Parser::ValueRecord(int depth, size_t slots, bool inArray, std::vector<Value>& out) {
  for (;;) {
    const size_t at = pos_;
    uint8_t type;
    if (!Byte(type, inArray ? "an element value record" : "a member value record")) return false;
    switch (static_cast<RecordType>(type)) {
      case RecordType::BinaryLibrary:
        // A library may be introduced just before the inline object that needs it.
        if (!Library()) return false;
        continue;
      case RecordType::ObjectNull:
        out.emplace_back(Null{});
        return true;
      case RecordType::ObjectNullMultiple256:
      case RecordType::ObjectNullMultiple: {
        if (!inArray) return Fail(at, "expected a member value record, found " + RecordName(type));
        const size_t countAt = pos_;
        size_t count;
        if (type == static_cast<uint8_t>(RecordType::ObjectNullMultiple256)) {
          uint8_t n;
          if (!Byte(n, "NullCount")) return false;
          count = n;
        } else {
          int32_t n;
          if (!Int32(n, "NullCount")) return false;
          // A negative count becomes 0, so the single test below rejects it together with a real
          // zero.
          count = n < 0 ? 0 : static_cast<size_t>(n);
        }
        // With 10 elements and 4 already read, slots is 6: a NullCount of 6 finishes the array and
        // 7 fails. Refusing zero ensures that each record makes progress.
        if (count == 0 || count > slots) {
          return Fail(countAt, "expected a NullCount from 1 to the " + std::to_string(slots) +
                                   " elements left");
        }
        out.insert(out.end(), count, Value{Null{}});
        return true;
      }
      case RecordType::MemberReference: {
        const size_t idAt = pos_;
        int32_t id;
        if (!Int32(id, "IdRef")) return false;
        if (id <= 0) return Fail(idAt, "expected a positive IdRef, found " + std::to_string(id));
        // The target may appear later in the stream or still be under construction, as in a cycle,
        // so the id is only noted with its offset and looked up at the end of Run.
        references_.emplace_back(id, idAt);
        out.emplace_back(Reference{id});
        return true;
      }
      case RecordType::MemberPrimitiveTyped: {
        PrimitiveType primitive;
        if (!PrimitiveTypeByte(primitive, "MemberPrimitiveTyped type")) return false;
        Primitive value;
        if (!PrimitiveValue(primitive, value)) return false;
        out.emplace_back(std::move(value));
        return true;
      }
      default: {
        if (!IsObjectRecord(type)) {
          return Fail(at, std::string("expected ") + (inArray ? "an element" : "a member") +
                              " value record, found " + RecordName(type));
        }
        int32_t id;
        // The child goes into the graph's object map, and the slot receives only a Reference to
        // it. Inline and referenced objects thus look the same to users of the graph. The id is
        // not added to references_, since the object has just been stored.
        if (!Object(type, at, depth + 1, id)) return false;
        out.emplace_back(Reference{id});
        return true;
      }
    }
  }
}

bool Parser::Run(Graph& graph) {
  graph_ = &graph;
  uint8_t type;
  if (!Byte(type, "SerializationHeaderRecord")) return false;
  if (type != static_cast<uint8_t>(RecordType::SerializationHeader)) {
    return Fail(0, "expected SerializationHeaderRecord (0), found " + RecordName(type));
  }
  const size_t rootAt = pos_;
  if (!Int32(graph.rootId, "RootId") || !Int32(graph.headerId, "HeaderId")) return false;
  const size_t versionAt = pos_;
  if (!Int32(graph.majorVersion, "MajorVersion") || !Int32(graph.minorVersion, "MinorVersion")) {
    return false;
  }
  // The sign and the version are tested once the whole header is read, using the saved offsets.
  // Whether the root exists can be known only after all records are in.
  if (graph.rootId <= 0) return Fail(rootAt, "expected a positive RootId, found " + std::to_string(graph.rootId));
  if (graph.majorVersion != 1 || graph.minorVersion != 0) {
    return Fail(versionAt, "expected version 1.0, found " + std::to_string(graph.majorVersion) + "." +
                               std::to_string(graph.minorVersion));
  }

  for (;;) {
    const size_t at = pos_;
    if (!Byte(type, "a record or MessageEnd")) return false;
    // MessageEnd is the only way out of this loop that leads to success. Input that stops without
    // it fails in Byte as truncated.
    if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
    if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
      if (!Library()) return false;
      continue;
    }
    if (!IsObjectRecord(type)) {
      return Fail(at, "expected an object record, BinaryLibrary or MessageEnd, found " + RecordName(type));
    }
    int32_t id;
    if (!Object(type, at, 1, id)) return false;
  }
  if (Remaining() != 0 && !options_.allowTrailingBytes) {
    return Fail(pos_, "expected the stream to end after MessageEnd, " + std::to_string(Remaining()) +
                          " bytes follow");
  }

  // The ids can be resolved only now, because references may point forward. After this loop, Find
  // succeeds for each Reference held in the graph. The offset saved with each id makes the error
  // point at the reference itself.
  for (const auto& [id, at] : references_) {
    if (!graph.objects.contains(id)) {
      return Fail(at, "expected IdRef " + std::to_string(id) + " to name an object in the stream");
    }
  }
  for (const auto& [id, at] : libraryUses_) {
    if (!graph.libraries.contains(id)) {
      return Fail(at, "expected LibraryId " + std::to_string(id) + " to name a BinaryLibrary");
    }
  }
  if (!graph.objects.contains(graph.rootId)) {
    return Fail(rootAt, "expected RootId " + std::to_string(graph.rootId) + " to name an object");
  }
  return true;
}

}  // namespace

// Compares names one by one, so the cost grows with the number of members. If a name occurs twice,
// the first wins. The pointer leads into this object's members and is valid only while they stay
// unchanged; null means there is no such name.
const Value* ClassObject::Member(std::string_view name) const {
  const auto& names = metadata->info.memberNames;
  for (size_t i = 0; i < names.size() && i < members.size(); ++i) {
    if (names[i] == name) return &members[i];
  }
  return nullptr;
}

// Returns an empty vector whose element type stands for the primitive type. Int32 shares the final
// return with Null and String, which have no array form of their own.
PrimitiveElements ElementsOf(PrimitiveType type) noexcept {
  switch (type) {
    case PrimitiveType::Boolean: return std::vector<bool>{};
    case PrimitiveType::Byte: return std::vector<uint8_t>{};
    case PrimitiveType::Char: return std::vector<char32_t>{};
    case PrimitiveType::Decimal: return std::vector<Decimal>{};
    case PrimitiveType::Double: return std::vector<double>{};
    case PrimitiveType::Int16: return std::vector<int16_t>{};
    case PrimitiveType::Int64: return std::vector<int64_t>{};
    case PrimitiveType::SByte: return std::vector<int8_t>{};
    case PrimitiveType::Single: return std::vector<float>{};
    case PrimitiveType::TimeSpan: return std::vector<TimeSpan>{};
    case PrimitiveType::DateTime: return std::vector<DateTime>{};
    case PrimitiveType::UInt16: return std::vector<uint16_t>{};
    case PrimitiveType::UInt32: return std::vector<uint32_t>{};
    case PrimitiveType::UInt64: return std::vector<uint64_t>{};
    case PrimitiveType::Int32:
    case PrimitiveType::Null:
    case PrimitiveType::String:
      break;
  }
  return std::vector<int32_t>{};
}

// An array uses either elements or primitives, depending on its element type, so the unused one
// must not be consulted.
size_t ArrayObject::Size() const noexcept {
  if (!IsPrimitive()) return elements.size();
  return std::visit([](const auto& values) { return values.size(); }, primitives);
}

// i counts from zero over the stored elements, and lowerBound is not applied. An index past the
// end throws std::out_of_range from at().
Value ArrayObject::At(size_t i) const {
  if (!IsPrimitive()) return elements.at(i);
  return std::visit(
      [i](const auto& values) -> Value {
        using T = typename std::decay_t<decltype(values)>::value_type;
        // The type is named explicitly so that the value keeps its exact alternative; a uint8_t
        // element comes back as a uint8_t, not as another integer type.
        return Primitive(std::in_place_type<T>, values.at(i));
      },
      primitives);
}

// Gives null for an id that is not in the graph. The pointer refers to the graph's own storage, so
// it must not be used after the graph is gone.
const Object* Graph::Find(int32_t id) const {
  auto found = objects.find(id);
  return found == objects.end() ? nullptr : &found->second;
}

// The graph is built in a local and moved into the result only when Run succeeds, so a failed read
// yields an error and no partial graph. Exceptions, including any thrown by the memberTypes hook,
// are turned into an error text here because the function is noexcept.
ReadResult Read(std::string_view bytes, const ReadOptions& options) noexcept {
  ReadResult result;
  try {
    Parser parser(bytes, options);
    Graph graph;
    if (parser.Run(graph)) {
      result.graph = std::move(graph);
      // Non-zero only if allowTrailingBytes was set, since Run otherwise fails on leftover bytes.
      // It tells the caller where the message ended within a larger buffer.
      result.trailingBytes = parser.Remaining();
    } else {
      result.error = parser.Error();
    }
  } catch (const std::bad_alloc&) {
    result.graph.reset();
    result.error = "out of memory while reading the stream";
  } catch (...) {
    result.graph.reset();
    result.error = "internal error while reading the stream";
  }
  return result;
}

}  // namespace recess::nrbf
