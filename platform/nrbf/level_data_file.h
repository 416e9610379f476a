#pragma once
// LevelData.dat: the level progress file, one BinaryFormatter-serialised object
//   [Serializable] class LevelData { int[] Stars; int highScore; bool[] Levels;
//                                    bool IsGameStartedFirstTime; }

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recess::nrbf {

struct LevelDataRecord {
  std::optional<std::vector<int32_t>> Stars;  // absent: written as ObjectNull
  int32_t highScore = 0;
  std::optional<std::vector<bool>> Levels;  // absent: written as ObjectNull
  bool IsGameStartedFirstTime = false;

  bool operator==(const LevelDataRecord&) const = default;
};

/// Written as the name of the assembly holding LevelData, in the .NET
/// full-name form. Readers never look at it.
inline constexpr std::string_view kDefaultLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// Header, library, LevelData class record with its four members, the two
/// arrays as ArraySinglePrimitive, MessageEnd. IDs are assigned as .NET does:
/// root 1, library 2, then the present arrays from 3 on.
std::string WriteLevelData(const LevelDataRecord& record,
                           std::string_view libraryName = kDefaultLibraryName) noexcept;

struct LevelDataResult {
  std::optional<LevelDataRecord> record;
  std::string error;  // why the file is unreadable; empty on success
  size_t ignoredBytes = 0;  // bytes after MessageEnd, skipped unread
  explicit operator bool() const { return record.has_value(); }
};

/// Accepts any well-formed stream whose root is a class named "LevelData" with
/// the four members, whatever their order, IDs, library name or record forms
/// (typed or untyped class records, ClassWithId, ArraySinglePrimitive or a
/// single-dimension BinaryArray with lower bound 0). Members beyond the four are
/// ignored so a newer game's file still loads. Bytes after MessageEnd are
/// skipped and counted, as .NET reads such a file; anything malformed before
/// MessageEnd makes the file unreadable.
LevelDataResult ReadLevelData(std::string_view bytes) noexcept;

namespace detail {
/// The two halves of ReadLevelData, for tests: the fast path for the usual layout (nothing
/// when the stream differs from it in any way) and the general reader.
std::optional<LevelDataRecord> ReadCanonicalLevelData(std::string_view bytes) noexcept;
LevelDataResult ReadLevelDataGeneral(std::string_view bytes) noexcept;
}  // namespace detail

/// {"Stars":[...],"highScore":0,"Levels":[...],"IsGameStartedFirstTime":false};
/// absent lists are null.
std::string LevelDataToJson(const LevelDataRecord& record) noexcept;

}  // namespace recess::nrbf
