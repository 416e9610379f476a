#pragma once
// SDL key codes to the engine's key names (see platform/input/input.h).

#include <cstdint>
#include <string_view>

namespace recess::window {

/// The engine's name for an SDL key code (SDL_Keycode), or "" for keys the game does not use.
std::string_view KeyNameFor(int32_t sdlKeycode);

}  // namespace recess::window
