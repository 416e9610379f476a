#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/assert.h"

namespace recess {
namespace {
// Game time is a sum of frame times; allow for rounding so a 0.5 s wait at 1/60 s per frame
// ends after exactly 30 frames.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.used && s.state.root) s.state.root.destroy();
}

Scheduler::Slot* Scheduler::Lookup(RoutineId id) {
  // Slots start at generation 1, so the empty id that Start returns for an invalid routine does
  // not match a fresh slot.
  if (id.index >= slots_.size()) return nullptr;
  Slot& s = slots_[id.index];
  return (s.used && s.generation == id.generation) ? &s : nullptr;
}

const Scheduler::Slot* Scheduler::Lookup(RoutineId id) const {
  return const_cast<Scheduler*>(this)->Lookup(id);
}

RoutineId Scheduler::Start(Routine r, double now, uint64_t pass) {
  if (!r.Valid()) return {};
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.used = true;
  s.state = detail::RoutineState{};
  auto h = r.Release();
  // The promise needs its state before the first resume, because waits and the final suspend write
  // through it.
  h.promise().state = &s.state;
  s.state.root = h;
  s.state.leaf = h;
  ++live_;
  RoutineId id{index, s.generation};
  // A routine that ends without waiting is freed in here, so the id returned is already stale.
  Resume(id, now, pass);
  return id;
}

void Scheduler::Resume(RoutineId id, double now, uint64_t pass) {
  if (Slot* s = Lookup(id)) ResumeSlot(*s, id, now, pass);
}

void Scheduler::ResumeSlot(Slot& s, RoutineId id, double now, uint64_t pass) {
  detail::RoutineState& st = s.state;
  // Cleared so that a wait left from the previous step cannot be taken for a new one.
  st.wait = detail::WaitKind::None;
  st.running = true;
  st.leaf.resume();  // slots_ is a deque: &s stays valid while the routine starts others
  st.running = false;
  if (st.stopped || st.wait == detail::WaitKind::Done || st.wait == detail::WaitKind::None) {
    Free(id);
    return;
  }
  st.suspendedInPass = pass;
  if (st.wait == detail::WaitKind::Seconds) timers_.push({now + st.seconds, seq_++, id});
  else frameWaiters_.push_back(id);
}

void Scheduler::Free(RoutineId id) {
  Slot& s = slots_[id.index];
  RECESS_ASSERT(s.used && s.generation == id.generation, "a routine's slot freed when it holds another");
  if (s.state.root) s.state.root.destroy();
  s.state = detail::RoutineState{};
  s.used = false;
  ++s.generation;
  free_.push_back(id.index);
  --live_;
}

void Scheduler::Stop(RoutineId id) {
  Slot* s = Lookup(id);
  if (!s) return;
  if (s->state.running) {
    s->state.stopped = true;  // freed by Resume once it suspends
    return;
  }
  Free(id);  // stale timer and waiter entries are skipped by their generation
}

bool Scheduler::IsRunning(RoutineId id) const {
  const Slot* s = Lookup(id);
  return s && !s->state.stopped;
}

void Scheduler::RunPass(double now, uint64_t pass) {
  // Timers first, in wake-up order; ones parked during this pass wait for the next.
  scratch_.clear();
  std::vector<Timer> deferred;
  while (!timers_.empty() && timers_.top().wake <= now + kTimeEpsilon) {
    Timer t = timers_.top();
    timers_.pop();
    Slot* s = Lookup(t.id);
    if (!s || s->state.wait != detail::WaitKind::Seconds) continue;
    // After Wait(0) the new timer is due at once and would be popped again by this same loop.
    // Setting it aside until the loop ends makes it wait for a later pass.
    if (s->state.suspendedInPass >= pass) {
      deferred.push_back(t);
      continue;
    }
    ResumeSlot(*s, t.id, now, pass);
  }
  for (auto& t : deferred) timers_.push(t);

  // Then frame waiters, in the order they suspended.
  scratch_.swap(frameWaiters_);
  for (RoutineId id : scratch_) {
    Slot* s = Lookup(id);
    if (!s || s->state.stopped) continue;
    // Suspended during this pass, for example by a routine that a timer woke above, so it keeps
    // its place for the next one.
    if (s->state.suspendedInPass >= pass) {
      frameWaiters_.push_back(id);
      continue;
    }
    if (s->state.wait == detail::WaitKind::NextFrame) {
      ResumeSlot(*s, id, now, pass);
    } else if (s->state.wait == detail::WaitKind::Until) {
      if (s->state.predicate && s->state.predicate()) {
        if ((s = Lookup(id)) && !s->state.stopped) Resume(id, now, pass);
      } else if ((s = Lookup(id))) {
        frameWaiters_.push_back(id);
      }
    }
  }
  scratch_.clear();
}

void Scheduler::Invoke(double at, ObjectId owner, const void* tag, std::function<void()> fn) {
  // Runs only while its owner lives: without one it would never run.
  RECESS_ASSERT(owner.generation != 0, "a delayed call without an owner");
  if (owner.generation == 0) return;
  delayed_.push_back(Delayed{at, seq_++, owner, tag, std::move(fn)});
  std::push_heap(delayed_.begin(), delayed_.end(), DelayedLater{});
}

// Covers only calls queued so far: with seq_ at 7, calls numbered up to 6 are dropped, while one
// queued next gets 7 and still runs.
void Scheduler::CancelInvokes(const void* tag) { cancelledBefore_[tag] = seq_; }

void Scheduler::RunInvokes(double now, const World* world) {
  while (!delayed_.empty() && delayed_.front().at <= now + kTimeEpsilon) {
    std::pop_heap(delayed_.begin(), delayed_.end(), DelayedLater{});
    // Taken off the heap before it runs, since the call may queue others; one already due runs in
    // this same loop.
    Delayed d = std::move(delayed_.back());
    delayed_.pop_back();
    auto it = cancelledBefore_.find(d.tag);
    if (it != cancelledBefore_.end() && d.seq < it->second) continue;
    if (!detail::IsAlive(world, d.owner)) continue;
    d.fn();
  }
}

}  // namespace recess
