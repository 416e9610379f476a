#include "app/window/frontend.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/window/audio_out.h"
#include "app/window/draw_scene.h"
#include "app/window/draw_ui.h"
#include "app/window/event_script.h"
#include "app/window/input_feed.h"
#include "app/window/key_names.h"
#include "app/window/ui_gl.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/storage/file_io.h"
#include "platform/storage/stores.h"
#include "platform/ui/layout.h"

namespace recess::window {

namespace {

// The characters' models and their wardrobe; none for a run without a content folder.
std::string ModelsDir(const WindowOptions& o) { return o.contentDir.empty() ? std::string() : o.contentDir + "/models"; }

constexpr const char* kRasteriserThreads = "2";

// What the frames shown drew, for --frame-stats: the scene's draw calls and the UI's together.
struct DrawTotals {
  size_t frames = 0;
  long calls = 0;
  int maxCalls = 0, maxTriangles = 0, maxModels = 0, maxFigures = 0, maxStatics = 0, maxShapes = 0;
  size_t framesWithFigures = 0, framesWithShapes = 0, framesRedrawingStillShadows = 0;
  /// `uiCalls`: the UI's own draws, as many as its lists took once split by what they need
  /// (more than the lists' commands).
  void Add(const DrawStats& s, int uiCalls) {
    const int calls = s.drawCalls + uiCalls;
    ++frames;
    this->calls += calls;
    maxCalls = std::max(maxCalls, calls);
    maxTriangles = std::max(maxTriangles, s.triangles);
    maxModels = std::max(maxModels, s.modelCharacters);
    maxFigures = std::max(maxFigures, s.figureCharacters);
    if (s.figureCharacters > 0) ++framesWithFigures;
    maxStatics = std::max(maxStatics, s.staticModels);
    maxShapes = std::max(maxShapes, s.shapeObjects);
    if (s.shapeObjects > 0) ++framesWithShapes;
    if (s.stillShadowsDrawn) ++framesRedrawingStillShadows;
  }
  void Print(std::FILE* out) const {
    std::fprintf(out,
                 "draw stats: %zu frames drawn, draw calls mean %.1f max %d, model triangles max %d, characters "
                 "drawn from models max %d, characters drawn as primitive shapes max %d (in %zu frames)\n",
                 frames, frames ? double(calls) / double(frames) : 0.0, maxCalls, maxTriangles, maxModels, maxFigures,
                 framesWithFigures);
    std::fprintf(out, "draw stats: places and things drawn from models max %d, objects drawn as primitive shapes max %d (in %zu frames)\n",
                 maxStatics, maxShapes, framesWithShapes);
    std::fprintf(out, "draw stats: the still scenery's shadows drawn anew in %zu frames\n", framesRedrawingStillShadows);
  }
};

// Paces the loop: fixed game frames from the wall clock, and a sleep to the next 60 Hz tick
// where the display's vsync does not hold the swap (Xvfb, some drivers).
class Pacer {
 public:
  Pacer(double frameTime, bool paced) : step_(ToDuration(frameTime)), paced_(paced), due_(Clock::now()) {}

  /// Game frames to run before the next picture: those whose time has come, 1 normally, up to
  /// kCatchUp after a stall (the rest of a longer stall is dropped, so a slow frame never
  /// starts a spiral).
  int FramesDue() {
    if (!paced_) return 1;
    auto now = Clock::now();
    int n = 1;
    while (n < kCatchUp && due_ + step_ * n <= now) ++n;
    due_ += step_ * n;
    if (due_ + step_ <= now) due_ = now + step_;  // still behind: give up the backlog
    return n;
  }

  /// After the swap: sleeps until the next frame is due, unless the swap already waited.
  void Presented() {
    if (paced_ && Clock::now() < due_) std::this_thread::sleep_until(due_);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static Clock::duration ToDuration(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  }
  static constexpr int kCatchUp = 4;
  Clock::duration step_;
  bool paced_;
  Clock::time_point due_;  ///< when the next game frame is due
};

// Owns the SDL window and GL context, torn down in reverse order.
struct Platform {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui = false;
  bool pads = false;  ///< the game controller subsystem is up

  ~Platform() {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

void SetIcon(SDL_Window* window, const std::string& png) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
  if (!pixels) return;  // a window without an icon still works
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}

bool OpenPlatform(Platform& p, const WindowOptions& o) {
  // Mesa's software rasteriser starts a thread per core; a frame here needs far fewer, and
  // every extra one costs CPU and, on a busy machine, waits for the slowest. Set before the
  // driver loads; a user's own setting wins.
  setenv("LP_NUM_THREADS", kRasteriserThreads, 0);
  // Touches are handled as touches; a mouse must not also pose as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "recess: no video: %s\n", SDL_GetError());
    return false;
  }
  // Gamepads are welcome, not needed: a machine without them plays on.
  p.pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!p.pads) std::fprintf(stderr, "recess: no gamepads: %s\n", SDL_GetError());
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
  SetIcon(p.window, o.contentDir + "/sprites/app_icon.png");
  p.gl = SDL_GL_CreateContext(p.window);
  if (!p.gl) {
    std::fprintf(stderr, "recess: no OpenGL ES 3 context: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(p.window, p.gl);
  // Vsync where the display honours it; the Pacer covers where it does not. A screenshot run
  // does not wait for the display at all.
  SDL_GL_SetSwapInterval(o.unpaced ? 0 : 1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing of the UI layout is worth keeping on disk
  ImGui::StyleColorsDark();
  p.imgui = ImGui_ImplSDL2_InitForOpenGL(p.window, p.gl) && ImGui_ImplOpenGL3_Init("#version 300 es");
  if (!p.imgui) {
    std::fprintf(stderr, "recess: cannot start the UI layer\n");
    return false;
  }
  // UiGl draws the lists, and ES 3.0 has no base vertex: ImGui keeps each list's offsets at 0.
  ImGui::GetIO().BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

void FeedKey(InputFeed& feed, const SDL_KeyboardEvent& e, bool down) {
  if (e.repeat) return;
  std::string_view name = KeyNameFor(e.keysym.sym);
  if (!down) feed.KeyUp(name);
  else if (!ImGui::GetIO().WantTextInput) feed.KeyDown(name);  // typing into a UI field
}

struct EventPump {
  SDL_Window* window;
  InputFeed& feed;
  const PointerMapper& map;
  FingerIds fingers;
  bool fullscreen = false;
  bool minimised = false;
  bool lowMemory = false;  ///< the system asked for memory back since the last look
  bool contextLost = false;  ///< the GL context and everything in it must be made anew
  Stores* stores = nullptr;
  std::vector<SDL_GameController*> pads;  ///< open, by the order they came

  ~EventPump() {
    for (SDL_GameController* c : pads) SDL_GameControllerClose(c);
  }

  void PadAdded(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    if (std::find(pads.begin(), pads.end(), c) != pads.end()) return;  // opened again: the same one
    pads.push_back(c);
    std::fprintf(stderr, "recess: gamepad \"%s\" connected\n", SDL_GameControllerName(c));
    if (pads.size() == 1) feed.PadConnected(true);
  }

  void PadRemoved(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
      SDL_GameControllerClose(*it);
      pads.erase(it);
      std::fprintf(stderr, "recess: a gamepad was disconnected\n");
      if (pads.empty()) feed.PadConnected(false);
      return;
    }
  }

  // A phone stops this thread in the next poll and may end the app unseen: the saves go to
  // disk here, not in a frame that may never come.
  void Away() {
    feed.Background(true);
    if (stores) stores->SaveEverythingNow(Stores::kBackgroundWait);
  }

  void ToggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  // Returns false when the window should close.
  bool Pump() {
    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      switch (e.type) {
        case SDL_QUIT: keepGoing = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.windowID != SDL_GetWindowID(window)) break;
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepGoing = false;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) feed.Focus(false);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) feed.Focus(true);
          // On the desktop a minimised window is what a phone's background is.
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
            minimised = true;
            Away();
          }
          if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimised) {
            minimised = false;
            feed.Background(false);
          }
          break;
        case SDL_APP_WILLENTERBACKGROUND: Away(); break;
        case SDL_APP_DIDENTERFOREGROUND: feed.Background(false); break;
        case SDL_APP_LOWMEMORY: lowMemory = true; break;
        // A phone may take the GL context while the app is away; the window's test events
        // report a lost context the same way.
        case SDL_RENDER_DEVICE_RESET: contextLost = true; break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) ToggleFullscreen();
            break;
          }
          FeedKey(feed, e.key, true);
          break;
        case SDL_KEYUP: FeedKey(feed, e.key, false); break;
        // SDL also reports a touch as a mouse event (which == SDL_TOUCH_MOUSEID): the finger
        // events below count it once.
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            feed.PointerDown(map.FromWindow(float(e.button.x), float(e.button.y)));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            feed.PointerUp(map.FromWindow(float(e.button.x), float(e.button.y)));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID)
            feed.PointerMove(map.FromWindow(float(e.motion.x), float(e.motion.y)));
          break;
        case SDL_CONTROLLERDEVICEADDED: PadAdded(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          if (e.cbutton.button < uint8_t(PadButton::Count))
            feed.PadButton(PadButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
          break;
        case SDL_CONTROLLERAXISMOTION:
          if (e.caxis.axis < uint8_t(PadAxis::Count)) feed.PadAxis(PadAxis(e.caxis.axis), e.caxis.value);
          break;
        case SDL_FINGERDOWN:
          feed.PointerDown(map.FromTouch(e.tfinger.x, e.tfinger.y), fingers.Down(e.tfinger.fingerId));
          break;
        case SDL_FINGERMOTION:
          if (int id = fingers.Find(e.tfinger.fingerId); id >= 0)
            feed.PointerMove(map.FromTouch(e.tfinger.x, e.tfinger.y), id);
          break;
        case SDL_FINGERUP:
          if (int id = fingers.Up(e.tfinger.fingerId); id >= 0)
            feed.PointerUp(map.FromTouch(e.tfinger.x, e.tfinger.y), id);
          break;
        default: break;
      }
    }
    return keepGoing;
  }
};

// Makes the GL context anew with everything that lived in it: the old one's objects are let go
// first (a phone's lost context has taken them already), then the new context gets the
// shaders and fixed meshes at once and the sprites and the UI's font texture on first use.
bool RecreateContext(Platform& p, const WindowOptions& o, std::unique_ptr<SceneDrawer>& scene, UiDrawer& ui,
                     std::unique_ptr<UiGl>& uiGl, std::string& error) {
  ImGui_ImplOpenGL3_Shutdown();
  scene.reset();
  uiGl.reset();
  ui.ReleaseTextures();
  SDL_GL_MakeCurrent(p.window, nullptr);
  if (p.gl) SDL_GL_DeleteContext(p.gl);
  p.gl = SDL_GL_CreateContext(p.window);
  if (!p.gl || SDL_GL_MakeCurrent(p.window, p.gl) != 0) {
    error = std::string("no OpenGL ES 3 context after losing it: ") + SDL_GetError();
    p.imgui = false;  // its SDL half is shut down with the platform; the GL half is gone
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  SDL_GL_SetSwapInterval(o.unpaced ? 0 : 1);
  if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
    error = "cannot start the UI layer's GL half again";
    p.imgui = false;
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  ImGui::GetIO().BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  uiGl = std::make_unique<UiGl>();
  scene = std::make_unique<SceneDrawer>();
  return uiGl->Init(error) && scene->Init(error, ModelsDir(o));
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

std::string PreferencePath() {
  char* path = SDL_GetPrefPath("recess", "recess");  // a phone's answer depends on neither name
  if (!path) return {};
  std::string out = path;
  SDL_free(path);
  return out;
}

int RunWindow(World& world, const WindowOptions& o) {
  // Read within the same bounds as an input script, before any window opens for nothing.
  std::vector<WindowEvent> injected;
  size_t nextInjected = 0;
  if (!o.windowEvents.empty()) {
    std::string why;
    auto text = ReadFile(o.windowEvents, &why, kStoreFileLimit);
    if (text) injected = ParseWindowEvents(*text, o.windowEvents, why);
    else why = o.windowEvents + ": cannot read: " + why;
    if (!why.empty()) {
      std::fprintf(stderr, "recess: %s\n", why.c_str());
      return 1;
    }
  }

  Platform platform;
  if (!OpenPlatform(platform, o)) return 1;

  auto scene = std::make_unique<SceneDrawer>();
  auto uiGl = std::make_unique<UiGl>();
  std::string error;
  if (!scene->Init(error, ModelsDir(o)) || !uiGl->Init(error)) {
    std::fprintf(stderr, "recess: %s\n", error.c_str());
    return 1;
  }
  AudioOut audio;
  if (!audio.Open(error)) std::fprintf(stderr, "recess: no sound (%s)\n", error.c_str());
  else if (!o.contentDir.empty()) audio.LoadSounds(o.contentDir + "/sounds");

  // The listener outlives this call (the world keeps it while it is torn down), so it holds
  // its state itself and stops acting once the window is gone.
  struct Shared {
    bool quit = false, open = true;
  };
  auto shared = std::make_shared<Shared>();
  world.AddEventListener([shared](const EngineEvent& e) {
    if (e.kind == EventKind::Quit) shared->quit = true;
    if (e.kind == EventKind::OpenUrl) {
      std::fprintf(stderr, "recess: opening %s\n", e.text.c_str());
      if (shared->open && SDL_OpenURL(e.text.c_str()) != 0)
        std::fprintf(stderr, "recess: cannot open it: %s\n", SDL_GetError());
    }
  });
  struct Close {
    Shared& s;
    ~Close() { s.open = false; }
  } close{*shared};

  UiDrawer ui;
  DrawTotals drawn;
  ui.Init(o.contentDir + "/sprites");
  world.Get<UiModel>();  // presses land on what the UI model says lies under them
  Input& input = world.Get<Input>();
  InputFeed feed(input);
  PointerMapper map;
  EventPump pump{platform.window, feed, map, {}, false, false, false, false, nullptr, {}};
  pump.stores = &world.Get<Stores>();
  Pacer pacer(world.options().frameTime, !o.unpaced);
  int shownW = 0, shownH = 0;
  int frame = 0;
  bool running = true;
  bool audioAway = false;
  while (running && (o.frames < 0 || frame < o.frames)) {
    SDL_GetWindowSize(platform.window, &map.winW, &map.winH);
    SDL_GL_GetDrawableSize(platform.window, &map.drawW, &map.drawH);
    if (map.drawW != shownW || map.drawH != shownH) {
      shownW = map.drawW;
      shownH = map.drawH;
      input.SetScreenSize(shownW, shownH);
    }
    PushWindowEvents(injected, nextInjected, uint64_t(frame) + 1, SDL_GetWindowID(platform.window));
    if (!pump.Pump()) break;

    // Fixed frames of game time, as many as the wall clock asks for (a few at most).
    for (int due = pacer.FramesDue(); due > 0 && (o.frames < 0 || frame < o.frames); --due) {
      if (o.frameObserver) o.frameObserver->BeginFrame();
      world.Frame();
      if (o.frameObserver) o.frameObserver->EndFrame();
      ++frame;
      if (shared->quit || world.quitRequested()) {
        running = false;
        break;
      }
    }
    if (!running) break;
    if (pump.lowMemory) {
      pump.lowMemory = false;
      // What can be made again goes: the world's kept scene documents, the window's meshes
      // and sprite textures (each comes back when next needed).
      const size_t scenes = world.ReleaseMemory();
      scene = std::make_unique<SceneDrawer>();
      if (!scene->Init(error, ModelsDir(o))) {
        std::fprintf(stderr, "recess: %s\n", error.c_str());
        return 1;
      }
      ui.ReleaseTextures();
      std::fprintf(stderr, "recess: the system is low on memory; dropped %zu kept scene document(s), the meshes and the sprite textures\n",
                   scenes);
    }
    if (pump.contextLost || SDL_GL_GetCurrentContext() != platform.gl) {
      pump.contextLost = false;
      if (!RecreateContext(platform, o, scene, ui, uiGl, error)) {
        std::fprintf(stderr, "recess: %s\n", error.c_str());
        return 1;
      }
      std::fprintf(stderr, "recess: the GL context was lost; shaders, meshes and textures made anew\n");
    }
    // Silent while the app is away; the game itself pauses through the UI controller. The
    // window's own lines go to standard error, not the game's log: a trace is the game's alone.
    if (const bool away = world.Get<Input>().inBackground(); away != audioAway) {
      audioAway = away;
      std::fprintf(stderr, away ? "recess: sound paused while the app is away\n" : "recess: sound resumed\n");
    }
    audio.SetPaused(audioAway);
    audio.Sync(world);
    // Runs driven by --window-events test the input path, which does not depend on what is
    // drawn: they show one picture in eight (and the last one), so long sessions stay quick.
    if (!o.windowEvents.empty() && frame % 8 != 0 && frame != o.frames) continue;

    ImGui_ImplOpenGL3_NewFrame();  // first: it uploads the font that text in the world uses too
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    scene->Draw(world, map.drawW, map.drawH, ui.WorldFont(), ui.juice().shake());
    ui.Draw(world);
    ImGui::Render();
    uiGl->Render(*ImGui::GetDrawData());
    if (o.frameObserver) drawn.Add(scene->lastStats(), uiGl->drawCalls());

    if (!o.screenshot.empty() && frame == o.frames) {
      if (!WriteScreenshot(o.screenshot, map.drawW, map.drawH)) {
        std::fprintf(stderr, "recess: cannot write %s\n", o.screenshot.c_str());
        return 1;
      }
    }
    SDL_GL_SwapWindow(platform.window);
    if (o.frameObserver) o.frameObserver->Presented();
    pacer.Presented();
  }
  if (o.frameObserver) drawn.Print(stderr);
  std::fprintf(stderr, "recess: window closed after %d frames\n", frame);
  return 0;
}

}  // namespace recess::window
