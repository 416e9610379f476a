/*
 * Turns a text script into window input in two stages. The parser checks the whole text up front
 * and returns a list sorted by frame; the pusher then walks that list with an index its caller
 * keeps between calls. Mouse, finger, key, focus and app events go onto SDL's queue, while pad
 * events change a virtual joystick held in one file-wide variable, from which SDL makes the
 * controller events itself. Pushing has to come before the poll that should see the events.
 */
#include "app/window/event_script.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace recess::window {

// All or nothing: the first bad line discards what was read before it. `error` is left untouched
// on success, so a caller that tells failure by it, as RunWindow does, must pass it in empty.
std::vector<WindowEvent> ParseWindowEvents(const std::string& text, const std::string& file, std::string& error,
                                           size_t limit) {
  std::vector<WindowEvent> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // A '#' cuts the line wherever it stands, so it can't be part of a key name.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream w(line);
    WindowEvent e;
    std::string kind;
    if (!(w >> e.frame)) {
      // Blank and comment-only lines end up here too, and are skipped; '\r' counts as blank for
      // files with CRLF line ends.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      error = file + ":" + std::to_string(n) + ": expected a frame number";
      return {};
    }
    // Checked only once a frame number was read, so blank lines don't count: with a limit of 2,
    // the third event line fails.
    if (out.size() >= limit) {
      error = file + ":" + std::to_string(n) + ": more than " + std::to_string(limit) + " events in one file";
      return {};
    }
    w >> kind;
    bool ok = false;
    if (kind == "mouse") {
      e.kind = WindowEvent::Kind::Mouse;
      ok = static_cast<bool>(w >> e.x >> e.y >> e.state);
    } else if (kind == "finger") {
      e.kind = WindowEvent::Kind::Finger;
      ok = static_cast<bool>(w >> e.finger >> e.x >> e.y >> e.state);
    } else if (kind == "key") {
      e.kind = WindowEvent::Kind::Key;
      // Words split at whitespace, so only one-word key names work: "key left shift down" reads
      // the state as "shift" and is refused below.
      ok = static_cast<bool>(w >> e.key >> e.state) && SDL_GetKeyFromName(e.key.c_str()) != SDLK_UNKNOWN;
    } else if (kind == "app") {
      e.kind = WindowEvent::Kind::App;
      ok = static_cast<bool>(w >> e.state) && (e.state == "background" || e.state == "foreground" ||
                                               e.state == "lowmemory" || e.state == "contextlost");
    } else if (kind == "focus") {
      e.kind = WindowEvent::Kind::Focus;
      ok = static_cast<bool>(w >> e.state) && (e.state == "lost" || e.state == "gained");
    } else if (kind == "pad") {
      e.kind = WindowEvent::Kind::Pad;
      std::string name;
      ok = static_cast<bool>(w >> e.key);
      if (ok && e.key == "button") {
        ok = static_cast<bool>(w >> name >> e.state) && (e.state == "down" || e.state == "up");
        e.index = SDL_GameControllerGetButtonFromString(name.c_str());
        ok = ok && e.index != SDL_CONTROLLER_BUTTON_INVALID;
      } else if (ok && e.key == "axis") {
        // This range is what lets PadEvent narrow the value to Sint16 without loss.
        ok = static_cast<bool>(w >> name >> e.value) && e.value >= -32768 && e.value <= 32767;
        e.index = SDL_GameControllerGetAxisFromString(name.c_str());
        ok = ok && e.index != SDL_CONTROLLER_AXIS_INVALID;
      } else {
        ok = ok && (e.key == "attach" || e.key == "detach");
      }
    }
    // The state check shared by mouse, finger and key; only a key has no "move". An unknown kind
    // arrives with `ok` still false and stays refused.
    if (kind != "app" && kind != "focus" && kind != "pad") ok = ok && (e.state == "down" || e.state == "up" || (e.state == "move" && kind != "key"));
    if (!ok) {
      error = file + ":" + std::to_string(n) + ": expected FRAME mouse X Y down|up|move, FRAME finger ID X Y " +
              "down|up|move, FRAME key NAME down|up, FRAME app background|foreground|lowmemory|contextlost or FRAME " +
              "focus lost|gained or FRAME pad attach|detach|button NAME down|up|axis NAME VALUE";
      return {};
    }
    out.push_back(e);
  }
  // PushWindowEvents stops at the first later frame, so it needs this order. Being stable, the
  // sort keeps a down before its up when both name the same frame.
  std::stable_sort(out.begin(), out.end(), [](const WindowEvent& a, const WindowEvent& b) { return a.frame < b.frame; });
  return out;
}

namespace {

// The virtual gamepad of a test: its device and the handle its values are set through.
struct VirtualPad {
  // Negative while no pad is attached; this is what decides whether an attach or a detach has any
  // effect.
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};
VirtualPad pad;

// Sets the joystick's state rather than queueing events: SDL reports the change at its next
// joystick update, which polling for events triggers. Button and axis lines without an open pad do
// nothing.
void PadEvent(const WindowEvent& w) {
  if (w.key == "attach" && pad.device < 0) {
    // A test's window may not hold the focus on a virtual display; its pad still counts.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Sized by SDL's controller enums, so every button or axis index the parser accepted is in
    // range.
    pad.device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (pad.device >= 0) pad.joystick = SDL_JoystickOpen(pad.device);
    if (!pad.joystick) std::fprintf(stderr, "recess: no virtual gamepad: %s\n", SDL_GetError());
  } else if (w.key == "detach" && pad.device >= 0) {
    if (pad.joystick) SDL_JoystickClose(pad.joystick);
    SDL_JoystickDetachVirtual(pad.device);
    // Back to -1 and null, so a later attach can plug in a new pad.
    pad = {};
  } else if (pad.joystick && w.key == "button") {
    SDL_JoystickSetVirtualButton(pad.joystick, w.index, w.state == "down" ? SDL_PRESSED : SDL_RELEASED);
  } else if (pad.joystick && w.key == "axis") {
    SDL_JoystickSetVirtualAxis(pad.joystick, w.index, Sint16(w.value));
  }
}

}  // namespace

// `events` must be sorted by frame, and `next` starts at 0 and belongs to this function from then
// on. The test is <=, not ==, because several game frames may run between calls: going from frame
// 10 to 13 pushes the events of 11, 12 and 13 together, each once.
void PushWindowEvents(const std::vector<WindowEvent>& events, size_t& next, uint64_t frame, uint32_t windowId) {
  for (; next < events.size() && events[next].frame <= frame; ++next) {
    const WindowEvent& w = events[next];
    if (w.kind == WindowEvent::Kind::Pad) {
      PadEvent(w);
      continue;
    }
    // The zeroed fields matter: `which` is then not SDL_TOUCH_MOUSEID and `repeat` is 0, so
    // EventPump takes the event as a real mouse click or a first key press.
    SDL_Event e{};
    if (w.kind == WindowEvent::Kind::App) {
      // As the system sends them: each move between background and foreground in two steps.
      auto push = [](uint32_t type) {
        SDL_Event a{};
        a.type = type;
        SDL_PushEvent(&a);
      };
      if (w.state == "background") {
        push(SDL_APP_WILLENTERBACKGROUND);
        push(SDL_APP_DIDENTERBACKGROUND);
      } else if (w.state == "foreground") {
        push(SDL_APP_WILLENTERFOREGROUND);
        push(SDL_APP_DIDENTERFOREGROUND);
      } else if (w.state == "lowmemory") {
        push(SDL_APP_LOWMEMORY);
      } else {
        // Only "contextlost" is left, as the parser admits four states. The context itself is not
        // touched here; the event makes the window loop rebuild it.
        push(SDL_RENDER_DEVICE_RESET);
      }
      continue;
    }
    switch (w.kind) {
      case WindowEvent::Kind::Mouse:
        if (w.state == "move") {
          e.type = SDL_MOUSEMOTION;
          e.motion.windowID = windowId;
          // Fractions of a window pixel are dropped: 640.7 becomes 640. Finger positions below
          // stay fractions of the window.
          e.motion.x = int(w.x);
          e.motion.y = int(w.y);
        } else {
          e.type = w.state == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          e.button.windowID = windowId;
          e.button.button = SDL_BUTTON_LEFT;
          e.button.state = w.state == "down" ? SDL_PRESSED : SDL_RELEASED;
          e.button.x = int(w.x);
          e.button.y = int(w.y);
        }
        break;
      case WindowEvent::Kind::Finger:
        e.type = w.state == "down" ? SDL_FINGERDOWN : w.state == "up" ? SDL_FINGERUP : SDL_FINGERMOTION;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = w.finger;
        e.tfinger.x = w.x;
        e.tfinger.y = w.y;
        e.tfinger.pressure = 1;
        break;
      case WindowEvent::Kind::Key:
        e.type = w.state == "down" ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = w.state == "down" ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDL_GetKeyFromName(w.key.c_str());
        // The script names only the key, so the scancode is looked up from it through the current
        // keyboard layout.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        break;
      case WindowEvent::Kind::Focus:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = w.state == "lost" ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
      // Both were dealt with above and never get this far.
      case WindowEvent::Kind::App:
      case WindowEvent::Kind::Pad: break;
    }
    SDL_PushEvent(&e);
  }
}

}  // namespace recess::window
