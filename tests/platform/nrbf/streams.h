/*
 * Turns a record and a LevelDataShape into a byte stream through Writer, so reader tests can vary
 * the layout while the content stays fixed. BuildLevelData emits header, library, class record,
 * member values and end record in that order, and the shape decides where the arrays go and how
 * the class and arrays are encoded. One numbering, 0 to 3, ties the order field, the member names
 * and the type table together.
 */
#pragma once
// Stream builders shared by the nrbf tests: hex literals and LevelData streams in
// the various shapes a conforming serializer may choose.

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nrbf/level_data_file.h"
#include "platform/nrbf/nrbf.h"

namespace recess::nrbf::testing {

/// "0C 02000000" -> bytes; spaces are ignored.
inline std::string Hex(std::string_view hex) {
  std::string out;
  // Holds the first digit of a pair, or -1 between pairs: for F4 it is 15, and the 4 then
  // completes 15 * 16 + 4 = 244. Callers must pass whole pairs of hex digits.
  int pending = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (pending < 0) {
      pending = v;
    } else {
      out.push_back(static_cast<char>(pending * 16 + v));
      pending = -1;
    }
  }
  return out;
}

enum class ClassForm { Typed, Untyped, ReusedThroughClassWithId };
// Inline uses the same record as SinglePrimitive but puts it where the member value stands, in
// place of a reference.
enum class ArrayForm { SinglePrimitive, BinaryArraySingle, BinaryArraySingleOffsetZero, Inline };

// order must be a permutation of 0 to 3, and the IDs must differ from one another and from 1000,
// which the decoy instance takes. arraysFirst has no effect with Inline arrays.
struct LevelDataShape {
  std::string name = "shape";
  std::array<int, 4> order = {0, 1, 2, 3};  // 0 Stars, 1 highScore, 2 Levels, 3 IsGameStartedFirstTime
  int32_t rootId = 1;
  int32_t libraryId = 2;
  int32_t starsId = 3;
  int32_t levelsId = 4;
  std::string libraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  ClassForm classForm = ClassForm::Typed;
  ArrayForm arrayForm = ArrayForm::SinglePrimitive;
  bool arraysFirst = false;  // arrays before the root: references point backwards
};

inline const std::array<std::string, 4>& LevelDataMemberNames() {
  static const std::array<std::string, 4> names = {"Stars", "highScore", "Levels",
                                                   "IsGameStartedFirstTime"};
  return names;
}

// The element type stands once in the header, so the values follow bare and must all be of that
// type.
inline void WriteArray(Writer& w, const LevelDataShape& shape, int32_t id, PrimitiveType type,
                       const std::vector<Primitive>& values) {
  const std::array<int32_t, 1> lengths = {static_cast<int32_t>(values.size())};
  const std::array<int32_t, 1> bounds = {0};
  switch (shape.arrayForm) {
    case ArrayForm::SinglePrimitive:
    case ArrayForm::Inline:
      w.ArraySinglePrimitiveHeader(id, lengths[0], type);
      break;
    case ArrayForm::BinaryArraySingle:
      w.BinaryArrayHeader(id, BinaryArrayType::Single, lengths, {}, MemberType::Prim(type));
      break;
    case ArrayForm::BinaryArraySingleOffsetZero:
      w.BinaryArrayHeader(id, BinaryArrayType::SingleOffset, lengths, bounds, MemberType::Prim(type));
      break;
  }
  for (const auto& v : values) w.PrimitiveUntyped(v);
}

/// LevelData written in the given shape, with the record's values.
inline std::string BuildLevelData(const LevelDataRecord& r, const LevelDataShape& shape) {
  std::vector<Primitive> stars, levels;
  if (r.Stars) stars.assign(r.Stars->begin(), r.Stars->end());
  if (r.Levels) {
    // vector<bool> hands out proxies, so each element passes through a plain bool before it
    // becomes a Primitive.
    for (bool b : *r.Levels) levels.emplace_back(b);
  }
  const std::array<MemberType, 4> allTypes = {
      MemberType::PrimArray(PrimitiveType::Int32), MemberType::Prim(PrimitiveType::Int32),
      MemberType::PrimArray(PrimitiveType::Boolean), MemberType::Prim(PrimitiveType::Boolean)};

  ClassInfo info;
  info.objectId = shape.rootId;
  info.name = "LevelData";
  std::vector<MemberType> types;
  for (int m : shape.order) {
    info.memberNames.push_back(LevelDataMemberNames()[m]);
    types.push_back(allTypes[m]);
  }

  Writer w;
  w.Header(shape.rootId);
  w.Library(shape.libraryId, shape.libraryName);
  const bool separateArrays = shape.arrayForm != ArrayForm::Inline;
  // Skips a list that is absent, matching the null its member gets below; writing it would leave
  // an array nothing refers to.
  auto arrays = [&] {
    if (r.Stars) WriteArray(w, shape, shape.starsId, PrimitiveType::Int32, stars);
    if (r.Levels) WriteArray(w, shape, shape.levelsId, PrimitiveType::Boolean, levels);
  };
  if (separateArrays && shape.arraysFirst) arrays();

  if (shape.classForm == ClassForm::ReusedThroughClassWithId) {
    // A decoy instance first, whose metadata the root then reuses.
    ClassInfo decoy = info;
    decoy.objectId = 1000;
    w.ClassWithMembersAndTypes(decoy, types, shape.libraryId);
    // Decoy values follow the same member order. The -777 and the negated flag make a mix-up with
    // the root visible, and null lists spare the decoy arrays of its own.
    for (int m : shape.order) {
      if (m == 1) w.PrimitiveUntyped(int32_t{-777});
      else if (m == 3) w.PrimitiveUntyped(!r.IsGameStartedFirstTime);
      else w.ObjectNull();
    }
    // Carries only the two IDs, so the decoy must already have been written for its names and
    // types to apply.
    w.ClassWithId(shape.rootId, decoy.objectId);
  } else if (shape.classForm == ClassForm::Typed) {
    w.ClassWithMembersAndTypes(info, types, shape.libraryId);
  } else {
    w.ClassWithMembers(info, shape.libraryId);
  }

  for (int m : shape.order) {
    switch (m) {
      case 0:
      case 2: {
        const bool present = m == 0 ? r.Stars.has_value() : r.Levels.has_value();
        if (!present) {
          w.ObjectNull();
        } else if (!separateArrays) {
          WriteArray(w, shape, m == 0 ? shape.starsId : shape.levelsId,
                     m == 0 ? PrimitiveType::Int32 : PrimitiveType::Boolean, m == 0 ? stars : levels);
        } else {
          w.MemberReference(m == 0 ? shape.starsId : shape.levelsId);
        }
        break;
      }
      // Untyped classes carry primitives bare too: the reader must know the class.
      case 1:
        w.PrimitiveUntyped(r.highScore);
        break;
      case 3:
        w.PrimitiveUntyped(r.IsGameStartedFirstTime);
        break;
    }
  }
  if (separateArrays && !shape.arraysFirst) arrays();
  w.MessageEnd();
  return w.Take();
}

/// A record with something in every field, for tests that only vary the stream.
inline LevelDataRecord SampleRecord() {
  LevelDataRecord r;
  // The JSON test spells these values out, so change both together.
  r.Stars = std::vector<int32_t>{3, 2, 0, 1};
  r.highScore = 4217;
  r.Levels = std::vector<bool>{true, true, false, true, false};
  r.IsGameStartedFirstTime = true;
  return r;
}

}  // namespace recess::nrbf::testing
