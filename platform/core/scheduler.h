#pragma once
// Drives timed routines and delayed calls. Sleeping routines sit in a timer queue keyed by
// wake-up time, so routines that are not due cost nothing per pass.

#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace recess {

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  /// Registers and runs `r` up to its first wait. `pass` is the current routine-pass number;
  /// a routine started during a pass runs its next step in a later pass.
  RoutineId Start(Routine r, double now, uint64_t pass);
  /// Stops a routine. Safe from inside the routine itself (it is freed once it suspends).
  void Stop(RoutineId id);
  bool IsRunning(RoutineId id) const;

  /// Runs every routine that is due at game time `now`.
  void RunPass(double now, uint64_t pass);

  /// Schedules `fn` once at game time `at`, cancelled when `owner` is gone.
  void Invoke(double at, ObjectId owner, const void* tag, std::function<void()> fn);
  /// Cancels every delayed call with this owner tag (e.g. a component).
  void CancelInvokes(const void* tag);
  /// Drops what is kept for a tag whose owner is gone: its queued calls no longer run anyway.
  void ForgetTag(const void* tag) { cancelledBefore_.erase(tag); }
  /// Tags with a cancellation on record (bounded by the live owners that cancelled).
  size_t cancelledTagCount() const { return cancelledBefore_.size(); }
  /// Runs delayed calls due at `now` whose owner is alive.
  void RunInvokes(double now, const World* world);

  size_t LiveCount() const { return live_; }

 private:
  struct Slot {
    detail::RoutineState state;
    uint32_t generation = 1;
    bool used = false;
  };
  struct Timer {
    double wake;
    uint64_t seq;
    RoutineId id;
    bool operator>(const Timer& o) const { return wake != o.wake ? wake > o.wake : seq > o.seq; }
  };
  struct Delayed {
    double at;
    uint64_t seq;
    ObjectId owner;
    const void* tag;
    std::function<void()> fn;
  };
  struct DelayedLater {
    bool operator()(const Delayed& a, const Delayed& b) const { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }
  };

  Slot* Lookup(RoutineId id);
  const Slot* Lookup(RoutineId id) const;
  void Resume(RoutineId id, double now, uint64_t pass);
  void ResumeSlot(Slot& s, RoutineId id, double now, uint64_t pass);
  void Free(RoutineId id);

  std::deque<Slot> slots_;
  std::vector<uint32_t> free_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::vector<RoutineId> frameWaiters_;
  std::vector<RoutineId> scratch_;
  uint64_t seq_ = 0;
  size_t live_ = 0;

  std::vector<Delayed> delayed_;  ///< a min-heap on (at, seq)
  /// Per owner tag: delayed calls queued before this sequence number are cancelled.
  std::unordered_map<const void*, uint64_t> cancelledBefore_;
};

}  // namespace recess
