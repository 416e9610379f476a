/*
 * Pins the LevelData writer to bytes spelled out by hand, then tests the reader: written records
 * must come back equal, and streams from BuildLevelData must give the same record in whatever
 * layout they use. The JSON form is compared as exact text. The last part runs the fast path, the
 * general reader and the combined ReadLevelData over the same bytes, whole and damaged, and
 * requires them to agree.
 */
#include "platform/nrbf/level_data_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "streams.h"

namespace recess::nrbf {
namespace {

using testing::BuildLevelData;
using testing::ClassForm;
using testing::ArrayForm;
using testing::Hex;
using testing::LevelDataShape;
using testing::SampleRecord;

// IDs are handed out in order: root 1, library 2, Stars 3, Levels 4. The comparison covers the
// whole file, so a change to that order or to any field fails here even if the reader still copes
// with it.
TEST(LevelDataWrite, SmallFileMatchesHandBuiltBytes) {
  LevelDataRecord r;
  r.Stars = std::vector<int32_t>{3, 1};
  r.highScore = 500;
  r.Levels = std::vector<bool>{true, false};
  r.IsGameStartedFirstTime = true;

  std::string expected;
  expected += Hex("00 01000000 FFFFFFFF 01000000 00000000");  // header: root 1, header -1, v1.0
  expected += Hex("0C 02000000 03") + "Lib";                     // library 2
  expected += Hex("05 01000000 09") + "LevelData" + Hex("04000000");
  expected += Hex("05") + "Stars" + Hex("09") + "highScore" + Hex("06") + "Levels" + Hex("16") +
              "IsGameStartedFirstTime";
  expected += Hex("07 00 07 00  08 08 01 01  02000000");  // binary types, additional info, library
  // The lists appear here only as references to IDs 3 and 4; their contents follow after the
  // class. highScore is bare and little-endian: F4 01 is 0x01F4, or 500.
  expected += Hex("09 03000000  F4010000  09 04000000  01");  // member values
  expected += Hex("0F 03000000 02000000 08  03000000 01000000");  // Stars
  expected += Hex("0F 04000000 02000000 01  01 00");              // Levels
  expected += Hex("0B");

  EXPECT_EQ(WriteLevelData(r, "Lib"), expected);
}

TEST(LevelDataWrite, AbsentListsAreObjectNullAndTakeNoId) {
  LevelDataRecord r;
  r.Levels = std::vector<bool>{true};
  // Root and library use IDs 1 and 2, so a skipped Stars must leave 3 for Levels; reserving an ID
  // for the null list would give 4 here.
  const std::string bytes = WriteLevelData(r, "L");
  // Stars null (0A), then Levels refers to ID 3, the first free one.
  EXPECT_NE(bytes.find(Hex("0A 00000000 09 03000000 00")), std::string::npos);
  EXPECT_NE(bytes.find(Hex("0F 03000000 01000000 01 01 0B")), std::string::npos);
}

TEST(LevelDataWrite, DefaultLibraryNameIsAnAssemblyFullName) {
  const std::string bytes = WriteLevelData(LevelDataRecord{});
  EXPECT_NE(bytes.find(std::string(kDefaultLibraryName)), std::string::npos);
  EXPECT_NE(kDefaultLibraryName.find("PublicKeyToken="), std::string_view::npos);
}

TEST(LevelDataRoundTrip, WrittenRecordsReadBackEqual) {
  std::vector<int32_t> manyStars;
  std::vector<bool> manyLevels;
  for (int i = 0; i < 5000; ++i) {
    manyStars.push_back(i % 4 - 1);
    manyLevels.push_back(i % 3 == 0);
  }
  const struct {
    const char* name;
    LevelDataRecord record;
  } cases[] = {
      {"defaults, both lists null", LevelDataRecord{}},
      {"empty lists", {std::vector<int32_t>{}, 0, std::vector<bool>{}, false}},
      {"only stars", {std::vector<int32_t>{1, 2, 3}, 10, std::nullopt, true}},
      {"only levels", {std::nullopt, -1, std::vector<bool>{false, true}, false}},
      {"extreme ints", {std::vector<int32_t>{INT32_MIN, INT32_MAX, 0}, INT32_MIN, std::vector<bool>{true}, true}},
      {"many entries", {manyStars, 123456, manyLevels, true}},
  };
  // The null and the empty case must stay apart: a reader that turned a null list into an empty
  // vector would fail the comparison.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = ReadLevelData(WriteLevelData(c.record));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.record, c.record);
    EXPECT_TRUE(read.error.empty());
  }
}

TEST(LevelDataRead, AcceptsOtherConformingShapes) {
  std::vector<LevelDataShape> shapes;
  auto add = [&](std::string name, auto change) {
    LevelDataShape s;
    s.name = std::move(name);
    change(s);
    shapes.push_back(s);
  };
  add("as written", [](LevelDataShape&) {});
  add("members reversed", [](LevelDataShape& s) { s.order = {3, 2, 1, 0}; });
  add("members shuffled", [](LevelDataShape& s) { s.order = {1, 3, 0, 2}; });
  // These IDs are neither consecutive nor rising in member order (900 before 12), so a reader that
  // works them out instead of reading them from the stream fails.
  add("other IDs", [](LevelDataShape& s) {
    s.rootId = 77;
    s.libraryId = 5;
    s.starsId = 900;
    s.levelsId = 12;
  });
  add("other library name", [](LevelDataShape& s) { s.libraryName = "SomeGame, Version=1.2.3.4"; });
  add("ClassWithMembers", [](LevelDataShape& s) { s.classForm = ClassForm::Untyped; });
  // The root borrows its metadata from an earlier decoy instance with different values, so a
  // reader that takes the first LevelData it meets returns a wrong record.
  add("ClassWithId", [](LevelDataShape& s) { s.classForm = ClassForm::ReusedThroughClassWithId; });
  add("BinaryArray single", [](LevelDataShape& s) { s.arrayForm = ArrayForm::BinaryArraySingle; });
  add("BinaryArray offset 0", [](LevelDataShape& s) { s.arrayForm = ArrayForm::BinaryArraySingleOffsetZero; });
  add("arrays inline", [](LevelDataShape& s) { s.arrayForm = ArrayForm::Inline; });
  add("arrays before root", [](LevelDataShape& s) { s.arraysFirst = true; });
  add("untyped, BinaryArray, reordered", [](LevelDataShape& s) {
    s.classForm = ClassForm::Untyped;
    s.arrayForm = ArrayForm::BinaryArraySingle;
    s.order = {2, 0, 3, 1};
  });

  const LevelDataRecord withNulls{std::nullopt, 9, std::nullopt, false};
  for (const auto& shape : shapes) {
    for (const auto& record : {SampleRecord(), withNulls}) {
      SCOPED_TRACE(shape.name);
      const auto read = ReadLevelData(BuildLevelData(record, shape));
      ASSERT_TRUE(read) << read.error;
      EXPECT_EQ(*read.record, record);
    }
  }
}

TEST(LevelDataRead, IgnoresExtraMembers) {
  Writer w;
  w.Header(1);
  w.Library(2, "L");
  const std::vector<MemberType> types = {
      MemberType::Prim(PrimitiveType::Int32), MemberType::Of(BinaryType::String),
      MemberType::Prim(PrimitiveType::Boolean), MemberType::PrimArray(PrimitiveType::Int32),
      MemberType::PrimArray(PrimitiveType::Boolean)};
  // Object ID 1 has to match the root named in the header, and the values below have to follow
  // this member order, since nothing but position ties a value to its name.
  w.ClassWithMembersAndTypes(
      {1, "LevelData", {"highScore", "playerName", "IsGameStartedFirstTime", "Stars", "Levels"}}, types, 2);
  w.PrimitiveUntyped(int32_t{8});
  // The reader must consume this string although it has no use for it; otherwise its bytes would
  // be taken for the boolean that follows.
  w.ObjectString(3, "Ada");
  w.PrimitiveUntyped(false);
  w.ObjectNull();
  w.ObjectNull();
  w.MessageEnd();
  const auto read = ReadLevelData(w.Bytes());
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.record->highScore, 8);
}

TEST(LevelDataJson, OneObjectWithTheFourFields) {
  const struct {
    LevelDataRecord record;
    const char* json;
  } cases[] = {
      {SampleRecord(),
       R"({"Stars":[3,2,0,1],"highScore":4217,"Levels":[true,true,false,true,false],"IsGameStartedFirstTime":true})"},
      {LevelDataRecord{std::vector<int32_t>{}, -3, std::vector<bool>{}, false},
       R"({"Stars":[],"highScore":-3,"Levels":[],"IsGameStartedFirstTime":false})"},
      {LevelDataRecord{},
       R"({"Stars":null,"highScore":0,"Levels":null,"IsGameStartedFirstTime":false})"},
  };
  for (const auto& c : cases) {
    const std::string json = LevelDataToJson(c.record);
    // Compares text, so field order and spacing count too, and a null list must print as null
    // while an empty one prints as [].
    EXPECT_EQ(json, c.json);
    EXPECT_TRUE(nlohmann::json::accept(json));
  }
}

}  // namespace
}  // namespace recess::nrbf

namespace recess::nrbf {
namespace {

// The fast path must never judge a stream differently from the general reader.
void ExpectSameJudgement(const std::string& bytes, const std::string& what) {
  // Agreement is one-sided here: the fast path may decline a stream the general reader accepts,
  // but whatever it takes must be accepted there with an equal record.
  auto fast = detail::ReadCanonicalLevelData(bytes);
  auto general = detail::ReadLevelDataGeneral(bytes);
  if (fast) {
    ASSERT_TRUE(general) << what << ": fast path took a stream the general reader refuses: " << general.error;
    EXPECT_EQ(*fast, *general.record) << what;
  }
  // The combined reader has no such freedom and must match the general one in both acceptance and
  // content.
  auto combined = ReadLevelData(bytes);
  EXPECT_EQ(static_cast<bool>(combined), static_cast<bool>(general)) << what;
  if (combined && general) {
    EXPECT_EQ(*combined.record, *general.record) << what;
  }
}

TEST(LevelDataFastPath, TakesTheUsualLayoutAndAgreesWithTheGeneralReader) {
  const LevelDataRecord sample = SampleRecord();
  const std::string canonical = WriteLevelData(sample);
  EXPECT_TRUE(detail::ReadCanonicalLevelData(canonical)) << "our own files take the fast path";
  EXPECT_TRUE(detail::ReadCanonicalLevelData(WriteLevelData(LevelDataRecord{})));
  // The fast path depends on the layout but not on particular IDs, so these must still be taken.
  LevelDataShape otherIds;
  otherIds.rootId = 77;
  otherIds.libraryId = 5;
  otherIds.starsId = 900;
  otherIds.levelsId = 12;
  EXPECT_TRUE(detail::ReadCanonicalLevelData(BuildLevelData(sample, otherIds)));
  LevelDataShape reordered;
  reordered.order = {3, 2, 1, 0};
  EXPECT_FALSE(detail::ReadCanonicalLevelData(BuildLevelData(sample, reordered)))
      << "other layouts are left to the general reader";
  ExpectSameJudgement(BuildLevelData(sample, reordered), "reordered");

  // Every single-byte change and every truncation of a small file.
  for (size_t i = 0; i < canonical.size(); ++i) {
    ExpectSameJudgement(canonical.substr(0, i), "cut at " + std::to_string(i));
    // Flips the lowest bit, the highest bit and all bits: 0x02 becomes 0x03, 0x82 and 0xFD. Since
    // each position is hit, lengths, IDs, type codes and values are all damaged in turn.
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string mutated = canonical;
      mutated[i] = static_cast<char>(mutated[i] ^ flip);
      ExpectSameJudgement(mutated, "byte " + std::to_string(i) + " ^ " + std::to_string(flip));
    }
  }
  ExpectSameJudgement(canonical + std::string(1, '\0'), "trailing byte");
}

}  // namespace
}  // namespace recess::nrbf
