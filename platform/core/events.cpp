#include "platform/core/events.h"

#include <algorithm>
#include <atomic>

namespace recess {

uint32_t detail::NextEventType() {
  static std::atomic<uint32_t> next{0};
  return next++;
}

// --- EventHub ----------------------------------------------------------------------------

namespace {
uint32_t NextHubSerial() {
  static std::atomic<uint32_t> next{1};
  return next++;
}
}  // namespace

EventHub::EventHub() : serial_(NextHubSerial()) {}

Subscription EventHub::AddErased(uint32_t type, ObjectId owner, int kind, std::function<void(const void*)> call) {
  if (type >= channels_.size()) channels_.resize(type + 1);
  if (!channels_[type]) channels_[type] = std::make_unique<Channel>();
  const uint64_t id = nextId_++;
  channels_[type]->entries.push_back(Entry{id, owner, kind, false, std::move(call)});
  ++live_;
  return Subscription(serial_, type, id);
}

bool EventHub::Remove(Subscription s) {
  if (!s) return false;
  // Ids count from 1 in every hub: another world's would name an unrelated one here.
  RECESS_ASSERT(s.hub_ == serial_, "Unsubscribe: the subscription was made by another world");
  if (s.hub_ != serial_ || s.type_ >= channels_.size() || !channels_[s.type_]) return false;
  Channel& ch = *channels_[s.type_];
  auto it = std::lower_bound(ch.entries.begin(), ch.entries.end(), s.id_,
                             [](const Entry& en, uint64_t id) { return en.id < id; });
  if (it == ch.entries.end() || it->id != s.id_ || it->ended) return false;
  End(ch, *it);
  if (ch.dispatching == 0) Sweep(ch);
  return true;
}

void EventHub::RemoveOwner(ObjectId owner) {
  for (auto& ch : channels_) {
    if (!ch) continue;
    for (Entry& en : ch->entries)
      if (!en.ended && en.owner.generation != 0 && en.owner == owner) End(*ch, en);
    if (ch->dispatching == 0) Sweep(*ch);
  }
}

void EventHub::Clear() {
  for (auto& ch : channels_) RECESS_ASSERT(!ch || ch->dispatching == 0, "event subscriptions cleared during a dispatch");
  // Destroyed once the hub is empty: what the functions hold may call back in.
  auto gone = std::move(channels_);
  channels_.clear();
  live_ = 0;
}

void EventHub::Dispatch(uint32_t type, const void* e, int kind, const World* world) {
  if (type >= channels_.size() || !channels_[type]) return;
  Channel& ch = *channels_[type];  // owned by pointer: a new type subscribed meanwhile moves nothing
  // Entries added from here on wait for the next event; none is swept while this runs.
  const size_t n = ch.entries.size();
  struct Depth {
    Channel& ch;
    explicit Depth(Channel& c) : ch(c) { ++ch.dispatching; }
    ~Depth() { --ch.dispatching; }
  };
  {
    Depth depth(ch);
    for (size_t i = 0; i < n; ++i) {
      Entry& en = ch.entries[i];
      if (en.ended) continue;
      if (en.kind != kAnyKind && en.kind != kind) continue;
      // Gone but not yet freed (an event told from its own OnDestroy): the freeing ends it.
      if (en.owner.generation != 0 && !detail::IsAlive(world, en.owner)) continue;
      en.call(e);
    }
  }
  if (ch.dispatching == 0) Sweep(ch);
}

void EventHub::End(Channel& ch, Entry& en) {
  // The function stays until the sweep: it may be the one running now.
  en.ended = true;
  ++ch.ended;
  --live_;
}

void EventHub::Sweep(Channel& ch) {
  if (ch.ended == 0) return;
  // Functions are destroyed after the list is whole again: what they hold may call back in.
  std::vector<std::function<void(const void*)>> gone;
  gone.reserve(ch.ended);
  for (Entry& en : ch.entries)
    if (en.ended) gone.push_back(std::move(en.call));
  std::erase_if(ch.entries, [](const Entry& en) { return en.ended; });
  ch.ended = 0;
}

const char* ToString(EventKind k) {
  switch (k) {
    case EventKind::Log: return "log";
    case EventKind::SceneSwitch: return "scene";
    case EventKind::Quit: return "quit";
    case EventKind::OpenUrl: return "open_url";
    case EventKind::WindowShown: return "window_shown";
    case EventKind::WindowHidden: return "window_hidden";
    case EventKind::CurrencyChange: return "currency";
    case EventKind::LevelOutcome: return "level_outcome";
    case EventKind::AdShown: return "ad_shown";
    case EventKind::AdClosed: return "ad_closed";
    case EventKind::AdRewarded: return "ad_rewarded";
    case EventKind::StoreWrite: return "store_write";
    case EventKind::Sound: return "sound";
  }
  return "unknown";
}

// Anything but Up reads as "fail", so a third outcome would need its own branch.
const char* ToString(LevelOutcome o) { return o == LevelOutcome::Up ? "up" : "fail"; }

}  // namespace recess
