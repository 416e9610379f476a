#pragma once
// One running engine: objects, clock, scheduler, scenes, log, random numbers, events and
// subsystems (physics, input, stores, ...). Tests make a fresh World per test.
//
// Frame order (World::Frame):
//   1. frame start: subsystems (input)
//   2. physics steps at a fixed step of scaled game time: subsystems' step (integrate, triggers),
//      then FixedUpdate
//   3. Start of components that became live
//   4. Update
//   5. delayed calls and timed routines that are due
//   6. LateUpdate
//   7. the scene switch requested this frame
//   8. deferred destructions (queued and delayed ones that are due)
//   9. frame end: subsystems (saves handed to the background writer, render)

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/class_state.h"
#include "platform/core/events.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/scheduler.h"

namespace recess {

struct WorldOptions {
  uint64_t seed = 1;
  double frameTime = 1.0 / 60.0;       ///< seconds of real time per headless frame
  std::filesystem::path dataDir;        ///< persistent-data folder; empty: none configured
  bool echoLog = false;                 ///< copy log lines to stderr
};

/// Game time. `deltaTime()` is the scaled frame time, or the fixed step inside a physics step.
class Time {
 public:
  double time() const { return time_; }                ///< scaled seconds since start
  double unscaledTime() const { return unscaledTime_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  friend class World;
  double time_ = 0, unscaledTime_ = 0, fixedAccumulator_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

/// Engine services that take part in the frame (physics, input, stores, render).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void FrameStart() {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void FrameEnd() {}
  /// The world is ending: every object is gone, every subsystem and listener is still
  /// there. The last saves happen here, so their log lines reach whoever listens.
  virtual void WorldEnding() {}
  /// The system is short of memory: let go of what can be made again when next needed.
  /// Returns how many things were let go.
  virtual size_t ReleaseMemory() { return 0; }
};

/// A background scene load. Holds at progress 0.9 ("ready") while activation is not allowed.
struct SceneLoad {
  std::string sceneName;
  int buildIndex = -1;
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
  uint64_t requestedFrame = 0;
};

using SceneBuilder = std::function<bool(World&)>;

/// Object trees recorded once and built again and again (a scene read at boot and built at
/// each switch; a template's copies): objects, components and their declared field values.
/// A reference into the recorded trees is kept as a place in them, so each build points at its
/// own copies; any other reference is kept by handle, and reads as empty once its object is gone.
class Blueprint {
 public:
  size_t objectCount() const { return objects_.size(); }
  size_t rootCount() const { return roots_; }

  struct Link {
    int32_t object = -1;     ///< place among the recorded objects; -1: outside them (or empty)
    int32_t component = -1;  ///< place on its object; -1: the object itself
    ObjectId outside{};      ///< the object outside the recorded trees
  };
  using Value = std::variant<bool, int, float, std::string, Vec3, Color, size_t, Link>;

 private:
  friend class World;
  struct Object {
    std::string name, tag;
    bool active = true;
    Vec3 position{}, scale = Vec3::One();
    Quat rotation{};
    int32_t parent = -1;  ///< place of its parent; -1: a root
    uint32_t firstPart = 0, parts = 0;
  };
  struct Part {
    const ComponentType* type = nullptr;
    bool enabled = true;
    uint32_t firstValue = 0, values = 0;
  };
  std::vector<Object> objects_;  ///< pre-order, root by root
  std::vector<Part> parts_;
  std::vector<Value> values_;
  size_t roots_ = 0;
};

/// The live components of one type, as World::Live gives them: a view of a list the world
/// keeps, valid until the world next changes.
template <class T>
class LiveView {
 public:
  class iterator {
   public:
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    T* operator*() const {
      Check();
      return static_cast<T*>(*p_);
    }
    iterator& operator++() {
      Check();
      ++p_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& o) const { return p_ == o.p_; }

   private:
    friend class LiveView;
    iterator(Component* const* p, const uint64_t* changes, uint64_t seen) : p_(p), changes_(changes), seen_(seen) {}
    void Check() const {
      RECESS_ASSERT(*changes_ == seen_, "a live component list changed while it was being walked");
    }
    Component* const* p_ = nullptr;
    const uint64_t* changes_ = nullptr;
    uint64_t seen_ = 0;
  };

  LiveView(const std::vector<Component*>& items, const uint64_t& changes) : items_(&items), changes_(&changes) {}
  iterator begin() const { return {items_->data(), changes_, *changes_}; }
  iterator end() const { return {items_->data() + items_->size(), changes_, *changes_}; }
  size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  T* front() const { return static_cast<T*>(items_->front()); }

 private:
  const std::vector<Component*>* items_;
  const uint64_t* changes_;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects -------------------------------------------------------------------------
  /// Creates an active object (under `parent` if given); its components wake as they are added.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Creates an inert stored object (a template): never active, not findable, kept across loads.
  SceneObject& CreateTemplate(std::string name, SceneObject* parent = nullptr);
  /// Deep copy of `source` and its children; references inside the copied tree point at the copies.
  /// The copy wakes inside this call when it ends up active.
  SceneObject& Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& source, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
  /// The same copy of `source` as Instantiate makes, from `recorded`, a Record of `source` taken
  /// earlier: for many copies of a source that nothing changes between them (their own
  /// callbacks included), recorded once instead of once per copy.
  SceneObject& Instantiate(const SceneObject& source, const Blueprint& recorded, SceneObject* parent = nullptr);
  /// Records the trees under `roots` (templates or live objects) for building later.
  Blueprint Record(std::span<const SceneObject* const> roots) const;
  /// Builds a copy of the recorded trees (under `parent` if given), in one batch: the copies
  /// wake inside this call when they end up active. Returns the copied roots.
  std::vector<SceneObject*> Build(const Blueprint& blueprint, SceneObject* parent = nullptr);
  /// Queues destruction at the end of this frame, or once `delay` seconds of game time passed.
  void Destroy(SceneObject* obj, double delay = 0);
  /// Keeps the object's root alive across scene loads.
  void MarkPersistent(SceneObject& obj);
  bool IsPersistent(const SceneObject& obj) const;

  /// First-created active object with this name.
  SceneObject* Find(std::string_view name) const;
  /// Active objects with this tag, in creation order. Costs in proportion to the objects bearing it.
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  /// Every live component of type T (a scan: for set-up code, not per frame).
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    auto all = FindComponents<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  /// Every live component that is a T (awake, enabled, on an active object), in the order
  /// FindComponents gives: by object creation, then by place on the object. The world keeps
  /// the list as components go live and dormant, so per-frame callers (renderer, UI, camera)
  /// read it instead of scanning every object; the first call for a T builds it. Enabling,
  /// adding or destroying components while walking it is a misuse: copy it first.
  template <class T>
  LiveView<T> Live();
  /// Every component that is a T on a scene object, active or not (templates excluded), in
  /// FindComponents order: what FindComponents<T>(true) finds, without the scan. The world
  /// keeps the list as components are added and objects destroyed; the first call for a T
  /// builds it. The same rules for walking it as for Live.
  template <class T>
  LiveView<T> Every();
  /// Live top-level objects (templates excluded), in creation order.
  std::vector<SceneObject*> Roots() const;
  SceneObject* Get(ObjectId id) const;
  bool IsAlive(ObjectId id) const;
  size_t ObjectCount() const { return liveObjects_; }

  /// Creation inside a batch defers all wake-ups to EndBatch, so a loaded scene's objects all
  /// exist before the first Awake runs.
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  /// Ends the outermost batch by removing, without any callbacks, every object created in it
  /// (a loader that found an error leaves nothing half-loaded behind).
  void AbortBatch();

  // --- frames --------------------------------------------------------------------------
  void Frame() { Frame(options_.frameTime); }
  void Frame(double realSeconds);
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  /// Runs whole frames until at least `seconds` of real time have passed.
  void RunSeconds(double seconds);
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // --- scenes --------------------------------------------------------------------------
  /// Registers a scene under its name at the given build position (-1: the next free one).
  void RegisterScene(std::string name, SceneBuilder build, int buildIndex = -1);
  bool HasScene(std::string_view name) const;
  /// Requests a switch at the end of this frame. False (and a log line) for an unknown scene.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  /// Starts a background load; null (and a log line) for an unknown scene.
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  /// Background loads not yet activated (held ones included).
  size_t pendingSceneLoads() const { return asyncLoads_.size(); }
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneBuildIndex() const { return activeBuildIndex_; }
  int sceneCount() const { return static_cast<int>(scenes_.size()); }

  // --- services ------------------------------------------------------------------------
  Log& log() { return log_; }
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }
  const WorldOptions& options() const { return options_; }

  // --- events (events.h tells the dispatch rules) --------------------------------------
  /// Tells the engine event to its listeners, before returning.
  void Emit(EngineEvent e);
  /// Tells a game event to the subscribers of its type, before returning.
  template <class E>
  void Emit(const E& e) {
    if constexpr (std::is_same_v<E, EngineEvent>) Emit(EngineEvent(e));
    else events_.Emit(e, EventHub::kAnyKind, this);
  }
  /// Hears every engine event for as long as the world lasts (or until Unsubscribe).
  Subscription AddEventListener(EventListener l) { return events_.Add(ObjectId{}, EventHub::kAnyKind, std::move(l)); }
  /// Hears the engine events of one kind until Unsubscribe, or, given an owner, until the
  /// owner's object is destroyed.
  Subscription Subscribe(EventKind kind, EventListener l) {
    return events_.Add(ObjectId{}, static_cast<int>(kind), std::move(l));
  }
  Subscription Subscribe(EventKind kind, const Component& owner, EventListener l) {
    return AddOwned(owner, static_cast<int>(kind), std::move(l));
  }
  /// Hears every game event of type E (`world.Subscribe<LevelWon>(*this, ...)`), the same way.
  template <class E>
  Subscription Subscribe(std::function<void(const E&)> l) {
    return events_.Add(ObjectId{}, EventHub::kAnyKind, std::move(l));
  }
  template <class E>
  Subscription Subscribe(const Component& owner, std::function<void(const E&)> l) {
    return AddOwned(owner, EventHub::kAnyKind, std::move(l));
  }
  /// Ends a subscription; false when it had ended already (its owner gone, or removed before).
  bool Unsubscribe(Subscription s) { return events_.Remove(s); }
  /// Subscriptions not yet ended.
  size_t subscriptionCount() const { return events_.size(); }
  void RequestQuit();
  bool quitRequested() const { return quitRequested_; }
  void OpenURL(std::string url);

  /// Asks every subsystem to let go of what it can make again (a phone's low-memory
  /// warning); returns how many things were let go.
  size_t ReleaseMemory() {
    size_t n = 0;
    for (Subsystem* s : subsystemOrder_) n += s->ReleaseMemory();
    return n;
  }

  /// The subsystem of type T, created on first use as T(World&).
  template <class T>
  T& Get() {
    auto it = subsystems_.find(typeid(T));
    if (it != subsystems_.end()) return static_cast<T&>(*it->second);
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    subsystemOrder_.push_back(owned.get());
    subsystems_.emplace(typeid(T), std::move(owned));
    return ref;
  }
  template <class T>
  T* TryGet() const {
    auto it = subsystems_.find(typeid(T));
    return it == subsystems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  friend class SceneObject;
  friend class Component;

  enum PassKind { kUpdate = 0, kFixed = 1, kLate = 2, kStart = 3 };
  class PassList {
   public:
    void Add(Component* c, int kind);
    void Remove(Component* c, int kind);
    void Compact(int kind);
    std::vector<Component*> items;
    size_t holes = 0;
    int iterating = 0;
  };
  struct Slot {
    std::unique_ptr<SceneObject> obj;
    uint32_t generation = 1;
  };
  struct DelayedDestroy {
    double at;
    uint64_t seq;
    ObjectId id;
    bool operator>(const DelayedDestroy& o) const { return at != o.at ? at > o.at : seq > o.seq; }
  };
  struct SceneDef {
    std::string name;
    SceneBuilder build;
  };

  SceneObject& NewObject(std::string name, SceneObject* parent, bool asTemplate);
  /// The copy of `source` its keeper refuses at once, built only as far as it wakes; null
  /// (nothing done) when the copy would survive or more of it would run.
  SceneObject* CopyRefusedAtOnce(const SceneObject& source, SceneObject* parent);
  void Propagate(SceneObject& root);
  /// Propagate's walk over a tree known not to be settled, outside any batch.
  void ApplyActivation(SceneObject& root);
  /// Whether Propagate(root) would change nothing: under it every object's active state follows
  /// its own flag and its parent's, and every component of an active object has woken.
  bool Settled(const SceneObject& root);
  uint64_t settleMarks_ = 0;  ///< the last mark EndBatch gave a settled tree
  /// Remembers an object for the end of the batch; the same object noted again at once (one
  /// note per component added) is noted once.
  void NoteBatched(ObjectId id) {
    if (batchCreated_.empty() || batchCreated_.back() != id) batchCreated_.push_back(id);
  }
  void MarkWaking(SceneObject& o, std::vector<ObjectId>& waking);
  void ComponentAdded(SceneObject& obj, Component& c);
  void ComponentEnabledChanged(Component& c);
  void GoLive(Component& c);
  void GoDormant(Component& c, bool objectDeactivated);
  void AddToPasses(Component& c);
  void RemoveFromPasses(Component& c);
  void AddToLiveLists(Component& c) { AddToLists(liveLists_, c); }
  void RemoveFromLiveLists(Component& c) { RemoveFromLists(liveLists_, c); }
  void RunPass(int kind);
  void RunStarts();
  void FlushDestroys();
  void DestroyNow(SceneObject& obj);
  void FreeTree(SceneObject& obj);
  void SwitchScene(int buildIndex);
  void ProcessSceneRequests();
  void Reparent(SceneObject& obj, SceneObject* parent);
  std::optional<int> SceneIndex(std::string_view name) const;

  WorldOptions options_;
  Log log_;
  Random random_;
  Scheduler scheduler_;
  Time time_;
  EventHub events_;
  /// The object whose end ends a subscription `owner` makes; empty when it is gone already.
  ObjectId OwnerOf(const Component& owner);
  template <class E>
  Subscription AddOwned(const Component& owner, int kind, std::function<void(const E&)> l) {
    const ObjectId id = OwnerOf(owner);
    if (id.generation == 0) return {};  // it would end at once: nothing to hear
    return events_.Add(id, kind, std::move(l));
  }
  bool quitRequested_ = false;

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  size_t liveObjects_ = 0;
  uint64_t createdSeq_ = 0;
  PassList passes_[4];
  /// Live components of one looked-up type, ordered by (object creation, place on the object).
  struct LiveList {
    bool (*is)(Component&);
    std::vector<Component*> items;
    uint64_t changes = 0;
  };
  using ListTable = std::vector<std::unique_ptr<LiveList>>;
  /// Builds the list of one looked-up type: its live components, or with `every` all of them.
  LiveList& NewList(ListTable& table, std::vector<LiveList*>& asked, size_t column, bool (*is)(Component&),
                    bool every);
  static void AddToLists(std::vector<LiveList*>& lists, Component& c);
  static void RemoveFromLists(std::vector<LiveList*>& lists, Component& c);
  static bool LiveBefore(const Component* a, const Component* b);
  ListTable liveByType_;              ///< by detail::LookupIndex; null until asked for
  std::vector<LiveList*> liveLists_;  ///< those asked for
  ListTable everyByType_;             ///< the same for Every
  std::vector<LiveList*> everyLists_;
  /// Live objects by one key (name or tag), each bucket unordered. An object keeps its place in
  /// its bucket in the field `slot` names, so removal swaps the last one into the hole.
  struct ObjectIndex {
    int32_t SceneObject::*slot;
    std::vector<SceneObject*>* SceneObject::*bucketOf;  ///< its bucket: a node's value, which no rehash moves
    std::unordered_map<std::string, std::vector<SceneObject*>> buckets;
    void Add(const std::string& key, SceneObject& o);
    void Remove(const std::string& key, SceneObject& o);
    static constexpr size_t kKeptEmptyBuckets = 4096;
  };
  ObjectIndex byName_{&SceneObject::nameSlot_, &SceneObject::nameBucket_, {}},
      byTag_{&SceneObject::tagSlot_, &SceneObject::tagBucket_, {}};

  int batchDepth_ = 0;
  int abortedOuterBatches_ = 0;  ///< batches an AbortBatch closed whose EndBatch is yet to come
  std::vector<ObjectId> batchCreated_;
  std::vector<const SceneObject*> settleStack_;  ///< Settled's walk, kept to spare an allocation

  std::vector<ObjectId> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;  ///< min-heap
  uint64_t destroySeq_ = 0;

  std::vector<SceneDef> scenes_;
  std::string activeScene_;
  int activeBuildIndex_ = -1;
  std::optional<int> pendingScene_;
  std::vector<std::shared_ptr<SceneLoad>> asyncLoads_;

  std::unordered_map<std::type_index, std::unique_ptr<Subsystem>> subsystems_;
  std::vector<Subsystem*> subsystemOrder_;
};

template <class T>
std::vector<T*> World::FindComponents(bool includeInactive) const {
  std::vector<std::pair<uint64_t, T*>> found;
  for (auto& s : slots_) {
    SceneObject* o = s.obj.get();
    if (!o || o->destroyed_ || o->template_) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    for (auto& c : o->components_)
      if (auto* t = c->template As<T>()) found.emplace_back(o->createdSeq_, t);
  }
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.second);
  return out;
}

template <class T>
LiveView<T> World::Live() {
  const auto column = static_cast<size_t>(detail::LookupIndex<T>());
  LiveList* list = column < liveByType_.size() ? liveByType_[column].get() : nullptr;
  if (!list) [[unlikely]]
    list = &NewList(liveByType_, liveLists_, column, [](Component& c) { return c.template As<T>() != nullptr; }, false);
  return LiveView<T>(list->items, list->changes);
}

template <class T>
LiveView<T> World::Every() {
  const auto column = static_cast<size_t>(detail::LookupIndex<T>());
  LiveList* list = column < everyByType_.size() ? everyByType_[column].get() : nullptr;
  if (!list) [[unlikely]]
    list = &NewList(everyByType_, everyLists_, column, [](Component& c) { return c.template As<T>() != nullptr; }, true);
  return LiveView<T>(list->items, list->changes);
}

inline World& Component::world() const { return object_->world(); }

template <class T>
SceneObject* detail::RefSlotOf<T>::Object() const {
  T* p = r_.get();
  if (!p) return nullptr;
  if constexpr (std::is_same_v<T, SceneObject>) return p;
  else return &p->gameObject();
}

template <class T>
Component* detail::RefSlotOf<T>::ComponentPtr() const {
  if constexpr (std::is_same_v<T, SceneObject>) return nullptr;
  else return r_.get();
}

template <class T>
bool detail::RefSlotOf<T>::Assign(SceneObject* obj, Component* comp) {
  if (!obj) {
    r_.reset();
    return true;
  }
  if constexpr (std::is_same_v<T, SceneObject>) {
    r_ = Ref<T>(obj);
    return true;
  } else {
    T* t = comp ? comp->template As<T>() : obj->GetComponent<T>();
    if (!t) return false;
    r_ = Ref<T>(t);
    return true;
  }
}

}  // namespace recess
