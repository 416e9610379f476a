#pragma once
// Weak handles to scene objects and their components: an index plus a generation number,
// passed by value. A handle reads empty once its object is destroyed (a reused slot gets
// a new generation), so "is the slot empty or destroyed" is one test.

#include <cstdint>
#include <type_traits>

#include "platform/core/assert.h"

namespace recess {

class World;
class SceneObject;
class Component;

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  ///< 0 never names a live object
  bool operator==(const ObjectId&) const = default;
};

namespace detail {
bool IsAlive(const World* world, ObjectId id);
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Assign(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : world_(o.world_), id_(o.id_), ptr_(o.ptr_) {}

  T* get() const { return ptr_ && detail::IsAlive(world_, id_) ? ptr_ : nullptr; }
  T* operator->() const { return Reached(); }
  T& operator*() const { return *Reached(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  void reset() { *this = Ref(); }
  ObjectId id() const { return id_; }

 private:
  template <class U>
  friend class Ref;

  T* Reached() const {
    T* p = get();
    RECESS_ASSERT(p != nullptr, "reached through an empty handle, or one whose object is gone; test it or use get()");
    return p;
  }

  void Assign(T* p) {
    if (!p) return;
    ptr_ = p;
    world_ = p->RefWorld();
    id_ = p->RefId();
  }

  const World* world_ = nullptr;
  ObjectId id_{};
  T* ptr_ = nullptr;
};

}  // namespace recess
