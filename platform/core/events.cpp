/*
 * Gives event kinds and level outcomes their fixed text names.
 */
#include "platform/core/events.h"

namespace recess {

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
  }
  // Every declared kind returns above; only a value outside the enumeration gets here.
  return "unknown";
}

// Anything but Up reads as "fail", so a third outcome would need its own branch.
const char* ToString(LevelOutcome o) { return o == LevelOutcome::Up ? "up" : "fail"; }

}  // namespace recess
