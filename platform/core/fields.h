#pragma once
// Field declarations: each component type lists its authored fields once, in
// `VisitFields(FieldVisitor&)`. The same list serves scene-file loading, template copies
// and the debug dump. Records (plain structs authored in scenes) declare
// `void Fields(FieldVisitor&)` the same way.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace recess {

class FieldVisitor;

/// Enumerations visited by name: specialise with `static constexpr std::array names`.
template <class E>
struct EnumNames;

/// A reference field of any target type, seen through one interface.
class RefSlot {
 public:
  virtual ~RefSlot() = default;
  virtual SceneObject* Object() const = 0;
  /// The referenced component, or null for a plain object reference.
  virtual Component* ComponentPtr() const = 0;
  /// Points the reference at `obj` (and, for component references, at `comp` when given,
  /// else at obj's first component of the target type). False if the types do not match.
  virtual bool Assign(SceneObject* obj, Component* comp) = 0;
  virtual void Clear() = 0;
  virtual bool IsComponentRef() const = 0;
};

class ArraySlot {
 public:
  virtual ~ArraySlot() = default;
  virtual size_t Size() const = 0;
  virtual void Resize(size_t n) = 0;
  virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
};

class RecordSlot {
 public:
  virtual ~RecordSlot() = default;
  virtual void VisitFields(FieldVisitor& v) = 0;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Bool(const char* name, bool& v) = 0;
  virtual void Int(const char* name, int& v) = 0;
  virtual void Float(const char* name, float& v) = 0;
  virtual void String(const char* name, std::string& v) = 0;
  virtual void Vector(const char* name, Vec3& v) = 0;
  virtual void Colour(const char* name, Color& v) = 0;
  virtual void Enum(const char* name, int& v, std::span<const std::string_view> names) = 0;
  virtual void Reference(const char* name, RefSlot& r) = 0;
  virtual void Array(const char* name, ArraySlot& a) = 0;
  virtual void Record(const char* name, RecordSlot& r) = 0;
};

template <class T>
void Field(FieldVisitor& v, const char* name, T& value);

namespace detail {

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };

template <class T>
class RefSlotOf final : public RefSlot {
 public:
  explicit RefSlotOf(Ref<T>& r) : r_(r) {}
  SceneObject* Object() const override;
  Component* ComponentPtr() const override;
  bool Assign(SceneObject* obj, Component* comp) override;
  void Clear() override { r_.reset(); }
  bool IsComponentRef() const override { return !std::is_same_v<T, SceneObject>; }

 private:
  Ref<T>& r_;
};

template <class T>
class VectorSlot final : public ArraySlot {
 public:
  explicit VectorSlot(std::vector<T>& v) : v_(v) {}
  size_t Size() const override { return v_.size(); }
  void Resize(size_t n) override { v_.resize(n); }
  void VisitElement(size_t i, FieldVisitor& v) override {
    if constexpr (std::is_same_v<T, bool>) {
      bool b = v_[i];
      Field(v, "", b);
      v_[i] = b;
    } else {
      Field(v, "", v_[i]);
    }
  }

 private:
  std::vector<T>& v_;
};

template <class T>
class RecordSlotOf final : public RecordSlot {
 public:
  explicit RecordSlotOf(T& t) : t_(t) {}
  void VisitFields(FieldVisitor& v) override { t_.Fields(v); }

 private:
  T& t_;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

}  // namespace detail

/// Visits one field by its C++ type.
template <class T>
void Field(FieldVisitor& v, const char* name, T& value) {
  if constexpr (std::is_same_v<T, bool>) v.Bool(name, value);
  else if constexpr (std::is_same_v<T, int>) v.Int(name, value);
  else if constexpr (std::is_same_v<T, float>) v.Float(name, value);
  else if constexpr (std::is_same_v<T, std::string>) v.String(name, value);
  else if constexpr (std::is_same_v<T, Vec3>) v.Vector(name, value);
  else if constexpr (std::is_same_v<T, Color>) v.Colour(name, value);
  else if constexpr (std::is_enum_v<T>) {
    int i = static_cast<int>(value);
    constexpr auto& names = EnumNames<T>::names;
    std::array<std::string_view, names.size()> views{};
    for (size_t k = 0; k < names.size(); ++k) views[k] = names[k];
    v.Enum(name, i, views);
    value = static_cast<T>(i);
  } else if constexpr (detail::IsRef<T>::value) {
    using Target = std::remove_pointer_t<decltype(value.get())>;
    detail::RefSlotOf<Target> slot(value);
    v.Reference(name, slot);
  } else if constexpr (detail::IsVector<T>::value) {
    detail::VectorSlot<typename T::value_type> slot(value);
    v.Array(name, slot);
  } else if constexpr (detail::HasFields<T>) {
    detail::RecordSlotOf<T> slot(value);
    v.Record(name, slot);
  } else {
    static_assert(sizeof(T) == 0, "field type not supported");
  }
}

}  // namespace recess
