// The general record writer and graph reader, independent of LevelData.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/nrbf/nrbf.h"
#include "streams.h"

namespace recess::nrbf {
namespace {

using testing::Hex;

// Header, library 2, then `body`, then MessageEnd.
template <typename Body>
std::string Stream(int32_t root, Body body) {
  Writer w;
  w.Header(root);
  // Class records in the tests below pass 2 as their library ID, so this must come before the
  // body. Extra libraries in a body take other IDs.
  w.Library(2, "Lib");
  body(w);
  // Ends the stream; bytes after it are refused unless the reader is told to allow them.
  w.MessageEnd();
  return w.Take();
}

const ArrayObject& ArrayAt(const Graph& g, int32_t id) {
  // get_if gives null both for a null pointer and for another kind of object, so a missing ID and
  // a wrong type both end in the exception, which fails the test with the ID in its message. The
  // returned reference points into the graph and is valid only as long as that is.
  const auto* array = std::get_if<ArrayObject>(g.Find(id));
  if (!array) throw std::runtime_error("object " + std::to_string(id) + " is not an array");
  return *array;
}

const ClassObject& ClassAt(const Graph& g, int32_t id) {
  const auto* object = std::get_if<ClassObject>(g.Find(id));
  if (!object) throw std::runtime_error("object " + std::to_string(id) + " is not a class instance");
  return *object;
}

const std::vector<Primitive>& AllPrimitiveKinds() {
  // Static, so the returned reference stays valid and the tests share one list. Signed values sit
  // at or near their limits and characters take one to four UTF-8 bytes, so a wrong width or a
  // lost sign changes the value.
  static const std::vector<Primitive> values = {
      Primitive{true},
      Primitive{false},
      Primitive{uint8_t{0xFE}},
      Primitive{char32_t{'A'}},
      Primitive{char32_t{0xE9}},     // two UTF-8 bytes
      Primitive{char32_t{0x20AC}},   // three
      Primitive{char32_t{0x1F600}},  // four
      Primitive{Decimal{"-12.50"}},
      Primitive{-0.1},
      Primitive{std::numeric_limits<double>::infinity()},
      Primitive{int16_t{-30000}},
      Primitive{int32_t{-123456789}},
      Primitive{std::numeric_limits<int64_t>::min()},
      Primitive{int8_t{-128}},
      Primitive{1.5f},
      Primitive{TimeSpan{-864000000000}},
      Primitive{DateTime{0x48D1234567890ABCLL}},
      Primitive{uint16_t{65535}},
      Primitive{uint32_t{4000000000u}},
      Primitive{std::numeric_limits<uint64_t>::max()},
  };
  return values;
}

TEST(NrbfPrimitives, TypedValuesRoundTripInAnObjectArray) {
  const auto& values = AllPrimitiveKinds();
  const std::string bytes = Stream(1, [&](Writer& w) {
    w.ArraySingleObjectHeader(1, static_cast<int32_t>(values.size()));
    // Each element carries its own type code, which is what lets a single array mix all the kinds.
    for (const auto& v : values) w.MemberPrimitiveTyped(v);
  });
  const auto read = Read(bytes);
  ASSERT_TRUE(read) << read.error;
  const auto& array = ArrayAt(*read.graph, 1);
  ASSERT_EQ(array.elements.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::get<Primitive>(array.elements[i]), values[i]);
  }
}

TEST(NrbfPrimitives, UntypedValuesRoundTripInTypedArraysAndMembers) {
  for (const auto& value : AllPrimitiveKinds()) {
    const PrimitiveType type = TypeOf(value);
    SCOPED_TRACE(static_cast<int>(type));
    const std::string bytes = Stream(1, [&](Writer& w) {
      // Here the bytes of a value carry no type. The reader must take it from the class layout for
      // the member and from the array header for the elements, so a wrong width would shift all
      // that follows.
      const MemberType t[] = {MemberType::Prim(type), MemberType::PrimArray(type)};
      w.ClassWithMembersAndTypes({1, "Holder", {"value", "list"}}, t, 2);
      w.PrimitiveUntyped(value);
      // Refers forward: array 5 is written after the object that holds it.
      w.MemberReference(5);
      w.ArraySinglePrimitiveHeader(5, 2, type);
      w.PrimitiveUntyped(value);
      w.PrimitiveUntyped(value);
    });
    const auto read = Read(bytes);
    ASSERT_TRUE(read) << read.error;
    const auto& holder = ClassAt(*read.graph, 1);
    EXPECT_EQ(std::get<Primitive>(*holder.Member("value")), value);
    const auto& list = ArrayAt(*read.graph, 5);
    EXPECT_EQ(list.elementType, MemberType::Prim(type));
    // Size and At are used because arrays of primitives are kept in a typed vector of their own
    // and leave elements empty.
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(std::get<Primitive>(list.At(0)), value);
    EXPECT_EQ(std::get<Primitive>(list.At(1)), value);
  }
}

// Multi-byte numbers start with their lowest byte, so 0x1234 becomes 34 12 and -2 becomes FE FF FF
// FF. A character is bare UTF-8 without a length, while a Decimal is text behind a length byte:
// "1.5" is 03, then 31 2E 35.
TEST(NrbfPrimitives, EncodingsAreLittleEndianAndCompact) {
  const struct {
    Primitive value;
    const char* hex;
  } cases[] = {
      {true, "01"},
      {int16_t{0x1234}, "3412"},
      {int32_t{-2}, "FEFFFFFF"},
      {int64_t{0x0102030405060708}, "0807060504030201"},
      {1.0, "000000000000F03F"},
      {1.0f, "0000803F"},
      {char32_t{0x20AC}, "E282AC"},
      {Decimal{"1.5"}, "03 312E35"},
  };
  for (const auto& c : cases) {
    Writer w;
    w.PrimitiveUntyped(c.value);
    EXPECT_EQ(w.Bytes(), Hex(c.hex)) << c.hex;
  }
}

TEST(NrbfStrings, LengthPrefixUsesSevenBitGroups) {
  const struct {
    size_t length;
    const char* prefix;
  } cases[] = {{0, "00"}, {1, "01"}, {127, "7F"}, {128, "8001"}, {300, "AC02"}, {16384, "808001"}};
  // Each prefix byte holds seven bits, lowest group first, and its high bit says that another byte
  // follows. 300 is 2 * 128 + 44: the low group 44 is 2C, with the high bit AC, then 02. The
  // lengths 127 and 128 lie on either side of the step from one byte to two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    Writer w;
    w.RawString(text);
    EXPECT_EQ(w.Bytes(), Hex(c.prefix) + text);

    const auto read = Read(Stream(1, [&](Writer& s) { s.ObjectString(1, text); }));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(std::get<StringObject>(*read.graph->Root()).value, text);
  }
}

TEST(NrbfStrings, Utf8TextSurvives) {
  // The text is 8 characters but 14 bytes. The length prefix counts bytes, so a reader that
  // counted characters would stop short.
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  const auto read = Read(Stream(1, [&](Writer& w) { w.ObjectString(1, text); }));
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(std::get<StringObject>(*read.graph->Root()).value, text);
}

TEST(NrbfGraph, HeaderAndLibrariesAreKept) {
  // Root ID 7 differs from the usual 1, so a fixed root would show. The body adds library 9 to the
  // library 2 that Stream writes, and both must be in the map.
  const std::string bytes = Stream(7, [](Writer& w) {
    w.Library(9, "Other, Version=1.0.0.0");
    w.ObjectString(7, "root");
  });
  const auto read = Read(bytes);
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.graph->rootId, 7);
  EXPECT_EQ(read.graph->headerId, -1);
  EXPECT_EQ(read.graph->majorVersion, 1);
  EXPECT_EQ(read.graph->minorVersion, 0);
  EXPECT_EQ(read.graph->libraries, (std::map<int32_t, std::string>{{2, "Lib"}, {9, "Other, Version=1.0.0.0"}}));
}

TEST(NrbfGraph, ForwardAndCyclicReferencesResolve) {
  // Node 1 -> node 3 (written later) -> node 1 again.
  const std::string bytes = Stream(1, [](Writer& w) {
    // The first member is declared as Object, so a record follows for it; the second is an Int32
    // and is written bare.
    const MemberType t[] = {MemberType::Of(BinaryType::Object), MemberType::Prim(PrimitiveType::Int32)};
    w.ClassWithMembersAndTypes({1, "Node", {"next", "value"}}, t, 2);
    w.MemberReference(3);
    w.PrimitiveUntyped(int32_t{10});
    // Object 3 names object 1 as the source of its layout, so only the values follow, in the same
    // member order.
    w.ClassWithId(3, 1);
    w.MemberReference(1);
    w.PrimitiveUntyped(int32_t{30});
  });
  const auto read = Read(bytes);
  ASSERT_TRUE(read) << read.error;
  const auto& first = ClassAt(*read.graph, 1);
  const auto& second = ClassAt(*read.graph, 3);
  // References stay as IDs in the graph, so the cycle needs no special handling and the reader
  // need not have seen object 3 when it meets the first reference.
  EXPECT_EQ(std::get<Reference>(*first.Member("next")).id, 3);
  EXPECT_EQ(std::get<Reference>(*second.Member("next")).id, 1);
  EXPECT_EQ(std::get<Primitive>(*second.Member("value")), Primitive{int32_t{30}});
  EXPECT_EQ(second.Name(), "Node");
  EXPECT_EQ(first.metadata, second.metadata);  // ClassWithId shares the layout
  EXPECT_EQ(first.Member("missing"), nullptr);
}

TEST(NrbfGraph, InlineObjectsBecomeReferences) {
  // A struct member written inline with a negative ID, a string inline, and a
  // library introduced just before the inline object that needs it.
  const std::string bytes = Stream(1, [](Writer& w) {
    const MemberType outer[] = {MemberType{BinaryType::Class, PrimitiveType::Int32, "Point", 4},
                                MemberType::Of(BinaryType::String)};
    w.Library(4, "Geometry");
    w.ClassWithMembersAndTypes({1, "Outer", {"where", "label"}}, outer, 2);
    const MemberType point[] = {MemberType::Prim(PrimitiveType::Single), MemberType::Prim(PrimitiveType::Single)};
    // This record stands where the value of "where" is due. The reader must register the library
    // and still treat the next record as that value.
    w.Library(6, "Late");
    w.ClassWithMembersAndTypes({-5, "Point", {"x", "y"}}, point, 6);
    w.PrimitiveUntyped(1.0f);
    w.PrimitiveUntyped(2.0f);
    w.ObjectString(8, "spawn");
  });
  const auto read = Read(bytes);
  ASSERT_TRUE(read) << read.error;
  const auto& outer = ClassAt(*read.graph, 1);
  // The ID is taken from the member's reference, so the test does not depend on how the reader
  // numbers an inline object.
  const auto& point = ClassAt(*read.graph, std::get<Reference>(*outer.Member("where")).id);
  EXPECT_EQ(point.Name(), "Point");
  // The member type named library 4 but the object's own record names 6, and the record decides.
  EXPECT_EQ(point.metadata->libraryId, 6);
  EXPECT_EQ(std::get<Primitive>(*point.Member("y")), Primitive{2.0f});
  const auto* label = read.graph->Find(std::get<Reference>(*outer.Member("label")).id);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::get<StringObject>(*label).value, "spawn");
}

TEST(NrbfGraph, SystemClassesAndUntypedMembers) {
  const std::string bytes = Stream(1, [](Writer& w) {
    w.ArraySingleObjectHeader(1, 2);
    const MemberType t[] = {MemberType::Prim(PrimitiveType::Int64)};
    // System classes have no library ID in their record, which is why the reader leaves libraryId
    // empty.
    w.SystemClassWithMembersAndTypes({3, "System.Ticker", {"ticks"}}, t);
    w.PrimitiveUntyped(int64_t{99});
    // Written without member types, so each member has to be a full record: a primitive with its
    // type code, then a null.
    w.SystemClassWithMembers({4, "System.Pair", {"a", "b"}});
    w.MemberPrimitiveTyped(int16_t{5});
    w.ObjectNull();
  });
  const auto read = Read(bytes);
  ASSERT_TRUE(read) << read.error;
  const auto& ticker = ClassAt(*read.graph, 3);
  EXPECT_FALSE(ticker.metadata->libraryId.has_value());
  EXPECT_EQ(std::get<Primitive>(*ticker.Member("ticks")), Primitive{int64_t{99}});
  const auto& pair = ClassAt(*read.graph, 4);
  EXPECT_FALSE(pair.metadata->types.has_value());
  EXPECT_EQ(std::get<Primitive>(*pair.Member("a")), Primitive{int16_t{5}});
  EXPECT_TRUE(std::holds_alternative<Null>(*pair.Member("b")));
}

TEST(NrbfGraph, CallerSuppliesMemberTypesOfUntypedClasses) {
  // As .NET writes a class without member types: the Int32 and Boolean are bare.
  const std::string bytes = Stream(1, [](Writer& w) {
    w.ClassWithMembers({1, "Score", {"points", "label", "won"}}, 2);
    // Each byte 0A is a complete ObjectNull record. Without member types three of them fill the
    // three members, and the fourth and all that follows are out of place.
    w.PrimitiveUntyped(int32_t{0x0A0A0A0A});
    w.ObjectString(3, "best");
    w.PrimitiveUntyped(true);
  });
  EXPECT_FALSE(Read(bytes));  // read as records, the bare Int32 reads as ObjectNull records

  std::vector<std::string> asked;
  ReadOptions options;
  options.memberTypes = [&](const ClassInfo& info) -> std::optional<std::vector<MemberType>> {
    // Recording the names shows that the callback is consulted exactly once, for the one class
    // that has no types in the stream.
    asked.push_back(info.name);
    return std::vector<MemberType>{MemberType::Prim(PrimitiveType::Int32), MemberType::Of(BinaryType::String),
                                   MemberType::Prim(PrimitiveType::Boolean)};
  };
  const auto read = Read(bytes, options);
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(asked, std::vector<std::string>{"Score"});
  const auto& score = ClassAt(*read.graph, 1);
  // Tells supplied types apart from types the stream itself declared.
  EXPECT_FALSE(score.metadata->typesFromStream);
  EXPECT_EQ(std::get<Primitive>(*score.Member("points")), Primitive{int32_t{0x0A0A0A0A}});
  EXPECT_EQ(std::get<Primitive>(*score.Member("won")), Primitive{true});

  options.memberTypes = [](const ClassInfo&) -> std::optional<std::vector<MemberType>> {
    // One type for three members must be refused with both counts in the message, not applied to
    // the first member alone.
    return std::vector<MemberType>{MemberType::Prim(PrimitiveType::Int32)};
  };
  const auto mismatched = Read(bytes, options);
  EXPECT_FALSE(mismatched);
  EXPECT_NE(mismatched.error.find("member types for all 3 members of class Score, 1 were supplied"),
            std::string::npos)
      << mismatched.error;
}

TEST(NrbfArrays, NullRunsExpandToNulls) {
  const struct {
    int32_t run;
    // Runs up to 255 use record 0D with a one-byte count; longer ones use 0E with a four-byte
    // count, lowest byte first. So 256 is 00 01 00 00 and 1000 is E8 03 00 00.
    const char* recordHex;
  } cases[] = {{1, "0D01"}, {255, "0DFF"}, {256, "0E00010000"}, {1000, "0EE8030000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    Writer one;
    one.ObjectNullMultiple(c.run);
    EXPECT_EQ(one.Bytes(), Hex(c.recordHex));

    const auto read = Read(Stream(1, [&](Writer& w) {
      // The run sits between two known elements, so expanding it to the wrong length would move or
      // lose the last one.
      w.ArraySingleStringHeader(1, c.run + 2);
      w.ObjectString(3, "first");
      w.ObjectNullMultiple(c.run);
      w.MemberReference(3);
    }));
    ASSERT_TRUE(read) << read.error;
    const auto& array = ArrayAt(*read.graph, 1);
    ASSERT_EQ(array.elements.size(), static_cast<size_t>(c.run) + 2);
    EXPECT_EQ(array.elementType.binaryType, BinaryType::String);
    EXPECT_EQ(std::get<Reference>(array.elements.front()).id, 3);
    // Nulls fill indexes 1 to run, so this is the last of them, just before the closing reference.
    EXPECT_TRUE(std::holds_alternative<Null>(array.elements[static_cast<size_t>(c.run)]));
    EXPECT_EQ(std::get<Reference>(array.elements.back()).id, 3);
  }
}

TEST(NrbfArrays, BinaryArrayFormsKeepTypeAndBound) {
  const int32_t len[] = {3};
  // Passed for each form, but only the offset form keeps it; the others must read back a bound of
  // 0.
  const int32_t bound[] = {-2};
  const struct {
    const char* name;
    BinaryArrayType type;
    MemberType element;
    int32_t expectedBound;
  } cases[] = {
      {"single primitive", BinaryArrayType::Single, MemberType::Prim(PrimitiveType::UInt16), 0},
      {"offset primitive", BinaryArrayType::SingleOffset, MemberType::Prim(PrimitiveType::UInt16), -2},
      {"single string", BinaryArrayType::Single, MemberType::Of(BinaryType::String), 0},
      {"single object", BinaryArrayType::Single, MemberType::Of(BinaryType::Object), 0},
      {"jagged", BinaryArrayType::Jagged, MemberType::PrimArray(PrimitiveType::Byte), 0},
      {"class elements", BinaryArrayType::Single, MemberType{BinaryType::Class, PrimitiveType::Int32, "Item", 2}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Stream(1, [&](Writer& w) {
      w.BinaryArrayHeader(1, c.type, len, bound, c.element);
      for (int i = 0; i < 3; ++i) {
        // Primitive elements are bare values 0, 1000 and 2000. The other forms hold a reference, a
        // null and a reference, since their elements are records.
        if (c.element.binaryType == BinaryType::Primitive) {
          w.PrimitiveUntyped(static_cast<uint16_t>(i * 1000));
        } else if (i == 1) {
          w.ObjectNull();
        } else {
          w.MemberReference(10);
        }
      }
      // Gives the references a target. It is an empty byte array whatever the declared element
      // type, and it follows the array, so the references point forward.
      if (c.element.binaryType != BinaryType::Primitive) w.ArraySinglePrimitiveHeader(10, 0, PrimitiveType::Byte);
    });
    const auto read = Read(bytes);
    ASSERT_TRUE(read) << read.error;
    const auto& array = ArrayAt(*read.graph, 1);
    EXPECT_EQ(array.elementType, c.element);
    EXPECT_EQ(array.lowerBound, c.expectedBound);
    ASSERT_EQ(array.Size(), 3u);
    if (c.element.binaryType == BinaryType::Primitive) {
      EXPECT_EQ(std::get<Primitive>(array.At(2)), Primitive{uint16_t{2000}});
    } else {
      EXPECT_TRUE(std::holds_alternative<Null>(array.elements[1]));
      EXPECT_EQ(std::get<Reference>(array.elements[2]).id, 10);
    }
  }
}

TEST(NrbfOptions, LimitsAndTrailingBytesAreConfigurable) {
  const std::string bytes = Stream(1, [](Writer& w) {
    w.ArraySinglePrimitiveHeader(1, 10, PrimitiveType::Byte);
    for (uint8_t i = 0; i < 10; ++i) w.PrimitiveUntyped(i);
  });
  ASSERT_TRUE(Read(bytes));

  ReadOptions few;
  // One below the ten elements, so the limit is crossed by the smallest possible amount.
  few.maxValues = 9;
  const auto limited = Read(bytes, few);
  EXPECT_FALSE(limited);
  EXPECT_NE(limited.error.find("at most 9 values"), std::string::npos) << limited.error;

  // A single byte after MessageEnd is enough for a refusal by default.
  EXPECT_FALSE(Read(bytes + "x"));
  ReadOptions lenient;
  lenient.allowTrailingBytes = true;
  EXPECT_TRUE(Read(bytes + "x", lenient));

  // Three levels of inline object arrays.
  const std::string nested = Stream(1, [](Writer& w) {
    // Each array has one slot, filled by the array written next; the null fills the innermost one.
    w.ArraySingleObjectHeader(1, 1);
    w.ArraySingleObjectHeader(3, 1);
    w.ArraySingleObjectHeader(4, 1);
    w.ObjectNull();
  });
  ReadOptions shallow;
  // The same bytes pass under the default limit, so the failure comes from this setting and not
  // from the stream.
  shallow.maxDepth = 2;
  EXPECT_TRUE(Read(nested));
  const auto deep = Read(nested, shallow);
  EXPECT_FALSE(deep);
  EXPECT_NE(deep.error.find("nested at most 2"), std::string::npos) << deep.error;
}

}  // namespace
}  // namespace recess::nrbf
