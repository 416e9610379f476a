#include "platform/core/world.h"

#include <algorithm>

namespace recess {

bool detail::IsAlive(const World* world, ObjectId id) { return world && world->IsAlive(id); }

// --- pass lists --------------------------------------------------------------------------
// Removal leaves a hole so passes can iterate by index while callbacks add and remove.

void World::PassList::Add(Component* c, int kind) {
  if (c->listSlot_[kind] >= 0) return;
  c->listSlot_[kind] = static_cast<int32_t>(items.size());
  items.push_back(c);
}

void World::PassList::Remove(Component* c, int kind) {
  int32_t s = c->listSlot_[kind];
  if (s < 0) return;
  items[static_cast<size_t>(s)] = nullptr;
  c->listSlot_[kind] = -1;
  ++holes;
}

void World::PassList::Compact(int kind) {
  if (holes == 0 || iterating) return;
  size_t j = 0;
  for (Component* c : items) {
    if (!c) continue;
    c->listSlot_[kind] = static_cast<int32_t>(j);
    items[j++] = c;
  }
  items.resize(j);
  holes = 0;
}

// --- construction ------------------------------------------------------------------------

World::World(WorldOptions options) : options_(std::move(options)), random_(options_.seed) {
  ResetClassWideState();
  log_.SetEcho(options_.echoLog);
  log_.AddListener([this](const std::string& line) { Emit({EventKind::Log, line}); });
  slots_.emplace_back();  // index 0 is never used, so a zero ObjectId is always empty
}

World::~World() {
  // Everything goes, persistent objects included; callbacks run as on any destruction.
  for (size_t i = 1; i < slots_.size(); ++i) {
    SceneObject* o = slots_[i].obj.get();
    if (o && !o->destroyed_ && !o->parent_) DestroyNow(*o);
  }
  FlushDestroys();
  for (auto& s : slots_) s.obj.reset();
  // Subsystems go in no fixed order and some listen to the log; none may be gone while another
  // still writes to it.
  for (size_t i = 0; i < subsystemOrder_.size(); ++i) subsystemOrder_[i]->WorldEnding();
  events_.Clear();
  // The slots named objects of this world only; leave none pointing into it.
  ResetClassWideState();
}

// --- objects -----------------------------------------------------------------------------

SceneObject& World::NewObject(std::string name, SceneObject* parent, bool asTemplate) {
  RECESS_ASSERT(!parent || parent->world_ == this, "an object created under a parent of another world");
  if (parent && parent->world_ != this) parent = nullptr;
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.obj.reset(new SceneObject(*this, ObjectId{index, s.generation}, std::move(name)));
  SceneObject& o = *s.obj;
  o.createdSeq_ = ++createdSeq_;
  o.template_ = asTemplate || (parent && parent->template_);
  ++liveObjects_;
  if (!o.template_) {
    byName_.Add(o.name_, o);
    byTag_.Add(o.tag_, o);
  }
  if (parent) Reparent(o, parent);
  return o;
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  SceneObject& o = NewObject(std::move(name), parent, false);
  if (batchDepth_ > 0) NoteBatched(o.id_);
  else Propagate(o);
  return o;
}

SceneObject& World::CreateTemplate(std::string name, SceneObject* parent) {
  SceneObject& o = NewObject(std::move(name), parent, true);
  if (batchDepth_ > 0) NoteBatched(o.id_);  // so an aborted load removes it too
  return o;
}

void World::EndBatch() {
  if (batchDepth_ == 0 && abortedOuterBatches_ > 0) {
    --abortedOuterBatches_;  // closed already by an AbortBatch inside it
    return;
  }
  RECESS_ASSERT(batchDepth_ > 0, "EndBatch without BeginBatch");
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  auto created = std::move(batchCreated_);
  batchCreated_.clear();
  // Like a scene load in any component engine: first every new object becomes active, so
  // Awake can find all of them; then their components wake, in creation order.
  std::vector<ObjectId> waking;
  for (ObjectId id : created)
    if (SceneObject* o = Get(id)) MarkWaking(*o, waking);
  for (ObjectId id : waking) {
    SceneObject* o = Get(id);
    if (!o) continue;
    o->pendingWake_ = false;
    if (!o->activeInHierarchy_) continue;  // hidden by an earlier Awake
    size_t n = o->components_.size();
    for (size_t i = 0; i < n && i < o->components_.size() && o->activeInHierarchy_; ++i) {
      Component& c = *o->components_[i];
      if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
      }
      if (c.enabled_ && o->activeInHierarchy_) GoLive(c);
    }
  }
  // Objects switched off during the batch get their disable callbacks now. A tree found
  // settled is settled all through: what was created under it needs no walk of its own until
  // some callback has run and could have changed it.
  uint64_t mark = ++settleMarks_;
  for (ObjectId id : created) {
    SceneObject* o = Get(id);
    if (!o || o->template_) continue;
    bool under = false;
    for (const SceneObject* p = o; p && !under; p = p->parent_) under = p->settledMark_ == mark;
    if (under) continue;
    if (Settled(*o)) {
      o->settledMark_ = mark;
      continue;
    }
    ApplyActivation(*o);
    mark = ++settleMarks_;
  }
}

void World::AbortBatch() {
  RECESS_ASSERT(batchDepth_ > 0, "AbortBatch without BeginBatch");
  if (batchDepth_ == 0) return;
  // The enclosing batches end here too; their own EndBatch calls are still to come.
  abortedOuterBatches_ += batchDepth_ - 1;
  batchDepth_ = 0;
  auto created = std::move(batchCreated_);
  batchCreated_.clear();
  // Newest first, so children go before the parents they were created under.
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    SceneObject* o = Get(*it);
    if (!o || o->activeInHierarchy_) continue;
    if (o->parent_) std::erase(o->parent_->children_, o);
    o->parent_ = nullptr;
    FreeTree(*o);
  }
}

void World::MarkWaking(SceneObject& o, std::vector<ObjectId>& waking) {
  if (o.template_) return;
  bool now = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
  if (!now) return;
  bool needs = !o.activeInHierarchy_;
  for (auto& c : o.components_) needs = needs || !c->awoken_;
  o.activeInHierarchy_ = true;
  if (needs && !o.pendingWake_) {
    o.pendingWake_ = true;
    waking.push_back(o.id_);
  }
  for (auto* ch : o.children_) MarkWaking(*ch, waking);
}

void World::Reparent(SceneObject& obj, SceneObject* parent) {
  if (obj.parent_) std::erase(obj.parent_->children_, &obj);
  obj.parent_ = parent;
  if (parent) parent->children_.push_back(&obj);
}

SceneObject* World::Get(ObjectId id) const {
  if (id.index == 0 || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  if (s.generation != id.generation || !s.obj || s.obj->destroyed_) return nullptr;
  return s.obj.get();
}

bool World::IsAlive(ObjectId id) const { return Get(id) != nullptr; }

std::vector<SceneObject*> World::Roots() const {
  std::vector<SceneObject*> out;
  for (auto& s : slots_) {
    SceneObject* o = s.obj.get();
    if (o && !o->destroyed_ && !o->parent_ && !o->template_) out.push_back(o);
  }
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->createdSeq_ < b->createdSeq_; });
  return out;
}

void World::ObjectIndex::Add(const std::string& key, SceneObject& o) {
  auto& bucket = buckets[key];
  o.*slot = static_cast<int32_t>(bucket.size());
  o.*bucketOf = &bucket;
  bucket.push_back(&o);
}

void World::ObjectIndex::Remove(const std::string& key, SceneObject& o) {
  int32_t& place = o.*slot;
  if (place < 0) return;
  // Through the object's own note of its bucket: no hashing of its name on the way out.
  auto& bucket = *(o.*bucketOf);
  SceneObject* last = bucket.back();
  bucket[static_cast<size_t>(place)] = last;
  last->*slot = place;
  bucket.pop_back();
  place = -1;
  o.*bucketOf = nullptr;
  // An emptied bucket stays for the next object of that name (the next load of a scene brings
  // the same names back) unless names that never come back pile up. Only an empty bucket
  // goes, so no object's note of its bucket is left pointing at it.
  if (bucket.empty() && buckets.size() > kKeptEmptyBuckets) buckets.erase(key);
}

SceneObject* World::Find(std::string_view name) const {
  auto it = byName_.buckets.find(std::string(name));
  if (it == byName_.buckets.end()) return nullptr;
  SceneObject* best = nullptr;
  for (SceneObject* o : it->second)
    if (o->activeInHierarchy_ && !o->destroyed_ && (!best || o->createdSeq_ < best->createdSeq_)) best = o;
  return best;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  auto it = byTag_.buckets.find(std::string(tag));
  if (it == byTag_.buckets.end()) return out;
  for (SceneObject* o : it->second)
    if (o->activeInHierarchy_ && !o->destroyed_) out.push_back(o);
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->createdSeq_ < b->createdSeq_; });
  return out;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

void World::MarkPersistent(SceneObject& obj) { obj.root().persistent_ = true; }

bool World::IsPersistent(const SceneObject& obj) const {
  const SceneObject* o = &obj;
  while (o->parent_) o = o->parent_;
  return o->persistent_;
}

// --- activation --------------------------------------------------------------------------

void World::Propagate(SceneObject& root) {
  if (root.template_) return;
  if (batchDepth_ > 0) {
    // Wake-ups wait for EndBatch; remember the object so its new state is applied then.
    NoteBatched(root.id_);
    return;
  }
  // Most calls find nothing to do (an object created outside a batch): tell that without the
  // snapshot the walk takes.
  if (!Settled(root)) ApplyActivation(root);
}

void World::ApplyActivation(SceneObject& root) {
  // Snapshot the subtree by handle: callbacks may create, hide or destroy objects meanwhile.
  std::vector<ObjectId> order;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    order.push_back(o->id_);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (ObjectId id : order) {
    SceneObject* o = Get(id);
    if (!o) continue;
    bool now = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
    bool changed = now != o->activeInHierarchy_;
    if (!changed && !now) continue;
    o->activeInHierarchy_ = now;
    size_t n = o->components_.size();
    for (size_t i = 0; i < n && i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (now) {
        if (!o->activeInHierarchy_) break;
        bool woke = false;
        if (!c.awoken_) {
          c.awoken_ = woke = true;
          c.Awake();
        }
        // Components added during a batch wake here even when the object was active already.
        if ((changed || woke) && c.enabled_ && o->activeInHierarchy_) GoLive(c);
      } else {
        if (o->activeInHierarchy_) break;
        GoDormant(c, true);
      }
    }
  }
}

bool World::Settled(const SceneObject& root) {
  auto& stack = settleStack_;
  stack.assign(1, &root);
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    const bool now = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
    if (now != o->activeInHierarchy_) return false;
    if (now)
      for (auto& c : o->components_)
        if (!c->awoken_) return false;
    stack.insert(stack.end(), o->children_.begin(), o->children_.end());
  }
  return true;
}

void World::ComponentAdded(SceneObject& obj, Component& c) {
  if (obj.template_) return;
  if (!obj.destroyed_) AddToLists(everyLists_, c);
  if (batchDepth_ > 0) {
    NoteBatched(obj.id_);
    return;
  }
  if (!obj.activeInHierarchy_) return;
  c.awoken_ = true;
  c.Awake();
  if (c.enabled_ && obj.activeInHierarchy_) GoLive(c);
}

void World::ComponentEnabledChanged(Component& c) {
  SceneObject& o = *c.object_;
  if (o.template_ || !o.activeInHierarchy_ || !c.awoken_) return;
  if (c.enabled_) GoLive(c);
  else GoDormant(c, false);
}

void World::GoLive(Component& c) {
  if (c.live_) return;
  c.live_ = true;
  AddToLiveLists(c);
  c.OnEnable();
  if (!c.live_) return;
  if (!c.started_) passes_[kStart].Add(&c, kStart);
  else AddToPasses(c);
}

void World::GoDormant(Component& c, bool objectDeactivated) {
  if (objectDeactivated) {
    // Routines belong to the object's life, not the component's enabled flag.
    c.StopAllRoutines();
  }
  if (!c.live_) return;
  c.live_ = false;
  RemoveFromLiveLists(c);
  RemoveFromPasses(c);
  passes_[kStart].Remove(&c, kStart);
  c.OnDisable();
}

void World::AddToPasses(Component& c) {
  if (!(c.skip_ & Component::kSkipUpdate)) passes_[kUpdate].Add(&c, kUpdate);
  if (!(c.skip_ & Component::kSkipFixed)) passes_[kFixed].Add(&c, kFixed);
  if (!(c.skip_ & Component::kSkipLate)) passes_[kLate].Add(&c, kLate);
}

void World::RemoveFromPasses(Component& c) {
  passes_[kUpdate].Remove(&c, kUpdate);
  passes_[kFixed].Remove(&c, kFixed);
  passes_[kLate].Remove(&c, kLate);
}

// --- live lists --------------------------------------------------------------------------

// The order FindComponents gives: by object creation, then by place on the object.
bool World::LiveBefore(const Component* a, const Component* b) {
  const uint64_t sa = a->object_->createdSeq_, sb = b->object_->createdSeq_;
  return sa != sb ? sa < sb : a->attachIndex_ < b->attachIndex_;
}

World::LiveList& World::NewList(ListTable& table, std::vector<LiveList*>& asked, size_t column,
                                bool (*is)(Component&), bool every) {
  if (column >= table.size()) table.resize(column + 1);
  auto list = std::make_unique<LiveList>();
  list->is = is;
  for (auto& s : slots_) {
    SceneObject* o = s.obj.get();
    if (!o || (every && (o->template_ || o->destroyed_))) continue;
    for (auto& c : o->components_)
      if ((every || c->live_) && is(*c)) list->items.push_back(c.get());
  }
  std::sort(list->items.begin(), list->items.end(), LiveBefore);
  asked.push_back(list.get());
  table[column] = std::move(list);
  return *table[column];
}

void World::AddToLists(std::vector<LiveList*>& lists, Component& c) {
  for (LiveList* list : lists) {
    if (!list->is(c)) continue;
    auto& items = list->items;
    // New objects come last, so the end is the usual place.
    if (items.empty() || LiveBefore(items.back(), &c)) items.push_back(&c);
    else items.insert(std::upper_bound(items.begin(), items.end(), &c, LiveBefore), &c);
    ++list->changes;
  }
}

void World::RemoveFromLists(std::vector<LiveList*>& lists, Component& c) {
  for (LiveList* list : lists) {
    if (!list->is(c)) continue;
    auto& items = list->items;
    auto it = std::lower_bound(items.begin(), items.end(), &c, LiveBefore);
    if (it != items.end() && *it == &c) {
      items.erase(it);
      ++list->changes;
    }
  }
}

// --- destruction -------------------------------------------------------------------------

void World::Destroy(SceneObject* obj, double delay) {
  // Queued by id: another world's object would name an unrelated one of this world.
  RECESS_ASSERT(!obj || obj->world_ == this, "Destroy: the object belongs to another world");
  if (!obj || obj->destroyed_ || obj->world_ != this) return;
  if (delay > 0) {
    delayedDestroys_.push_back({time_.time() + delay, destroySeq_++, obj->id_});
    std::push_heap(delayedDestroys_.begin(), delayedDestroys_.end(), std::greater<>{});
    return;
  }
  if (obj->destroyQueued_) return;
  obj->destroyQueued_ = true;
  destroyQueue_.push_back(obj->id_);
}

void World::FlushDestroys() {
  while (!delayedDestroys_.empty() && delayedDestroys_.front().at <= time_.time() + 1e-9) {
    std::pop_heap(delayedDestroys_.begin(), delayedDestroys_.end(), std::greater<>{});
    ObjectId id = delayedDestroys_.back().id;
    delayedDestroys_.pop_back();
    if (SceneObject* o = Get(id)) Destroy(o);
  }
  // Callbacks may queue more; they go in this same flush.
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    if (SceneObject* o = Get(destroyQueue_[i])) DestroyNow(*o);
  destroyQueue_.clear();
  for (auto& p : passes_) p.Compact(static_cast<int>(&p - passes_));
}

void World::DestroyNow(SceneObject& obj) {
  ObjectId id = obj.id_;
  // Disable callbacks, parent first.
  if (obj.activeInHierarchy_) {
    obj.activeSelf_ = false;
    Propagate(obj);
  }
  SceneObject* o = Get(id);
  if (!o) return;
  // OnDestroy, children first, then free the whole tree.
  std::vector<SceneObject*> post;
  std::vector<std::pair<SceneObject*, bool>> stack{{o, false}};
  while (!stack.empty()) {
    auto [cur, seen] = stack.back();
    stack.pop_back();
    if (seen) {
      post.push_back(cur);
      continue;
    }
    stack.push_back({cur, true});
    for (auto* ch : cur->children_) stack.push_back({ch, false});
  }
  for (SceneObject* cur : post) {
    cur->destroyed_ = true;  // reads as gone from here on
    for (auto& c : cur->components_) RemoveFromLists(everyLists_, *c);
    for (auto& c : cur->components_) {
      c->StopAllRoutines();
      // Its delayed calls die with the object (they check their owner before running), so
      // only a cancellation it made itself is left to forget.
      scheduler_.ForgetTag(c.get());
      if (c->awoken_) c->OnDestroy();
    }
  }
  if (o->parent_) std::erase(o->parent_->children_, o);
  o->parent_ = nullptr;
  FreeTree(*o);
}

void World::FreeTree(SceneObject& obj) {
  for (auto* ch : obj.children_) {
    ch->parent_ = nullptr;
    FreeTree(*ch);
  }
  obj.children_.clear();
  for (auto& c : obj.components_) {
    RemoveFromPasses(*c);
    passes_[kStart].Remove(c.get(), kStart);
    // Freed while live (a callback switched it back on during its destruction): out of the lists too.
    if (c->live_) RemoveFromLiveLists(*c);
    // Destruction took it out already; an aborted load frees objects never destroyed.
    if (!obj.template_ && !obj.destroyed_) RemoveFromLists(everyLists_, *c);
  }
  if (!obj.template_) {
    byName_.Remove(obj.name_, obj);
    byTag_.Remove(obj.tag_, obj);
  }
  // Its subscriptions stopped hearing as it was marked gone; free what they hold.
  if (obj.subscribed_) events_.RemoveOwner(obj.id_);
  uint32_t index = obj.id_.index;
  Slot& s = slots_[index];
  ++s.generation;
  s.obj.reset();
  freeSlots_.push_back(index);
  --liveObjects_;
}

// --- frames ------------------------------------------------------------------------------

void World::RunPass(int kind) {
  PassList& list = passes_[kind];
  ++list.iterating;
  size_t n = list.items.size();
  uint8_t skipBit = kind == kUpdate ? Component::kSkipUpdate : kind == kFixed ? Component::kSkipFixed : Component::kSkipLate;
  for (size_t i = 0; i < n; ++i) {
    Component* const* items = list.items.data();  // re-read: callbacks may grow the list
    // Components live apart on the heap; fetching ahead hides most of the memory latency.
    if (i + 8 < n && items[i + 8]) {
      __builtin_prefetch(items[i + 8]);
      __builtin_prefetch(reinterpret_cast<const char*>(items[i + 8]) + 64);  // derived fields follow the base
    }
    Component* c = items[i];
    if (!c) continue;
    if (kind == kUpdate) c->Update();
    else if (kind == kFixed) c->FixedUpdate();
    else c->LateUpdate();
    if ((c->skip_ & skipBit) && c->listSlot_[kind] >= 0) list.Remove(c, kind);
  }
  --list.iterating;
  list.Compact(kind);
}

void World::RunStarts() {
  PassList& list = passes_[kStart];
  ++list.iterating;
  // Components that become live during this pass start in it too.
  for (size_t i = 0; i < list.items.size(); ++i) {
    Component* c = list.items[i];
    if (!c) continue;
    list.Remove(c, kStart);
    if (!c->live_ || c->started_) continue;
    c->started_ = true;
    c->Start();
    if (c->live_) AddToPasses(*c);
  }
  --list.iterating;
  list.items.clear();
  list.holes = 0;
}

void World::Frame(double realSeconds) {
  RECESS_ASSERT(batchDepth_ == 0, "a frame run inside a batch (an EndBatch is missing)");
  Time& t = time_;
  ++t.frameCount_;
  t.unscaledDeltaTime_ = static_cast<float>(realSeconds);
  t.unscaledTime_ += realSeconds;
  double scaled = realSeconds * t.timeScale_;
  t.deltaTime_ = static_cast<float>(scaled);
  t.time_ += scaled;

  // By index: a subsystem may create another one (which joins from the next frame on).
  for (size_t i = 0, n = subsystemOrder_.size(); i < n; ++i) subsystemOrder_[i]->FrameStart();

  t.fixedAccumulator_ += scaled;
  const double step = t.fixedDeltaTime_;
  int steps = 0;
  while (t.fixedAccumulator_ + 1e-9 >= step && steps < 16) {
    t.fixedAccumulator_ -= step;
    ++steps;
    t.inFixedStep_ = true;
    for (size_t i = 0, n = subsystemOrder_.size(); i < n; ++i) subsystemOrder_[i]->PhysicsStep(t.fixedDeltaTime_);
    RunPass(kFixed);
    t.inFixedStep_ = false;
  }
  if (steps == 16) t.fixedAccumulator_ = 0;  // a long stall: drop the backlog rather than spiral

  RunStarts();
  RunPass(kUpdate);
  scheduler_.RunInvokes(t.time_, this);
  scheduler_.RunPass(t.time_, t.frameCount_);
  RunPass(kLate);
  ProcessSceneRequests();
  FlushDestroys();
  for (size_t i = 0, n = subsystemOrder_.size(); i < n; ++i) subsystemOrder_[i]->FrameEnd();
}

void World::RunSeconds(double seconds) {
  double end = time_.unscaledTime_ + seconds - 1e-9;
  while (time_.unscaledTime_ < end) Frame();
}

// --- scenes ------------------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder build, int buildIndex) {
  if (auto existing = SceneIndex(name)) {
    scenes_[static_cast<size_t>(*existing)].build = std::move(build);
    return;
  }
  if (buildIndex < 0) buildIndex = static_cast<int>(scenes_.size());
  if (static_cast<size_t>(buildIndex) >= scenes_.size()) scenes_.resize(static_cast<size_t>(buildIndex) + 1);
  scenes_[static_cast<size_t>(buildIndex)] = {std::move(name), std::move(build)};
}

std::optional<int> World::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].build && scenes_[i].name == name) return static_cast<int>(i);
  return std::nullopt;
}

bool World::HasScene(std::string_view name) const { return SceneIndex(name).has_value(); }

bool World::LoadScene(std::string_view name) {
  auto idx = SceneIndex(name);
  if (!idx) {
    log_.Write("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build");
    return false;
  }
  pendingScene_ = *idx;
  return true;
}

bool World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= scenes_.size() || !scenes_[static_cast<size_t>(buildIndex)].build) {
    log_.Write("Scene at build position " + std::to_string(buildIndex) + " couldn't be loaded: it is not in the build");
    return false;
  }
  pendingScene_ = buildIndex;
  return true;
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(std::string_view name) {
  auto idx = SceneIndex(name);
  if (!idx) {
    log_.Write("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build");
    return nullptr;
  }
  auto op = std::make_shared<SceneLoad>();
  op->sceneName = std::string(name);
  op->buildIndex = *idx;
  op->requestedFrame = time_.frameCount_;
  asyncLoads_.push_back(op);
  return op;
}

void World::ProcessSceneRequests() {
  if (pendingScene_) {
    int idx = *pendingScene_;
    pendingScene_.reset();
    SwitchScene(idx);
    return;
  }
  // Background loads: ready one frame after the request, then wait for permission.
  for (size_t i = 0; i < asyncLoads_.size(); ++i) {
    auto op = asyncLoads_[i];
    if (time_.frameCount_ > op->requestedFrame) op->progress = std::max(op->progress, 0.9f);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
      asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
      SwitchScene(op->buildIndex);
      op->progress = 1;
      op->isDone = true;
      return;
    }
  }
}

void World::SwitchScene(int buildIndex) {
  // Everything that is not persistent and not a template goes, with its callbacks.
  std::vector<ObjectId> roots;
  for (size_t i = 1; i < slots_.size(); ++i) {
    SceneObject* o = slots_[i].obj.get();
    if (o && !o->destroyed_ && !o->parent_ && !o->template_ && !o->persistent_) roots.push_back(o->id_);
  }
  for (ObjectId id : roots)
    if (SceneObject* o = Get(id)) DestroyNow(*o);
  FlushDestroys();
  // A held load whose handle went with the old scene can never be let through: drop it.
  std::erase_if(asyncLoads_, [](const std::shared_ptr<SceneLoad>& op) { return op.use_count() == 1; });
  const SceneDef& def = scenes_[static_cast<size_t>(buildIndex)];
  activeScene_ = def.name;
  activeBuildIndex_ = buildIndex;
  Emit({EventKind::SceneSwitch, def.name});
  BeginBatch();
  bool ok = def.build(*this);
  EndBatch();
  if (!ok) log_.Write("Scene '" + def.name + "' failed to build");
}

// --- events ------------------------------------------------------------------------------

void World::Emit(EngineEvent e) { events_.Emit(e, static_cast<int>(e.kind), this); }

ObjectId World::OwnerOf(const Component& owner) {
  SceneObject* o = owner.object_;
  RECESS_ASSERT(o != nullptr, "a component subscribed to events before it was added to an object");
  RECESS_ASSERT(o == nullptr || o->world_ == this, "a component subscribed to another world's events");
  // Subscribed as its object goes (from OnDestroy, say): nothing is left to hear.
  if (!o || o->world_ != this || o->destroyed_) return {};
  o->subscribed_ = true;
  return o->id_;
}

void World::RequestQuit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  Emit({EventKind::Quit, ""});
}

void World::OpenURL(std::string url) { Emit({EventKind::OpenUrl, std::move(url)}); }

}  // namespace recess
