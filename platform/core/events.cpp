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
  }
  return "unknown";
}

const char* ToString(LevelOutcome o) { return o == LevelOutcome::Up ? "up" : "fail"; }

}  // namespace recess
