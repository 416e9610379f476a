#include "platform/nrbf/level_data_file.h"

#include <array>
#include <new>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/nrbf/bulk.h"
#include "platform/nrbf/nrbf.h"

namespace recess::nrbf {
namespace {

constexpr std::string_view kClassName = "LevelData";
constexpr std::string_view kStars = "Stars";
constexpr std::string_view kHighScore = "highScore";
constexpr std::string_view kLevels = "Levels";
constexpr std::string_view kFirstTime = "IsGameStartedFirstTime";

// Takes the elements of an array of `type` out of the graph; false with a reason otherwise.
template <typename T, typename Out>
bool ArrayOf(Graph& graph, const Value& value, std::string_view member, PrimitiveType type,
             std::optional<Out>& out, std::string& error) {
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
  // is taken twice and the graph can give its vector up (Stars copies it into its own kind).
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

// The layout our writer and .NET's formatter both produce, read straight into the record.
// Anything else, or anything the general reader might judge differently, returns nothing and
// the general reader decides.
class Canonical {
 public:
  explicit Canonical(std::string_view in) : in_(in) {}

  std::optional<LevelDataRecord> Read() {
    int32_t rootId, headerId, major, minor, libId, objId, count, classLib;
    if (!Tag(0) || !I32(rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return {};
    if (headerId != -1 || major != 1 || minor != 0) return {};
    if (!Tag(12) || !I32(libId) || !AsciiString()) return {};
    if (!Tag(5) || !I32(objId) || !Name(kClassName) || !I32(count) || count != 4) return {};
    if (!Name(kStars) || !Name(kHighScore) || !Name(kLevels) || !Name(kFirstTime)) return {};
    static constexpr char kTypes[] = {7, 0, 7, 0, 8, 8, 1, 1};
    if (Remaining() < sizeof kTypes || in_.substr(pos_, sizeof kTypes) != std::string_view(kTypes, sizeof kTypes))
      return {};
    pos_ += sizeof kTypes;
    if (!I32(classLib) || classLib != libId || objId != rootId) return {};

    LevelDataRecord r;
    int32_t starsId = 0, levelsId = 0;
    uint8_t first;
    if (!RefOrNull(starsId) || !I32(r.highScore) || !RefOrNull(levelsId) || !Byte(first)) return {};
    r.IsGameStartedFirstTime = first != 0;
    // Distinct positive ids, as the general reader insists.
    if (rootId <= 0 || libId <= 0 || libId == rootId) return {};
    for (int32_t id : {starsId, levelsId})
      if (id != 0 && (id == rootId || id == libId)) return {};
    if (starsId != 0 && starsId == levelsId) return {};

    if (starsId != 0) {
      r.Stars.emplace();
      if (!Array(starsId, 8, 4, [&](const char* p, size_t n) {
            r.Stars->ResizeForOverwrite(n);
            bulk::CopyFixed(p, n, r.Stars->data());
          })) return {};
    }
    if (levelsId != 0) {
      r.Levels.emplace();
      if (!Array(levelsId, 1, 1, [&](const char* p, size_t n) { bulk::ReadBools(p, n, *r.Levels); })) return {};
    }
    if (!Tag(11) || pos_ != in_.size()) return {};
    return r;
  }

 private:
  size_t Remaining() const { return in_.size() - pos_; }
  bool Byte(uint8_t& b) {
    if (Remaining() < 1) return false;
    b = static_cast<uint8_t>(in_[pos_++]);
    return true;
  }
  bool Tag(uint8_t t) {
    uint8_t b;
    return Byte(b) && b == t;
  }
  bool I32(int32_t& v) {
    if (Remaining() < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
    v = static_cast<int32_t>(u);
    pos_ += 4;
    return true;
  }
  // A length-prefixed string of printable ASCII (other text goes to the general reader).
  bool AsciiString(std::string_view* out = nullptr) {
    uint32_t len = 0;
    for (int shift = 0, i = 0;; shift += 7, ++i) {
      uint8_t b;
      if (i == 5 || !Byte(b)) return false;
      len |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (len > Remaining()) return false;
    std::string_view s = in_.substr(pos_, len);
    for (char c : s)
      if (c < 0x20 || c > 0x7E) return false;
    pos_ += len;
    if (out) *out = s;
    return true;
  }
  bool Name(std::string_view expected) {
    std::string_view s;
    return AsciiString(&s) && s == expected;
  }
  bool RefOrNull(int32_t& id) {
    uint8_t b;
    if (!Byte(b)) return false;
    if (b == 10) {
      id = 0;
      return true;
    }
    return b == 9 && I32(id) && id > 0;
  }
  template <class F>
  bool Array(int32_t id, uint8_t primitive, size_t width, F&& take) {
    int32_t gotId, n;
    uint8_t type;
    if (!Tag(15) || !I32(gotId) || gotId != id || !I32(n) || !Byte(type) || type != primitive) return false;
    // Far below the general reader's value budget, so both judge alike.
    if (n < 0 || n > 500000 || size_t(n) * width > Remaining()) return false;
    take(in_.data() + pos_, size_t(n));
    pos_ += size_t(n) * width;
    return true;
  }

  std::string_view in_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<LevelDataRecord> detail::ReadCanonicalLevelData(std::string_view bytes) noexcept {
  try {
    return Canonical(bytes).Read();
  } catch (...) {
    return std::nullopt;  // out of memory: let the general reader report it
  }
}

namespace {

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
  if (auto fast = detail::ReadCanonicalLevelData(bytes)) {
    LevelDataResult result;
    result.record = std::move(fast);
    return result;
  }
  return detail::ReadLevelDataGeneral(bytes);
}

LevelDataResult detail::ReadLevelDataGeneral(std::string_view bytes) noexcept {
  try {
    ReadOptions options;
    options.memberTypes = LevelDataMemberTypes;
    options.allowTrailingBytes = true;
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
    result.ignoredBytes = read.trailingBytes;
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
    json["Stars"] = record.Stars ? nlohmann::ordered_json(std::vector<int32_t>(record.Stars->begin(), record.Stars->end())) : nlohmann::ordered_json(nullptr);
    json["highScore"] = record.highScore;
    json["Levels"] = record.Levels ? nlohmann::ordered_json(*record.Levels) : nlohmann::ordered_json(nullptr);
    json["IsGameStartedFirstTime"] = record.IsGameStartedFirstTime;
    return json.dump();
  } catch (...) {
    return {};
  }
}

}  // namespace recess::nrbf
