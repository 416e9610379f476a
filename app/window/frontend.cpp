#include "app/window/frontend.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/window/audio_out.h"
#include "app/window/draw_scene.h"
#include "app/window/draw_ui.h"
#include "app/window/key_names.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace recess::window {

namespace {

constexpr double kLongestFrame = 1.0 / 15.0;  // a stall must not make the game jump ahead

// Owns the SDL window and GL context, torn down in reverse order.
struct Platform {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui = false;

  ~Platform() {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

bool OpenPlatform(Platform& p, const WindowOptions& o) {
  // Touches are handled as touches; a mouse must not also pose as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "recess: no video: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  p.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!p.window) {
    std::fprintf(stderr, "recess: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  p.gl = SDL_GL_CreateContext(p.window);
  if (!p.gl) {
    std::fprintf(stderr, "recess: no OpenGL ES 3 context: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(p.window, p.gl);
  // A screenshot run should not wait for the display's refresh.
  SDL_GL_SetSwapInterval(o.screenshot.empty() ? 1 : 0);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing of the UI layout is worth keeping on disk
  ImGui::StyleColorsDark();
  p.imgui = ImGui_ImplSDL2_InitForOpenGL(p.window, p.gl) && ImGui_ImplOpenGL3_Init("#version 300 es");
  if (!p.imgui) {
    std::fprintf(stderr, "recess: cannot start the UI layer\n");
    return false;
  }
  return true;
}

// The game's pointer is in drawable pixels with y growing upwards.
struct PointerMapper {
  int winW = 1, winH = 1, drawW = 1, drawH = 1;
  Vec3 FromWindow(float x, float y) const {
    float sx = float(drawW) / float(std::max(winW, 1)), sy = float(drawH) / float(std::max(winH, 1));
    return {x * sx, float(drawH) - y * sy, 0};
  }
  Vec3 FromTouch(float nx, float ny) const { return {nx * float(drawW), float(drawH) - ny * float(drawH), 0}; }
};

// Passes SDL input to the game. A press that starts over the UI belongs to the UI until it ends.
class InputFeed {
 public:
  explicit InputFeed(Input& input) : input_(input) {}

  void Key(const SDL_KeyboardEvent& e, bool down) {
    if (e.repeat) return;
    std::string_view name = KeyNameFor(e.keysym.sym);
    if (name.empty()) return;
    if (down && ImGui::GetIO().WantTextInput) return;
    if (down) {
      if (held_.insert(std::string(name)).second) input_.Press(name);
    } else if (held_.erase(std::string(name))) {
      input_.Release(name);
    }
  }
  // Keys let go while another window had focus would otherwise stay held.
  void ReleaseAll() {
    for (const std::string& k : held_) input_.Release(k);
    held_.clear();
    if (pointerHeld_) input_.SetPointer(last_, false);
    pointerHeld_ = false;
  }
  void PointerDown(Vec3 p, bool overUi) {
    if (overUi) return;
    pointerHeld_ = true;
    Move(p, overUi);
  }
  void Move(Vec3 p, bool overUi) {
    last_ = p;
    if (pointerHeld_ || !overUi) input_.SetPointer(p, pointerHeld_);
  }
  void PointerUp(Vec3 p) {
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    last_ = p;
    input_.SetPointer(p, false);
  }

 private:
  Input& input_;
  std::set<std::string> held_;
  bool pointerHeld_ = false;
  Vec3 last_{};
};

// Returns false when the window should close.
bool PumpEvents(SDL_Window* window, InputFeed& feed, PointerMapper& map, bool overUi) {
  bool keepGoing = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
      case SDL_QUIT: keepGoing = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(window)) keepGoing = false;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) feed.ReleaseAll();
        break;
      case SDL_KEYDOWN: feed.Key(e.key, true); break;
      case SDL_KEYUP: feed.Key(e.key, false); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          feed.PointerDown(map.FromWindow(float(e.button.x), float(e.button.y)), overUi);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          feed.PointerUp(map.FromWindow(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) feed.Move(map.FromWindow(float(e.motion.x), float(e.motion.y)), overUi);
        break;
      // One pointer for the game: every finger drives it (the game has one joystick).
      case SDL_FINGERDOWN: feed.PointerDown(map.FromTouch(e.tfinger.x, e.tfinger.y), overUi); break;
      case SDL_FINGERMOTION: feed.Move(map.FromTouch(e.tfinger.x, e.tfinger.y), overUi); break;
      case SDL_FINGERUP: feed.PointerUp(map.FromTouch(e.tfinger.x, e.tfinger.y)); break;
      default: break;
    }
  }
  return keepGoing;
}

bool WriteScreenshot(const std::string& path, int w, int h) {
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the window itself is opaque
  // GL's rows start at the bottom; PNG's at the top.
  const int stride = w * 4;
  return stbi_write_png(path.c_str(), w, h, 4, pixels.data() + size_t(stride) * size_t(h - 1), -stride) != 0;
}

}  // namespace

bool DisplayAvailable() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

int RunWindow(World& world, const WindowOptions& o) {
  Platform platform;
  if (!OpenPlatform(platform, o)) return 1;

  SceneDrawer scene;
  std::string error;
  if (!scene.Init(error)) {
    std::fprintf(stderr, "recess: %s\n", error.c_str());
    return 1;
  }
  AudioOut audio;
  if (!audio.Open(error)) std::fprintf(stderr, "recess: no sound (%s)\n", error.c_str());

  bool quit = false;
  world.AddEventListener([&quit](const EngineEvent& e) {
    if (e.kind == EventKind::Quit) quit = true;
    if (e.kind == EventKind::OpenUrl) {
      std::fprintf(stderr, "recess: opening %s\n", e.text.c_str());
      if (SDL_OpenURL(e.text.c_str()) != 0) std::fprintf(stderr, "recess: cannot open it: %s\n", SDL_GetError());
    }
  });

  UiDrawer ui;
  InputFeed feed(world.Get<Input>());
  PointerMapper map;
  const double frequency = double(SDL_GetPerformanceFrequency());
  uint64_t last = SDL_GetPerformanceCounter();
  for (int frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
    SDL_GetWindowSize(platform.window, &map.winW, &map.winH);
    SDL_GL_GetDrawableSize(platform.window, &map.drawW, &map.drawH);
    if (!PumpEvents(platform.window, feed, map, ui.pointerOverUi())) break;

    uint64_t now = SDL_GetPerformanceCounter();
    double dt = std::clamp(double(now - last) / frequency, 0.0, kLongestFrame);
    last = now;
    world.Frame(o.fixedStep ? world.options().frameTime : dt);
    if (quit || world.quitRequested()) break;
    audio.Sync(world.Get<AudioSystem>());

    scene.Draw(world, map.drawW, map.drawH);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ui.Draw(world);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (!o.screenshot.empty() && frame + 1 == o.frames) {
      if (!WriteScreenshot(o.screenshot, map.drawW, map.drawH)) {
        std::fprintf(stderr, "recess: cannot write %s\n", o.screenshot.c_str());
        return 1;
      }
    }
    SDL_GL_SwapWindow(platform.window);
  }
  return 0;
}

}  // namespace recess::window
