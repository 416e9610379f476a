// Damaged and hostile input: every case must be refused with a reason, never crash
// and never allocate by what a count claims rather than by what the bytes hold.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "platform/nrbf/level_data_file.h"
#include "platform/nrbf/nrbf.h"
#include "streams.h"

namespace recess::nrbf {
namespace {

using testing::BuildLevelData;
using testing::Hex;
using testing::LevelDataShape;
using testing::SampleRecord;

// Runs body on a fresh Writer and returns the bytes it wrote. Nothing is added around them, so a
// body writes its own header and MessageEnd and can leave either out to make a broken stream.
std::string Build(const std::function<void(Writer&)>& body) {
  Writer w;
  body(w);
  return w.Take();
}

// Writes 26 bytes: 17 for the header (a type byte and four Int32s) and 9 for the library (type
// byte, Int32 ID, length byte, "Lib"). The next record therefore starts at offset 26, which one
// expected error below spells out. Class records that follow name library 2.
void Prologue(Writer& w, int32_t root = 1) {
  w.Header(root);
  w.Library(2, "Lib");
}

// The types stand in the same order as the names in kLevelInfo, so a change to one list needs the
// same change in the other. The vector is static, so iterators from separate calls belong to one
// container, which the "missing member" case relies on when it takes the first three.
const std::vector<MemberType>& LevelTypes() {
  static const std::vector<MemberType> types = {
      MemberType::PrimArray(PrimitiveType::Int32), MemberType::Prim(PrimitiveType::Int32),
      MemberType::PrimArray(PrimitiveType::Boolean), MemberType::Prim(PrimitiveType::Boolean)};
  return types;
}

// ID 1 is the default root of Prologue, which makes this class instance the root object.
const ClassInfo kLevelInfo{1, "LevelData", {"Stars", "highScore", "Levels", "IsGameStartedFirstTime"}};

// A LevelData root whose arrays are given by the caller (IDs 3 and 4).
std::string LevelWith(const std::function<void(Writer&)>& arrays, int32_t starsRef = 3,
                      int32_t levelsRef = 4) {
  // Both references are written before the arrays they name, so a reader can't judge them until
  // later records have been read. The values follow the order of LevelTypes: reference, Int32,
  // reference, Boolean.
  return Build([&](Writer& w) {
    Prologue(w);
    w.ClassWithMembersAndTypes(kLevelInfo, LevelTypes(), 2);
    w.MemberReference(starsRef);
    w.PrimitiveUntyped(int32_t{1});
    w.MemberReference(levelsRef);
    w.PrimitiveUntyped(true);
    arrays(w);
    w.MessageEnd();
  });
}

// IDs 3 and 4 match the default references in LevelWith. The result is a valid file with one star
// value, 2, and one level, false, from which other cases are cut or extended.
void GoodArrays(Writer& w) {
  w.ArraySinglePrimitiveHeader(3, 1, PrimitiveType::Int32);
  w.PrimitiveUntyped(int32_t{2});
  w.ArraySinglePrimitiveHeader(4, 1, PrimitiveType::Boolean);
  w.PrimitiveUntyped(false);
}

// name and reason are plain pointers and must point at string literals, because the vectors
// holding these structs are returned from the functions that build them. The bytes are owned.
struct Hostile {
  const char* name;
  std::string bytes;
  const char* reason;  // a piece of the expected error
};

// Streams broken at the record level: the general reader refuses them.
std::vector<Hostile> BrokenStreams() {
  const std::string good = LevelWith(GoodArrays);
  return {
      {"empty input", "", "offset 0: truncated"},
      {"not a header first", Hex("0B"), "offset 0: expected SerializationHeaderRecord"},
      {"version 2.0", Build([](Writer& w) { w.Header(1, -1, 2, 0); }), "offset 9: expected version 1.0"},
      {"root ID zero", Build([](Writer& w) {
         // The stream is otherwise complete, so the root ID is the one thing to object to.
         w.Header(0);
         w.MessageEnd();
       }),
       "positive RootId"},
      {"root ID names nothing", Build([](Writer& w) {
         // The header names root 5 while the one object present has ID 1. That can be known only
         // once the whole stream has been read.
         Prologue(w, 5);
         w.ObjectString(1, "x");
         w.MessageEnd();
       }),
       "RootId 5"},
      {"no MessageEnd", good.substr(0, good.size() - 1), "expected a record or MessageEnd"},
      {"unknown record type at top level", Build([](Writer& w) {
         Prologue(w);
         w.RawByte(0x2A);
       }),
       "offset 26: expected an object record, BinaryLibrary or MessageEnd, found unknown record type 42"},
      {"method call record", Build([](Writer& w) {
         Prologue(w);
         w.RawByte(21);
       }),
       "unknown record type 21"},
      {"MemberReference at top level", Build([](Writer& w) {
         Prologue(w);
         w.MemberReference(1);
       }),
       "found MemberReference (9)"},
      {"unknown record type as member value", Build([](Writer& w) {
         Prologue(w);
         w.ClassWithMembers({1, "C", {"a"}}, 2);
         w.RawByte(0x63);
       }),
       "expected a member value record, found unknown record type 99"},
      {"null run as a class member", Build([](Writer& w) {
         Prologue(w);
         w.ClassWithMembers({1, "C", {"a", "b"}}, 2);
         // The run covers exactly the two members a and b, yet it must be refused: null runs stand
         // for array elements, and a class member needs a value record of its own.
         w.ObjectNullMultiple(2);
       }),
       "expected a member value record, found ObjectNullMultiple256"},
      {"huge primitive element count", Build([](Writer& w) {
         Prologue(w);
         // The claim is 2147483647 × 8 bytes, about 17 GB, while 4 bytes follow. The reader must
         // compare the count with the bytes left before it reserves room.
         w.ArraySinglePrimitiveHeader(1, INT32_MAX, PrimitiveType::Int64);
         w.RawInt32(0);
       }),
       "expected 2147483647 elements of at least 8 bytes"},
      {"negative element count", Build([](Writer& w) {
         Prologue(w);
         w.ArraySinglePrimitiveHeader(1, -1, PrimitiveType::Byte);
       }),
       "non-negative array Length"},
      {"huge object array of null runs", Build([](Writer& w) {
         Prologue(w);
         w.ArraySingleObjectHeader(1, INT32_MAX);
         // The run matches the array length exactly, so comparing the two counts finds nothing
         // wrong. A handful of bytes would still expand to over two billion elements, which is why
         // the length is also held against what the stream contains.
         w.ObjectNullMultiple(INT32_MAX);
         w.MessageEnd();
       }),
       "values in the stream"},
      {"null run longer than the array", Build([](Writer& w) {
         Prologue(w);
         w.ArraySingleObjectHeader(1, 3);
         // One more null than the array has room for: 4 against 3. Accepting it would write past
         // the declared length.
         w.ObjectNullMultiple(4);
         w.MessageEnd();
       }),
       "NullCount from 1 to the 3 elements left"},
      {"empty null run", Build([](Writer& w) {
         Prologue(w);
         w.ArraySingleObjectHeader(1, 3);
         // A run of zero fills no element, so the reader would go round without getting nearer to
         // the end of the array.
         w.ObjectNullMultiple(0);
       }),
       "NullCount from 1"},
      {"huge string length", Build([](Writer& w) {
         Prologue(w);
         // Record type 6 is a string object, written by hand so that its length prefix can
         // disagree with its text.
         w.RawByte(6);
         w.RawInt32(1);
         // The prefix holds 7 bits per byte, lowest first: four 0xFF bytes give 28 set bits and
         // 0x07 adds three more, making 2^31 - 1 = 2147483647. Three bytes of text follow.
         w.RawByte(0xFF); w.RawByte(0xFF); w.RawByte(0xFF); w.RawByte(0xFF); w.RawByte(0x07);
         w.RawString("abc");
       }),
       "expected 2147483647 bytes of string value"},
      {"six-byte length prefix", Build([](Writer& w) {
         Prologue(w);
         w.RawByte(6);
         w.RawInt32(1);
         // The high bit says another byte follows. All five bytes have it set, so the prefix would
         // run into a sixth byte, beyond what an Int32 length may use.
         for (int i = 0; i < 5; ++i) w.RawByte(0x80);
         w.RawByte(0x01);
       }),
       "length prefix of at most 5 bytes"},
      {"invalid UTF-8 in a class name", Build([](Writer& w) {
         Prologue(w);
         // 0xC3 opens a two-byte sequence and needs a byte from 0x80 to 0xBF next, but "(" is
         // 0x28.
         w.ClassWithMembers({1, "Bad\xC3(", {}}, 2);
         w.MessageEnd();
       }),
       "expected UTF-8 in class Name"},
      {"overlong UTF-8", Build([](Writer& w) {
         Prologue(w);
         // C0 AF spells "/" in two bytes where one is enough. A decoder that just joins the bits
         // would accept it, so this case needs a check for the shortest form.
         w.ObjectString(1, "\xC0\xAF");
         w.MessageEnd();
       }),
       "expected UTF-8"},
      {"huge member count", Build([](Writer& w) {
         Prologue(w);
         // Record type 3 is ClassWithMembers. It is written field by field because ClassInfo takes
         // a list of names and no separate count, so it can't express a count that differs from
         // the list.
         w.RawByte(3);
         w.RawInt32(1);
         w.RawString("C");
         // 0x40000000 is 1073741824 names, with a single one-letter name behind it.
         w.RawInt32(0x40000000);
         w.RawString("a");
       }),
       "expected 1073741824 member names"},
      {"negative member count", Build([](Writer& w) {
         Prologue(w);
         w.RawByte(3);
         w.RawInt32(1);
         w.RawString("C");
         w.RawInt32(-4);
       }),
       "non-negative MemberCount"},
      {"object ID zero", LevelWith([](Writer& w) {
         // The zero ID must be reported first, although references 3 and 4 are left without
         // targets too.
         w.ArraySinglePrimitiveHeader(0, 0, PrimitiveType::Int32);
       }),
       "non-zero array ObjectId"},
      {"negative ID referenced", LevelWith([](Writer& w) {
         // An array with ID -3 really is in the stream, so the reference would resolve if it were
         // looked up. The refusal has to come from the sign of the reference itself.
         w.ArraySinglePrimitiveHeader(-3, 0, PrimitiveType::Int32);
         w.ArraySinglePrimitiveHeader(4, 0, PrimitiveType::Boolean);
       }, -3),
       "positive IdRef, found -3"},
      {"duplicate object IDs", LevelWith([](Writer& w) {
         w.ArraySinglePrimitiveHeader(3, 0, PrimitiveType::Int32);
         // The second array differs in element type, but IDs are shared by all objects whatever
         // their type. Accepting it would leave reference 3 with two possible targets.
         w.ArraySinglePrimitiveHeader(3, 0, PrimitiveType::Boolean);
       }),
       "unique array ObjectId, 3 is already used"},
      {"array reusing the root's ID", LevelWith([](Writer& w) {
         w.ArraySinglePrimitiveHeader(1, 0, PrimitiveType::Int32);
       }),
       "1 is already used"},
      {"reference to a missing object", LevelWith([](Writer& w) {
         // Reference 3 resolves and reference 4 does not. Since valid files also refer forward,
         // this can be told only after the last record.
         w.ArraySinglePrimitiveHeader(3, 0, PrimitiveType::Int32);
       }),
       "IdRef 4 to name an object"},
      {"duplicate library ID", Build([](Writer& w) {
         Prologue(w);
         // A different name doesn't help: the ID alone must be unique.
         w.Library(2, "Again");
       }),
       "unique LibraryId"},
      {"undefined library", Build([](Writer& w) {
         // Prologue is left out here, so no library at all is defined when the class names number
         // 8.
         w.Header(1);
         w.ClassWithMembers({1, "C", {}}, 8);
         w.MessageEnd();
       }),
       "LibraryId 8 to name a BinaryLibrary"},
      {"ClassWithId before its metadata", Build([](Writer& w) {
         Prologue(w);
         // This record borrows names and types from the earlier class record numbered 40. Without
         // that record the reader can't know how many member values follow.
         w.ClassWithId(1, 40);
       }),
       "MetadataId of an earlier class record, found 40"},
      {"binary type out of range", Build([](Writer& w) {
         Prologue(w);
         // Record type 5 is ClassWithMembersAndTypes, built by hand as ID, name, member count and
         // member name, so that the next byte is the binary type of member a.
         w.RawByte(5);
         w.RawInt32(1);
         w.RawString("C");
         w.RawInt32(1);
         w.RawString("a");
         w.RawByte(9);
       }),
       "binary type 0-7, found 9"},
      {"primitive type 4", Build([](Writer& w) {
         Prologue(w);
         // The cast puts a number into the type byte that the named enumerators are not used for
         // here; the reader must check the byte before choosing an element size.
         w.ArraySinglePrimitiveHeader(1, 1, static_cast<PrimitiveType>(4));
       }),
       "primitive type 1-16 other than 4), found 4"},
      {"String as array element primitive", Build([](Writer& w) {
         Prologue(w);
         w.ArraySinglePrimitiveHeader(1, 1, PrimitiveType::String);
       }),
       "found 18"},
      {"two-dimensional BinaryArray", Build([](Writer& w) {
         Prologue(w);
         // Two lengths of 2 make a well-formed 2 × 2 header, refused for its rank and not for
         // damage.
         const int32_t lengths[] = {2, 2};
         w.BinaryArrayHeader(1, BinaryArrayType::Rectangular, lengths, {}, MemberType::Prim(PrimitiveType::Byte));
       }),
       "found Rank 2"},
      {"bad UTF-8 Char", Build([](Writer& w) {
         Prologue(w);
         w.ArraySinglePrimitiveHeader(1, 1, PrimitiveType::Char);
         w.RawByte(0xFF);
       }),
       "UTF-8 encoded Char"},
      {"deep nesting", Build([](Writer& w) {
         Prologue(w);
         // Array i has one element, and that element is array i + 1, so 10000 short headers ask
         // for 10000 levels. The limit of 64 must stop the descent before the call stack runs out.
         for (int i = 1; i <= 10000; ++i) w.ArraySingleObjectHeader(i, 1);
       }),
       "nested at most 64 deep"},
  };
}

TEST(NrbfHostile, BrokenStreamsAreRefusedWithAReason) {
  for (const auto& c : BrokenStreams()) {
    SCOPED_TRACE(c.name);
    const auto read = Read(c.bytes);
    EXPECT_FALSE(read);
    // Checking the reason and not just the refusal shows that the intended rule fired, since a
    // stream could be turned down for some other defect.
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
    // rfind with position 0 matches at the very start or not at all, so this is a "starts with"
    // test.
    EXPECT_EQ(read.error.rfind("offset ", 0), 0u) << read.error;

    // The progress file reader must pass the same reason on. Its message has a prefix of its own
    // in front, so the offset is not expected at the start here.
    const auto level = ReadLevelData(c.bytes);
    EXPECT_FALSE(level);
    EXPECT_NE(level.error.find(c.reason), std::string::npos) << level.error;
  }
}

TEST(NrbfHostile, BytesAfterMessageEndAreSkippedForTheProgressFileOnly) {
  const std::string good = LevelWith(GoodArrays);
  const std::string junk = good + Hex("00 FF 0B 2A");
  const auto strict = Read(junk);
  EXPECT_FALSE(strict) << "a plain read still wants the stream to end at MessageEnd";
  EXPECT_NE(strict.error.find("4 bytes follow"), std::string::npos) << strict.error;

  const auto level = ReadLevelData(junk);
  ASSERT_TRUE(level) << level.error;
  EXPECT_EQ(level.ignoredBytes, 4u);
  // The extra bytes must not alter the values, so the record is compared with the one read from
  // the clean stream.
  EXPECT_EQ(*level.record, *ReadLevelData(good).record);
  EXPECT_EQ(ReadLevelData(good).ignoredBytes, 0u);

  // What comes before MessageEnd is still checked in full.
  std::string cut = good.substr(0, good.size() - 1) + Hex("2A 0B");
  // 0x2A takes the place of MessageEnd and so is read as a record type, not skipped as junk. The
  // 0x0B after it must not rescue the file.
  EXPECT_FALSE(ReadLevelData(cut));
}

// Well-formed streams that are not a LevelData file.
std::vector<Hostile> NotLevelData() {
  // Wraps a root class of the given shape in a complete stream. The caller's values must agree
  // with its types in number, order and width; otherwise the general reader would refuse the
  // stream and the LevelData check would never be reached.
  auto withClass = [](ClassInfo info, std::vector<MemberType> types, const std::function<void(Writer&)>& values) {
    return Build([&](Writer& w) {
      Prologue(w);
      w.ClassWithMembersAndTypes(info, types, 2);
      values(w);
      w.MessageEnd();
    });
  };
  // Changes one entry in a copy, leaving the shared list intact. Index 1 is highScore and 3 is
  // IsGameStartedFirstTime.
  auto typesWith = [](size_t i, MemberType t) {
    auto types = LevelTypes();
    types[i] = t;
    return types;
  };
  return {
      {"root is a string", Build([](Writer& w) {
         Prologue(w);
         w.ObjectString(1, "LevelData");
         w.MessageEnd();
       }),
       "root object is not a class instance"},
      {"wrong root class", Build([](Writer& w) {
         Prologue(w);
         // Everything but the name is right, and null arrays are used, so the class name is what
         // decides.
         ClassInfo info = kLevelInfo;
         info.name = "PlayerData";
         w.ClassWithMembersAndTypes(info, LevelTypes(), 2);
         w.ObjectNull(); w.PrimitiveUntyped(int32_t{0}); w.ObjectNull(); w.PrimitiveUntyped(false);
         w.MessageEnd();
       }),
       "class \"PlayerData\", expected \"LevelData\""},
      {"missing member", withClass({1, "LevelData", {"Stars", "highScore", "Levels"}},
                                   {LevelTypes().begin(), LevelTypes().begin() + 3},
                                   [](Writer& w) {
                                     w.ObjectNull(); w.PrimitiveUntyped(int32_t{0}); w.ObjectNull();
                                   }),
       "member IsGameStartedFirstTime is missing"},
      {"duplicate member", withClass({1, "LevelData", {"Stars", "highScore", "Levels", "IsGameStartedFirstTime", "Stars"}},
                                     [] {
                                       auto t = LevelTypes();
                                       t.push_back(MemberType::PrimArray(PrimitiveType::Int32));
                                       return t;
                                     }(),
                                     [](Writer& w) {
                                       w.ObjectNull(); w.PrimitiveUntyped(int32_t{0}); w.ObjectNull();
                                       // The last null belongs to the second Stars. Both are null,
                                       // so the repeat is refused even where the values don't
                                       // conflict.
                                       w.PrimitiveUntyped(false); w.ObjectNull();
                                     }),
       "member Stars appears twice"},
      {"highScore as Int64", withClass(kLevelInfo, typesWith(1, MemberType::Prim(PrimitiveType::Int64)),
                                       [](Writer& w) {
                                         // The value is written as eight bytes to match the
                                         // declared Int64. It is zero and would fit an Int32, so
                                         // the refusal rests on the declared type, not on the
                                         // range.
                                         w.ObjectNull(); w.PrimitiveUntyped(int64_t{0}); w.ObjectNull();
                                         w.PrimitiveUntyped(false);
                                       }),
       "member highScore is not an Int32"},
      {"first-time flag as a string", withClass(kLevelInfo, typesWith(3, MemberType::Of(BinaryType::String)),
                                                [](Writer& w) {
                                                  w.ObjectNull(); w.PrimitiveUntyped(int32_t{0}); w.ObjectNull();
                                                  w.ObjectString(9, "true");
                                                }),
       "member IsGameStartedFirstTime is not a Boolean"},
      {"stars as a Boolean array", LevelWith([](Writer& w) {
         w.ArraySinglePrimitiveHeader(3, 1, PrimitiveType::Boolean);
         w.PrimitiveUntyped(true);
         w.ArraySinglePrimitiveHeader(4, 0, PrimitiveType::Boolean);
       }),
       "member Stars is not a zero-based Int32 array"},
      {"levels pointing at a string", LevelWith([](Writer& w) {
         w.ArraySinglePrimitiveHeader(3, 0, PrimitiveType::Int32);
         w.ObjectString(4, "levels");
       }),
       "member Levels is not a zero-based Boolean array"},
      {"levels as an object array of Booleans", LevelWith([](Writer& w) {
         w.ArraySinglePrimitiveHeader(3, 0, PrimitiveType::Int32);
         w.ArraySingleObjectHeader(4, 1);
         // The element is a Boolean wrapped in its own typed record. The values could be
         // converted, but the array kind must match as well as the content.
         w.MemberPrimitiveTyped(true);
       }),
       "member Levels is not a zero-based Boolean array"},
      {"stars with lower bound 1", LevelWith([](Writer& w) {
         const int32_t length[] = {1};
         // A lower bound of 1 means the first element has index 1. The array is otherwise valid,
         // with one Int32.
         const int32_t bound[] = {1};
         w.BinaryArrayHeader(3, BinaryArrayType::SingleOffset, length, bound, MemberType::Prim(PrimitiveType::Int32));
         w.PrimitiveUntyped(int32_t{2});
         w.ArraySinglePrimitiveHeader(4, 0, PrimitiveType::Boolean);
       }),
       "member Stars is not a zero-based Int32 array"},
      {"stars referencing the root", LevelWith([](Writer& w) {
         // The reference to 1 resolves, but to the LevelData object itself, so finding a target is
         // not enough: its kind must be checked too.
         w.ArraySinglePrimitiveHeader(4, 0, PrimitiveType::Boolean);
       }, 1),
       "member Stars is not a zero-based Int32 array"},
  };
}

TEST(LevelDataHostile, WellFormedButNotLevelDataIsRefused) {
  for (const auto& c : NotLevelData()) {
    SCOPED_TRACE(c.name);
    const auto level = ReadLevelData(c.bytes);
    EXPECT_FALSE(level);
    EXPECT_NE(level.error.find(c.reason), std::string::npos) << level.error;
  }
}

TEST(LevelDataHostile, EveryTruncationIsRefused) {
  // Two layouts of the same record are cut, the writer's own and one with an untyped class and
  // offset arrays, so the cuts fall inside different kinds of record. The uncut file must read
  // first, or the refusals would prove nothing.
  for (const std::string& whole :
       {WriteLevelData(SampleRecord()), BuildLevelData(SampleRecord(), LevelDataShape{.classForm = testing::ClassForm::Untyped,
                                                                                      .arrayForm = testing::ArrayForm::BinaryArraySingleOffsetZero})}) {
    ASSERT_TRUE(ReadLevelData(whole));
    for (size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE(n);
      const auto read = ReadLevelData(whole.substr(0, n));
      EXPECT_FALSE(read);
      // The reason names where the missing piece starts, which is at or before the cut.
      size_t offset = SIZE_MAX;
      // Parses the offset out of the message; a result of 1 means the prefix matched and a number
      // was found. ASSERT stops here because the next check needs that number.
      ASSERT_EQ(std::sscanf(read.error.c_str(), "LevelData unreadable: offset %zu:", &offset), 1) << read.error;
      // With n = 7 the cut falls inside the second header Int32, which starts at 5, so a report at
      // offset 5 passes.
      EXPECT_LE(offset, n) << read.error;
      EXPECT_NE(read.error.find("remain"), std::string::npos) << read.error;
    }
  }
}

TEST(LevelDataHostile, EverySingleByteCorruptionIsRefusedOrSelfConsistent) {
  // A flipped byte may still leave a valid file (a changed score, say); then what
  // was read must survive a write and read unchanged. The sanitizers catch worse.
  const std::string whole = WriteLevelData(SampleRecord());
  for (size_t i = 0; i < whole.size(); ++i) {
    // The masks flip the lowest bit, the highest bit and all bits: 0x0B becomes 0x0A, 0x8B and
    // 0xF4.
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      SCOPED_TRACE(std::to_string(i) + " ^ " + std::to_string(flip));
      std::string bytes = whole;
      bytes[i] = static_cast<char>(bytes[i] ^ flip);
      const auto read = ReadLevelData(bytes);
      // The first byte must be the header type and the last must be MessageEnd, so no flip there
      // can leave a valid file.
      if (i == 0 || i == whole.size() - 1) {
        EXPECT_FALSE(read);  // header and MessageEnd markers
      }
      if (read) {
        const auto again = ReadLevelData(WriteLevelData(*read.record));
        ASSERT_TRUE(again) << again.error;
        // Records are compared, not bytes: a flip may leave a layout the writer would not produce,
        // and that is fine as long as the values hold.
        EXPECT_EQ(*again.record, *read.record);
      } else {
        EXPECT_EQ(read.error.rfind("LevelData unreadable: ", 0), 0u) << read.error;
      }
    }
  }
}

}  // namespace
}  // namespace recess::nrbf
