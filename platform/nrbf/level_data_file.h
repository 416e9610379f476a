#pragma once
// LevelData.dat: the level progress file, one BinaryFormatter-serialised object
//   [Serializable] class LevelData { int[] Stars; int highScore; bool[] Levels;
//                                    bool IsGameStartedFirstTime; }

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace recess::nrbf {

/// Value-initialises like std::allocator, except that an element made without a value (a
/// vector's resize) is left unfilled.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <typename U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    std::construct_at(p, std::forward<Args>(args)...);
  }
};

/// The elements of a stored Int32 array. Used like a std::vector<int32_t> (it is made from one
/// and compares equal to one); every element it makes has a value, except through
/// ResizeForOverwrite, which a reader about to copy the file's bytes over them calls.
class Int32Array {
 public:
  using value_type = int32_t;
  using size_type = size_t;
  using iterator = int32_t*;
  using const_iterator = const int32_t*;

  Int32Array() = default;
  Int32Array(std::initializer_list<int32_t> values) : v_(values) {}
  Int32Array(const std::vector<int32_t>& values) : v_(values.begin(), values.end()) {}  // NOLINT: a list converts
  template <std::input_iterator It>
  Int32Array(It first, It last) : v_(first, last) {}
  Int32Array(size_t count, int32_t value) : v_(count, value) {}

  /// `count` elements whose values are whatever the memory held: every one must be written.
  void ResizeForOverwrite(size_t count) { v_.resize(count); }

  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  int32_t* data() { return v_.data(); }
  const int32_t* data() const { return v_.data(); }
  int32_t& operator[](size_t i) { return v_[i]; }
  int32_t operator[](size_t i) const { return v_[i]; }
  iterator begin() { return v_.data(); }
  iterator end() { return v_.data() + v_.size(); }
  const_iterator begin() const { return v_.data(); }
  const_iterator end() const { return v_.data() + v_.size(); }

  bool operator==(const Int32Array&) const = default;
  friend bool operator==(const Int32Array& a, const std::vector<int32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::vector<int32_t, DefaultInitAllocator<int32_t>> v_;
};

struct LevelDataRecord {
  std::optional<Int32Array> Stars;  // absent: written as ObjectNull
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
