#include "platform/nrbf/level_data_file.h"

#include <array>
#include <cstring>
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

// The class record's bytes from the class name to the end of the member types, the same in
// every file of the usual layout: one compare instead of a parse.
constexpr auto kClassBody = [] {
  constexpr std::string_view names[] = {kClassName, kStars, kHighScore, kLevels, kFirstTime};
  constexpr size_t size = 1 + kClassName.size() + 4 + (1 + kStars.size()) + (1 + kHighScore.size()) +
                          (1 + kLevels.size()) + (1 + kFirstTime.size()) + 8;
  std::array<char, size> body{};
  size_t at = 0;
  for (size_t i = 0; i < std::size(names); ++i) {
    body[at++] = static_cast<char>(names[i].size());  // each below 128: a one-byte length
    for (char c : names[i]) body[at++] = c;
    if (i == 0) {
      body[at++] = 4;  // member count, little-endian
      at += 3;
    }
  }
  // Binary types Int32[], Int32, Boolean[], Boolean, then their primitive types.
  for (int c : {7, 0, 7, 0, 8, 8, 1, 1}) body[at++] = static_cast<char>(c);
  return body;
}();

// A whole word's bytes all printable ASCII (0x20-0x7E), without a branch per byte.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;
constexpr bool PrintableWord(uint64_t x) {
  const uint64_t below = (x - kOnes * 0x20) & ~x & kHighs;  // some byte < 0x20
  const uint64_t above = ((x + kOnes * (127 - 0x7E)) | x) & kHighs;  // some byte > 0x7E
  return (below | above) == 0;
}

bool Printable(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);  // byte order does not matter: every byte is judged alike
    if (!PrintableWord(x)) return false;
  }
  unsigned bad = 0;
  for (; i < n; ++i) bad |= static_cast<unsigned>(static_cast<uint8_t>(p[i]) - 0x20u > 0x5Eu);
  return bad == 0;
}

// The layout our writer and .NET's formatter both produce, read straight into the record.
// Anything else, or anything the general reader might judge differently, returns nothing and
// the general reader decides. The whole structure is checked before anything is allocated;
// then the Stars bytes are copied once and the Booleans packed once.
class Canonical {
 public:
  explicit Canonical(std::string_view in) : in_(in) {}

  // True with `out` holding the record; false (out untouched) when the general reader must decide.
  bool Read(std::optional<LevelDataRecord>& out) {
    // Header (root id, header id -1, version 1.0), then the library's tag and id.
    constexpr size_t kHeader = 17, kLibrary = 5;
    if (in_.size() < kHeader + kLibrary || in_[0] != 0 || in_[kHeader] != 12) return false;
    const int32_t rootId = At32(1), libId = At32(kHeader + 1);
    if (At32(5) != -1 || At32(9) != 1 || At32(13) != 0) return false;
    pos_ = kHeader + kLibrary;
    if (!LibraryName()) return false;

    // The class record: tag, id, the fixed body, the library id.
    constexpr size_t kClass = 1 + 4 + kClassBody.size() + 4;
    if (Remaining() < kClass || in_[pos_] != 5 ||
        std::memcmp(in_.data() + pos_ + 5, kClassBody.data(), kClassBody.size()) != 0)
      return false;
    const int32_t objId = At32(pos_ + 1), classLib = At32(pos_ + 5 + kClassBody.size());
    pos_ += kClass;
    if (classLib != libId || objId != rootId) return false;

    int32_t starsId = 0, levelsId = 0, highScore = 0;
    uint8_t first;
    if (!RefOrNull(starsId) || !I32(highScore) || !RefOrNull(levelsId) || !Byte(first)) return false;
    // Distinct positive ids, as the general reader insists.
    if (rootId <= 0 || libId <= 0 || libId == rootId) return false;
    for (int32_t id : {starsId, levelsId})
      if (id != 0 && (id == rootId || id == libId)) return false;
    if (starsId != 0 && starsId == levelsId) return false;

    size_t stars = 0, starsAt = 0, levels = 0, levelsAt = 0;
    if (starsId != 0 && !Array(starsId, 8, 4, stars, starsAt)) return false;
    if (levelsId != 0 && !Array(levelsId, 1, 1, levels, levelsAt)) return false;
    if (Remaining() != 1 || in_[pos_] != 11) return false;

    LevelDataRecord& r = out.emplace();
    r.highScore = highScore;
    r.IsGameStartedFirstTime = first != 0;
    if (starsId != 0) {
      r.Stars.emplace();
      r.Stars->ResizeForOverwrite(stars);
      bulk::CopyFixed(in_.data() + starsAt, stars, r.Stars->data());
    }
    if (levelsId != 0) {
      r.Levels.emplace();
      bulk::ReadBools(in_.data() + levelsAt, levels, *r.Levels);
    }
    return true;
  }

 private:
  size_t Remaining() const { return in_.size() - pos_; }
  // The little-endian Int32 at `at`, which the caller has checked is in range.
  int32_t At32(size_t at) const {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(static_cast<uint8_t>(in_[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
  }
  bool Byte(uint8_t& b) {
    if (Remaining() < 1) return false;
    b = static_cast<uint8_t>(in_[pos_++]);
    return true;
  }
  bool I32(int32_t& v) {
    if (Remaining() < 4) return false;
    v = At32(pos_);
    pos_ += 4;
    return true;
  }
  // A length-prefixed string of printable ASCII (other text goes to the general reader).
  bool LibraryName() {
    uint32_t len = 0;
    for (int shift = 0, i = 0;; shift += 7, ++i) {
      uint8_t b;
      if (i == 5 || !Byte(b)) return false;
      len |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (len > Remaining() || !Printable(in_.data() + pos_, len)) return false;
    pos_ += len;
    return true;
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
  // An array's header; its `count` elements of `width` bytes start at `at`.
  bool Array(int32_t id, uint8_t primitive, size_t width, size_t& count, size_t& at) {
    if (Remaining() < 10 || in_[pos_] != 15 || At32(pos_ + 1) != id ||
        static_cast<uint8_t>(in_[pos_ + 9]) != primitive)
      return false;
    const int32_t n = At32(pos_ + 5);
    pos_ += 10;
    // Far below the general reader's value budget, so both judge alike.
    if (n < 0 || n > 500000 || size_t(n) * width > Remaining()) return false;
    count = size_t(n);
    at = pos_;
    pos_ += count * width;
    return true;
  }

  std::string_view in_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<LevelDataRecord> detail::ReadCanonicalLevelData(std::string_view bytes) noexcept {
  std::optional<LevelDataRecord> out;
  try {
    if (!Canonical(bytes).Read(out)) out.reset();
  } catch (...) {
    out.reset();  // out of memory: let the general reader report it
  }
  return out;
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
  // The fast path fills the result in place: no record is moved on the way out.
  LevelDataResult result;
  try {
    if (Canonical(bytes).Read(result.record)) return result;
  } catch (...) {
    // out of memory: let the general reader report it
  }
  result.record.reset();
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
