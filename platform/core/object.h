#pragma once
// Scene objects and components.
//
// Lifecycle of a component (what the game's timings rely on):
//   Awake      once, when its object is first active in the hierarchy (even if the component
//              itself starts disabled); inside the create call for an active object.
//   OnEnable   right after Awake for an enabled component, and whenever the component or an
//              ancestor is switched back on.
//   Start      once, before its first Update, in the first frame pass after it became live.
//   Update / FixedUpdate / LateUpdate   while enabled on an active object.
//   OnDisable  when the component or an ancestor is switched off, and before destruction.
//   OnDestroy  at the end-of-frame flush, for components that were awake.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace recess {

class Collider;
class SceneObject;
class World;
struct ComponentType;

namespace detail {
/// Numbers the C++ types that component lookups ask for, in order of first use.
int NextLookupIndex();
template <class T>
int LookupIndex() {
  static const int index = NextLookupIndex();
  return index;
}
/// Per registered type (row) and looked-up type (column): -1 not yet known, else whether a
/// component of that registered type is a T. The answer depends only on the two types, so it
/// is worked out once per pair instead of with a dynamic_cast on every lookup. Per thread, so
/// worlds on different threads never share it; trivially constructed, so reading it costs no
/// thread-local initialisation call.
struct LookupTable {
  int8_t* cells = nullptr;  ///< rows × columns
  int rows = 0, columns = 0;
};
inline thread_local LookupTable lookupTable;
/// Makes room for (row, column), keeping what is known; returns the cell.
int8_t& GrowLookupTable(int row, int column);
}  // namespace detail

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Components of one size are kept side by side in slabs, in the order they were made (see
  // component_pool.cpp): a frame's pass then walks memory forwards instead of hopping between
  // objects scattered over the heap, which is what a frame of many components waits on.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // --- lifecycle callbacks -------------------------------------------------------------
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions mark the component as not needing the pass, so it is dropped from it.
  virtual void Update() { skip_ |= kSkipUpdate; }
  virtual void FixedUpdate() { skip_ |= kSkipFixed; }
  virtual void LateUpdate() { skip_ |= kSkipLate; }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// Authored fields, declared once (see fields.h).
  virtual void VisitFields(FieldVisitor& /*v*/) {}
  /// The registered type; provided by `ComponentOf<T>`.
  virtual const ComponentType& Type() const = 0;
  /// This component as a T (a base of its type or the type itself), or null; no dynamic_cast
  /// after the first lookup of each pair of types.
  template <class T>
  T* As() {
    if constexpr (std::is_same_v<T, Component>) {
      return this;
    } else {
      const int row = typeIndex();
      const int column = detail::LookupIndex<T>();
      detail::LookupTable& table = detail::lookupTable;
      int8_t& known = row < table.rows && column < table.columns
                          ? table.cells[static_cast<size_t>(row) * static_cast<size_t>(table.columns) +
                                        static_cast<size_t>(column)]
                          : detail::GrowLookupTable(row, column);
      if (known < 0) [[unlikely]] known = dynamic_cast<T*>(this) != nullptr;
      return known ? static_cast<T*>(this) : nullptr;
    }
  }
  /// The registered type's index (see ComponentType::index).
  int typeIndex() const {
    if (typeIndex_ < 0) [[unlikely]] typeIndex_ = TypeIndexOf(*this);
    return typeIndex_;
  }

  // --- access --------------------------------------------------------------------------
  SceneObject& gameObject() const { return *object_; }
  World& world() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  template <class T>
  T* GetComponent() const;

  // --- routines and delayed calls ------------------------------------------------------
  /// Starts a timed routine owned by this component; it runs synchronously to its first wait.
  RoutineId StartRoutine(Routine r);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  /// Calls `fn` once after `delay` seconds of scaled game time, unless the object is destroyed first.
  void Invoke(double delay, std::function<void()> fn);
  void CancelInvoke();

  // Handle support for Ref<T>.
  const World* RefWorld() const;
  ObjectId RefId() const;

 private:
  friend class World;
  friend class SceneObject;

  static constexpr uint8_t kSkipUpdate = 1, kSkipFixed = 2, kSkipLate = 4;
  static int TypeIndexOf(const Component& c);

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  ///< OnEnable ran and OnDisable has not yet
  bool started_ = false;
  uint8_t skip_ = 0;
  mutable int32_t typeIndex_ = -1;
  uint32_t attachIndex_ = 0;  ///< its position among its object's components
  int32_t listSlot_[4] = {-1, -1, -1, -1};  ///< positions in the world's pass lists
  std::vector<RoutineId> routines_;
};

/// Base for concrete component types: names the type for the registry and copies.
template <class Derived>
class ComponentOf : public Component {
 public:
  const ComponentType& Type() const override;
};

class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  // --- identity ------------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void SetName(std::string name);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  World& world() const { return *world_; }
  ObjectId id() const { return id_; }
  bool IsTemplate() const { return template_; }
  /// Destroy() has been called without a delay: the object goes at this frame's flush but
  /// still reads as alive (and is still found) until then.
  bool destroyPending() const { return destroyQueued_; }

  // --- activity ------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Shows or hides the object; components get OnEnable / OnDisable accordingly.
  void SetActive(bool on);

  // --- hierarchy -----------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  /// Finds a descendant by a path of names separated by '/', active or not.
  SceneObject* Find(std::string_view path) const;
  /// Reparents; keeps the world position and rotation when `keepWorld`.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  SceneObject& root();
  /// The names from the root down to this object, joined by '/' (for log lines).
  std::string path() const;

  // --- transform -----------------------------------------------------------------------
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) { localRotation_ = Quat::Euler(deg); }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(Vec3 localEulerDeg) { SetLocalRotation(localRotation_ * Quat::Euler(localEulerDeg)); }

  // --- components ----------------------------------------------------------------------
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// Adds an already-built component (used by loaders and template copies).
  Component* Attach(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = c->template As<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = c->template As<T>()) out.push_back(t);
    return out;
  }
  /// This object's and all descendants' components of type T (optionally inactive ones too).
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Handle support for Ref<T>.
  const World* RefWorld() const { return world_; }
  ObjectId RefId() const { return id_; }

 private:
  friend class World;
  friend class Component;

  SceneObject(World& world, ObjectId id, std::string name) : world_(&world), id_(id), name_(std::move(name)) {}

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = c->template As<T>()) out.push_back(t);
    for (auto* ch : children_) ch->CollectInChildren(out, includeInactive);
  }

  World* world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool template_ = false;
  bool persistent_ = false;    ///< survives scene loads
  bool destroyQueued_ = false;
  bool pendingWake_ = false;
  bool destroyed_ = false;
  bool subscribed_ = false;  ///< a component of it subscribed to events: its end ends them
  uint64_t createdSeq_ = 0;
  uint64_t settledMark_ = 0;  ///< the end of a batch found this tree settled (World::EndBatch)
  int32_t nameSlot_ = -1, tagSlot_ = -1;
  std::vector<SceneObject*>* nameBucket_ = nullptr;  ///< its place in the world's lookups by name
  std::vector<SceneObject*>* tagBucket_ = nullptr;   ///< and by tag
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::One();
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

/// Shows or hides a scene object, or a component's object; an empty reference is skipped.
template <class T>
void SetShown(const Ref<T>& r, bool on) {
  T* p = r.get();
  if (!p) return;
  if constexpr (std::is_same_v<T, SceneObject>) p->SetActive(on);
  else p->gameObject().SetActive(on);
}

/// A window is open while its own object is switched on.
inline bool IsOpen(const Ref<SceneObject>& r) { return r && r->activeSelf(); }

}  // namespace recess
