#pragma once
// Engine events: what happened, told at once to whoever subscribed, in the order it happens.
//
// Two sorts travel through one hub per world (EventHub, reached through World):
//   - EngineEvent, the engine's own record (log lines, scene switches, ads, saves...), heard
//     whole (World::AddEventListener: the trace, the level report) or by kind (World::Subscribe
//     with an EventKind);
//   - any event struct of the game's own (World::Subscribe<E>, World::Emit(E)): its C++ type is
//     its kind, so a listener reads typed members instead of comparing texts.
//
// Dispatch happens inside Emit, before it returns; no event waits for a later frame.
//   - Listeners of one type are called in subscription order.
//   - A subscription made during a dispatch hears the next event, not the one being told.
//   - A subscription ended during a dispatch (by itself or by another) is not called again,
//     in this dispatch or any other.
//   - An Emit inside a listener is told in full, to the listeners that existed when it began,
//     before the outer dispatch goes on to its next listener.
//   - A subscription made by a component ends by itself once the component's object reads as
//     gone (at its destruction, just before OnDestroy; a pending World::Destroy still hears).
//     Switched off or disabled, it still hears.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/ref.h"

namespace recess {

enum class EventKind {
  Log,             ///< text: the line
  SceneSwitch,     ///< text: the new active scene
  Quit,            ///< the game asked to quit
  OpenUrl,         ///< text: the address
  WindowShown,     ///< text: the window's object name
  WindowHidden,    ///< text: the window's object name
  CurrencyChange,  ///< text: currency name, value: new amount
  LevelOutcome,    ///< outcome, value: level number
  AdShown,         ///< text: network and kind of ad
  AdClosed,        ///< text: network, kind of ad and how it ended
  AdRewarded,      ///< text: network and kind of ad
  /// text: the files handed to the background writer. Left out of traces: when a save goes
  /// out can depend on when the writer finished the one before.
  StoreWrite,
  Sound,  ///< text: the clip that started
};

const char* ToString(EventKind k);

/// How a level ended: won ("up") or lost ("fail").
enum class LevelOutcome { Up, Fail };

/// "up" or "fail", as the trace writes it.
const char* ToString(LevelOutcome o);

struct EngineEvent {
  EventKind kind;
  std::string text;
  int64_t value = 0;
  LevelOutcome outcome = LevelOutcome::Up;  ///< LevelOutcome events only
};

using EventListener = std::function<void(const EngineEvent&)>;

namespace detail {
/// Numbers the C++ types that are emitted or heard as events, in order of first use: a
/// constant per type, the same for every world.
uint32_t NextEventType();
template <class E>
uint32_t EventType() {
  static const uint32_t type = NextEventType();
  return type;
}
}  // namespace detail

/// Names one subscription, for World::Unsubscribe; passed by value. The default one names none.
/// It knows its world's hub, so another world's Unsubscribe never takes it for one of its own.
class Subscription {
 public:
  Subscription() = default;
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const Subscription&) const = default;

 private:
  friend class EventHub;
  Subscription(uint32_t hub, uint32_t type, uint64_t id) : hub_(hub), type_(type), id_(id) {}
  uint32_t hub_ = 0;  ///< the hub that made it (EventHub::serial_)
  uint32_t type_ = 0;
  uint64_t id_ = 0;  ///< 0: none; else unique within its hub
};

/// The subscriptions of one world, by event type. World owns one and forwards to it.
class EventHub {
 public:
  static constexpr int kAnyKind = -1;

  /// `owner`: the object whose end ends the subscription (an empty id: it lasts until removed
  /// or the hub is cleared). `kind`: for EngineEvent, the one kind heard, or kAnyKind.
  template <class E>
  Subscription Add(ObjectId owner, int kind, std::function<void(const E&)> fn) {
    static_assert(std::is_class_v<E>, "an event is a struct");
    RECESS_ASSERT(fn != nullptr, "subscribed to an event with an empty function");
    if (!fn) return {};
    return AddErased(detail::EventType<E>(), owner, kind,
                     [f = std::move(fn)](const void* e) { f(*static_cast<const E*>(e)); });
  }
  EventHub();
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  /// Ends a subscription; false when it had ended already (or names none). One made by
  /// another hub is a misuse and ends nothing here.
  bool Remove(Subscription s);
  /// Ends every subscription owned by this object.
  void RemoveOwner(ObjectId owner);
  /// Calls the listeners of E; an owned one only while `isAlive(world, owner)`.
  template <class E>
  void Emit(const E& e, int kind, const World* world) {
    Dispatch(detail::EventType<E>(), &e, kind, world);
  }
  /// Ends every subscription (the world is ending).
  void Clear();
  /// Subscriptions not yet ended (owned ones whose owner is gone but not yet swept included).
  size_t size() const { return live_; }

 private:
  struct Entry {
    uint64_t id;
    ObjectId owner;  ///< generation 0: owned by nobody
    int kind;
    bool ended = false;
    std::function<void(const void*)> call;
  };
  struct Channel {
    /// In subscription order (so by id). A deque, so that subscribing during a dispatch moves
    /// no entry, and the function being called stays where it is.
    std::deque<Entry> entries;
    int dispatching = 0;  ///< nesting depth of dispatches in progress
    size_t ended = 0;     ///< ended entries not yet swept (only swept outside any dispatch)
  };

  Subscription AddErased(uint32_t type, ObjectId owner, int kind, std::function<void(const void*)> call);
  void Dispatch(uint32_t type, const void* e, int kind, const World* world);
  void End(Channel& ch, Entry& en);
  void Sweep(Channel& ch);

  const uint32_t serial_;  ///< unique among the hubs of this process, never 0
  std::vector<std::unique_ptr<Channel>> channels_;  ///< by detail::EventType; null until used
  uint64_t nextId_ = 1;
  size_t live_ = 0;
};

}  // namespace recess
