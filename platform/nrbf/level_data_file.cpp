#include "platform/nrbf/level_data_file.h"

#include <array>
#include <new>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/nrbf/nrbf.h"

namespace recess::nrbf {
namespace {

constexpr std::string_view kClassName = "LevelData";
constexpr std::string_view kStars = "Stars";
constexpr std::string_view kHighScore = "highScore";
constexpr std::string_view kLevels = "Levels";
constexpr std::string_view kFirstTime = "IsGameStartedFirstTime";

// Takes the elements of an array of `type` out of the graph; false with a reason otherwise.
template <typename T>
bool ArrayOf(Graph& graph, const Value& value, std::string_view member, PrimitiveType type,
             std::optional<std::vector<T>>& out, std::string& error) {
  if (std::holds_alternative<Null>(value)) {
    out.reset();
    return true;
  }
  const auto* ref = std::get_if<Reference>(&value);
  ArrayObject* array = nullptr;
  if (ref) {
    auto found = graph.objects.find(ref->id);
    if (found != graph.objects.end()) array = std::get_if<ArrayObject>(&found->second);
  }
  const bool typed = array && array->elementType.binaryType == BinaryType::Primitive &&
                     array->elementType.primitive == type && array->lowerBound == 0;
  if (!typed) {
    error = "member " + std::string(member) + " is not a zero-based " +
            (type == PrimitiveType::Int32 ? "Int32" : "Boolean") + " array or null";
    return false;
  }
  auto* values = std::get_if<std::vector<T>>(&array->primitives);
  if (!values) {
    error = "member " + std::string(member) + " holds an element of the wrong type";
    return false;
  }
  // Stars takes only Int32 arrays and Levels only Boolean ones, so no array
  // is taken twice and the graph can give its vector up.
  out.emplace(std::move(*values));
  return true;
}

template <typename T>
bool PrimitiveOf(const Value& value, std::string_view member, T& out, std::string& error) {
  const auto* primitive = std::get_if<Primitive>(&value);
  const T* v = primitive ? std::get_if<T>(primitive) : nullptr;
  if (!v) {
    error = "member " + std::string(member) + " is not " +
            (std::is_same_v<T, bool> ? "a Boolean" : "an Int32");
    return false;
  }
  out = *v;
  return true;
}

// LevelData written without member types (ClassWithMembers) carries its
// primitives untyped; we know the class, so we say how to read them.
std::optional<std::vector<MemberType>> LevelDataMemberTypes(const ClassInfo& info) {
  if (info.name != kClassName) return std::nullopt;
  std::vector<MemberType> types;
  for (const auto& name : info.memberNames) {
    if (name == kStars) types.push_back(MemberType::PrimArray(PrimitiveType::Int32));
    else if (name == kHighScore) types.push_back(MemberType::Prim(PrimitiveType::Int32));
    else if (name == kLevels) types.push_back(MemberType::PrimArray(PrimitiveType::Boolean));
    else if (name == kFirstTime) types.push_back(MemberType::Prim(PrimitiveType::Boolean));
    else types.push_back(MemberType::Of(BinaryType::Object));  // unknown: hope for a record
  }
  return types;
}

LevelDataResult Unreadable(std::string reason) {
  LevelDataResult result;
  result.error = "LevelData unreadable: " + std::move(reason);
  return result;
}

}  // namespace

std::string WriteLevelData(const LevelDataRecord& record, std::string_view libraryName) noexcept {
  constexpr int32_t kRootId = 1;
  constexpr int32_t kLibraryId = 2;
  int32_t nextId = 3;
  // Everything but the library name and the array elements, rounded up.
  constexpr size_t kFixedBytes = 160;
  const int32_t starsId = record.Stars ? nextId++ : 0;
  const int32_t levelsId = record.Levels ? nextId++ : 0;

  Writer w;
  w.Reserve(kFixedBytes + libraryName.size() + (record.Stars ? record.Stars->size() * 4 : 0) +
            (record.Levels ? record.Levels->size() : 0));
  w.Header(kRootId);
  w.Library(kLibraryId, libraryName);
  static const ClassInfo info{kRootId, std::string(kClassName),
                              {std::string(kStars), std::string(kHighScore), std::string(kLevels),
                               std::string(kFirstTime)}};
  static const std::array<MemberType, 4> types = {
      MemberType{BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
      MemberType{BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
      MemberType{BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, 0},
      MemberType{BinaryType::Primitive, PrimitiveType::Boolean, {}, 0}};
  w.ClassWithMembersAndTypes(info, types, kLibraryId);

  if (record.Stars) w.MemberReference(starsId); else w.ObjectNull();
  w.PrimitiveUntyped(record.highScore);
  if (record.Levels) w.MemberReference(levelsId); else w.ObjectNull();
  w.PrimitiveUntyped(record.IsGameStartedFirstTime);

  if (record.Stars) {
    w.ArraySinglePrimitiveHeader(starsId, static_cast<int32_t>(record.Stars->size()), PrimitiveType::Int32);
    w.PrimitiveValues(std::span<const int32_t>(*record.Stars));
  }
  if (record.Levels) {
    w.ArraySinglePrimitiveHeader(levelsId, static_cast<int32_t>(record.Levels->size()),
                                 PrimitiveType::Boolean);
    w.PrimitiveValues(*record.Levels);
  }
  w.MessageEnd();
  return w.Take();
}

LevelDataResult ReadLevelData(std::string_view bytes) noexcept {
  try {
    ReadOptions options;
    options.memberTypes = LevelDataMemberTypes;
    ReadResult read = Read(bytes, options);
    if (!read) return Unreadable(read.error);
    Graph& graph = *read.graph;
    const auto* root = std::get_if<ClassObject>(graph.Root());
    if (!root) return Unreadable("the root object is not a class instance");
    if (root->Name() != kClassName) {
      return Unreadable("the root object is of class \"" + root->Name() + "\", expected \"LevelData\"");
    }

    std::array<const Value*, 4> members{};
    const std::array<std::string_view, 4> names{kStars, kHighScore, kLevels, kFirstTime};
    const auto& memberNames = root->metadata->info.memberNames;
    for (size_t i = 0; i < memberNames.size(); ++i) {
      for (size_t k = 0; k < names.size(); ++k) {
        if (memberNames[i] != names[k]) continue;
        if (members[k]) return Unreadable("member " + std::string(names[k]) + " appears twice");
        members[k] = &root->members[i];
      }
    }
    for (size_t k = 0; k < names.size(); ++k) {
      if (!members[k]) return Unreadable("member " + std::string(names[k]) + " is missing");
    }

    LevelDataRecord record;
    std::string error;
    if (!ArrayOf<int32_t>(graph, *members[0], kStars, PrimitiveType::Int32, record.Stars, error) ||
        !PrimitiveOf(*members[1], kHighScore, record.highScore, error) ||
        !ArrayOf<bool>(graph, *members[2], kLevels, PrimitiveType::Boolean, record.Levels, error) ||
        !PrimitiveOf(*members[3], kFirstTime, record.IsGameStartedFirstTime, error)) {
      return Unreadable(error);
    }
    LevelDataResult result;
    result.record = std::move(record);
    return result;
  } catch (...) {
    LevelDataResult result;
    result.error = "LevelData unreadable: out of memory";
    return result;
  }
}

std::string LevelDataToJson(const LevelDataRecord& record) noexcept {
  try {
    nlohmann::ordered_json json;
    json["Stars"] = record.Stars ? nlohmann::ordered_json(*record.Stars) : nlohmann::ordered_json(nullptr);
    json["highScore"] = record.highScore;
    json["Levels"] = record.Levels ? nlohmann::ordered_json(*record.Levels) : nlohmann::ordered_json(nullptr);
    json["IsGameStartedFirstTime"] = record.IsGameStartedFirstTime;
    return json.dump();
  } catch (...) {
    return {};
  }
}

}  // namespace recess::nrbf
