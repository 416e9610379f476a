/*
 * Looks up the name of an SDL key code, first by arithmetic for letters and digits, then in a
 * switch.
 */
#include "app/window/key_names.h"

#include <SDL.h>

#include <array>
#include <string>

namespace recess::window {

std::string_view KeyNameFor(int32_t key) {
  // Callers get views into this table, so it has to outlive the call. Letters fill 0 to 25 and
  // digits 26 to 35, so SDLK_7 reads kSingle[33], which is "7".
  static const std::array<std::string, 36> kSingle = [] {
    std::array<std::string, 36> a;
    for (int i = 0; i < 26; ++i) a[i] = std::string(1, static_cast<char>('a' + i));
    for (int i = 0; i < 10; ++i) a[26 + i] = std::string(1, static_cast<char>('0' + i));
    return a;
  }();
  if (key >= SDLK_a && key <= SDLK_z) return kSingle[key - SDLK_a];
  if (key >= SDLK_0 && key <= SDLK_9) return kSingle[26 + (key - SDLK_0)];
  switch (key) {
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_SPACE: return "space";
    case SDLK_ESCAPE: return "escape";
    case SDLK_AC_BACK: return "escape";  // Android's back button does what escape does
    case SDLK_RETURN: return "return";
    case SDLK_KP_ENTER: return "return";
    case SDLK_LSHIFT: return "shift";
    case SDLK_RSHIFT: return "shift";
    default: return "";
  }
}

}  // namespace recess::window
