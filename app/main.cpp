// The recess executable: the headless runner and small tools.

#include <cstdio>
#include <cstdlib>

// Runs before every other static initialiser of the program (CLI11's validators in this file
// and the game's own tables): with an address-space limit that lets the loader map the
// libraries but leaves too little for the heap, one of those would fail to allocate and, with
// no room even for the exception, abort before main. A reservation larger than all of them
// need together turns that into one line and code 1.
namespace {
constexpr size_t kStaticInitHeadroom = 512 * 1024;
struct EnoughToStart {
  EnoughToStart() {
    // Volatile, so that the compiler keeps an allocation nothing reads.
    void* volatile p = std::malloc(kStaticInitHeadroom);
    if (!p) {
      std::fputs("recess: not enough memory to start; stopping\n", stderr);
      std::_Exit(1);
    }
    std::free(p);
  }
};
__attribute__((init_priority(101))) const EnoughToStart enoughToStart;
}  // namespace

#include <CLI/CLI.hpp>
#include <pthread.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <set>
#include <system_error>

#include "app/autoplay.h"
#include "app/frame_stats.h"
#include "app/boot.h"
#include "app/input_script.h"
#include "app/level_report.h"
#include "app/monkey.h"
#include "app/register_all.h"
#include "app/tools.h"
#include "platform/scene_io/content_cache.h"
#include "platform/scene_io/scene_io.h"
#include "progress/level_manger.h"
#include "platform/settings/game_settings.h"
#include "app/trace.h"
#include "ui/gui_handler.h"
#include "app/window/demo_scene.h"
#include "app/window/frontend.h"
#include "app/window_loader.h"
#include "platform/adsdk/host.h"
#include "platform/core/world.h"
#include "platform/net/http.h"
#include "platform/net/reachability.h"
#include "platform/ui/layout.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/file_io.h"
#include "platform/storage/stores.h"

#ifndef RECESS_VERSION
#define RECESS_VERSION "dev"
#endif

namespace {

constexpr size_t kThreadStack = 512 * 1024;

struct RunOptions {
  bool headless = false;
  int frames = 600;
  std::string dataDir;
  uint64_t seed = 1;
  std::string tracePath;
  std::string contentDir = RECESS_CONTENT_DIR;
  std::string inputPath;
  bool autoplay = false, noAutoplay = false;
  bool autoplayVideos = false;
  std::string storeHost, developerName, applicationId;  // empty: keep the settings file's value
  std::string adsConfigUrl;  // empty: the address built from the settings' server, if any
  bool offline = false;
  int netLatencyFrames = recess::net::HttpClient::kDefaultLatencyFrames;
  bool netLatencyGiven = false;
  std::vector<int> netTimeoutsMs;  ///< connect, total; empty: the client's own
  bool window = false;       // a display is there and --headless was not given
  bool framesGiven = false;  // a window runs until closed unless --frames says otherwise
  std::string screenshot;
  bool demoScene = false;
  std::string scene;  ///< start in this scene instead of the first one
  std::string recordPath;
  std::string windowEvents;
  std::string windowSize;  ///< "WIDTHxHEIGHT"; empty: 1280x720
  bool frameStats = false;
  std::optional<uint64_t> monkey;  ///< --monkey SEED: random input instead of the bot
};

// "2400x1080" into its two numbers, each within what a display can be.
bool ParseWindowSize(const std::string& text, int& w, int& h) {
  unsigned a = 0, b = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%5u%c%5u%c", &a, &x, &b, &rest) != 3 || x != 'x') return false;
  if (a < 160 || b < 120 || a > 16384 || b > 16384) return false;
  w = int(a);
  h = int(b);
  return true;
}

// The game needs some 20 MB; what it reserves beyond that is address space a phone or a
// limited process may not have. Glibc gives every thread that allocates an arena of its own
// (64 MiB reserved each) and every thread a stack as large as the main one's limit (8 MiB):
// here all threads share the main arena, and a thread's stack is 512 KiB, far more than the
// writer, the ad networks and HTTP transfers (libcurl's resolver threads too) use.
void ReserveOnlyWhatIsUsed() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstacksize(&attr, kThreadStack) == 0) pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
  }
#endif
}

// Decimal digits only, within 64 bits.
bool ParseSeed(const std::string& text, uint64_t& seed) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), seed);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

// The bundled settings file, then the command line's overrides.
bool ApplySettings(recess::World& world, const RunOptions& o) {
  auto& config = world.Get<recess::GameConfig>();
  config.Load(std::filesystem::path(o.contentDir) / "game.settings");
  if (!o.storeHost.empty() && !config.SetStoreHost(o.storeHost)) {
    std::fprintf(stderr, "recess: --store-host must be a plain host name; use --help\n");
    return false;
  }
  if (!o.developerName.empty()) config.platform().developerName = o.developerName;
  if (!o.applicationId.empty()) config.platform().applicationId = o.applicationId;
  if (!o.adsConfigUrl.empty() && !config.SetAdsConfigUrl(o.adsConfigUrl)) {
    std::fprintf(stderr, "recess: --ads-config-url must be an http or https address; use --help\n");
    return false;
  }
  if (o.offline) world.Get<recess::net::Network>().Force(recess::net::NetworkReachability::NotReachable);
  return true;
}

// A data folder of its own for a bot run nobody pointed anywhere: the bot never touches a
// person's saves. Removed when the run ends.
class ScratchDataDir {
 public:
  ScratchDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "recess-autoplay-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~ScratchDataDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Headless runs play themselves unless a script or the command line says otherwise.
bool BotPlays(const RunOptions& o) {
  return !o.demoScene && o.scene.empty() && !o.noAutoplay && !o.monkey &&
         (o.autoplay || (!o.window && o.inputPath.empty()));
}

// Exit codes: 0 fine, 1 errors (bad script, broken content, no data folder, a trace that could
// not be written), 3 the bot played to the end without winning every level, 4 a headless run
// whose saves did not all reach the disk. Several at once: 1, then 4, then 3.
constexpr int kNotAllWon = 3;
constexpr int kSavesLost = 4;
// The monkey found a broken check (below errors and lost saves).
constexpr int kMonkeyFound = 5;
// How long the end of a headless run waits for its last saves before calling them lost.
constexpr std::chrono::seconds kLastSaveWait{30};

// The monkey's figures, or where it found something broken and the script that gets there.
int ReportMonkey(const recess::Monkey& m, const RunOptions& o, double gameSeconds, double wall) {
  const auto& f = m.figures();
  std::printf("monkey: seed %llu: %.2f h of game time in %.1f s; %llu commands (%llu taps, %llu keys), %llu levels "
              "started, %llu won, %llu lost, %llu presses of Buy, %llu ads, %llu returns to the menu, %llu quiet spells\n",
              static_cast<unsigned long long>(m.seed()), gameSeconds / 3600.0, wall,
              static_cast<unsigned long long>(f.commands), static_cast<unsigned long long>(f.taps),
              static_cast<unsigned long long>(f.keys), static_cast<unsigned long long>(f.levelsStarted),
              static_cast<unsigned long long>(f.levelsWon), static_cast<unsigned long long>(f.levelsLost),
              static_cast<unsigned long long>(f.buyPresses), static_cast<unsigned long long>(f.ads),
              static_cast<unsigned long long>(f.menuReturns), static_cast<unsigned long long>(f.stalls));
  if (!m.broken()) {
    std::printf("monkey: every check held\n");
    return 0;
  }
  std::filesystem::path file = o.recordPath;
  if (file.empty()) {
    std::error_code ec;
    file = std::filesystem::temp_directory_path(ec) / ("recess-monkey-" + std::to_string(m.seed()) + ".input");
    std::ofstream out(file, std::ios::trunc);
    out << "# recess " RECESS_VERSION " monkey, seed " << m.seed() << ": replay with --headless --input FILE --seed "
        << o.seed << (o.contentDir == RECESS_CONTENT_DIR ? "" : " --content " + o.contentDir) << "\n"
        << m.script();
    if (!out.flush()) file = "(not written)";
  }
  std::printf("monkey: frame %llu: %s\nmonkey: the input that got there: %s\n",
              static_cast<unsigned long long>(m.broken()->frame), m.broken()->what.c_str(), file.c_str());
  return kMonkeyFound;
}

int RunGame(const RunOptions& o, const std::filesystem::path& dataDir) {
  recess::WorldOptions wo;
  wo.seed = o.seed;
  wo.echoLog = true;
  wo.dataDir = dataDir;
  {
    // A folder that cannot be made (or is a file) would fail every save of the run: stop now.
    recess::Log startLog;
    startLog.SetEcho(false);
    if (auto made = recess::EnsureDataDir(wo.dataDir, startLog); !made) {
      std::fprintf(stderr, "recess: cannot use %s as the data folder: %s\n", wo.dataDir.c_str(), made.error.c_str());
      return 1;
    }
  }
  std::string lockError;
  auto lock = recess::DataDirLock::Acquire(wo.dataDir, lockError);
  if (!lock) {
    std::fprintf(stderr, "recess: %s; not starting\n", lockError.c_str());
    return 1;
  }

  // Declared before the world, so it is still there for the lines the world logs as it
  // ends (its last save, a failure of it).
  std::unique_ptr<recess::TraceWriter> trace;
  if (!o.tracePath.empty()) {
    trace = std::make_unique<recess::TraceWriter>(o.tracePath);
    if (!trace->ok()) {
      std::fprintf(stderr, "recess: cannot write trace file %s\n", o.tracePath.c_str());
      return 1;
    }
  }
  recess::World world(wo);
  if (trace) trace->Attach(world);
  world.AddEventListener([](const recess::EngineEvent& e) {
    if (e.kind == recess::EventKind::Quit) std::printf("quit requested\n");
    if (e.kind == recess::EventKind::OpenUrl) std::printf("open url: %s\n", e.text.c_str());
  });
  if (!ApplySettings(world, o)) return 2;
  // A person's game takes the network's answers as they come; a headless one a fixed number
  // of frames after each request, so it plays the same game every run. A recording given
  // with --input answers instead (below).
  if (o.window) world.Get<recess::net::HttpClient>().timing = recess::net::AnswerTiming::AsTheyArrive;
  if (o.netLatencyGiven) world.Get<recess::net::HttpClient>().latencyFrames = o.netLatencyFrames;
  if (o.netTimeoutsMs.size() == 2) {
    auto& limits = world.Get<recess::net::HttpClient>().defaults;
    limits.connectTimeout = std::chrono::milliseconds(o.netTimeoutsMs[0]);
    limits.totalTimeout = std::chrono::milliseconds(o.netTimeoutsMs[1]);
  }
  if (!o.inputPath.empty()) {
    auto script = recess::LoadInputScript(o.inputPath);
    if (!script.error.empty()) {
      std::fprintf(stderr, "recess: %s\n", script.error.c_str());
      return 1;
    }
    world.Get<recess::InputScriptPlayer>().SetScript(std::move(script.commands));
  }
  std::unique_ptr<recess::InputRecorder> recorder;
  if (!o.recordPath.empty()) {
    recorder = std::make_unique<recess::InputRecorder>(
        world, o.recordPath,
        "recess " RECESS_VERSION " input recording: replay with --headless --input FILE --seed " +
            std::to_string(o.seed) + (o.contentDir == RECESS_CONTENT_DIR ? "" : " --content " + o.contentDir) +
            (o.adsConfigUrl.empty() ? "" : " --ads-config-url " + o.adsConfigUrl));
    if (!recorder->ok()) {
      std::fprintf(stderr, "recess: cannot write the recording %s\n", o.recordPath.c_str());
      return 1;
    }
  }
  std::unique_ptr<recess::FrameStats> stats;
  if (o.frameStats) stats = std::make_unique<recess::FrameStats>(world);
  struct PrintStats {
    recess::FrameStats* s;
    ~PrintStats() {
      if (s) s->Print(stderr);
    }
  } printStats{stats.get()};
  world.Get<recess::Stores>();  // opens (and if needed creates) the saves
  world.Get<recess::UiModel>();  // presses land on what lies under them, headless as in the window
  if (!o.demoScene) {
    // Written by the build beside the executable: the bundled content's documents, parsed.
    // Without it (a cross build, a moved executable) every file is parsed as it is read.
    // One that cannot be read (none there, or no memory for it) is no fault of its own: it
    // is only said when what was read is not a whole cache.
    const auto cacheFile = recess::BesideExecutable(recess::kContentCacheName);
    if (auto bytes = recess::ReadFile(cacheFile, nullptr, recess::kSceneFileLimit)) {
      std::string why;
      if (auto cache = recess::ContentCache::FromBytes(std::move(*bytes), &why))
        world.Get<recess::SceneLoader>().UseCache(std::move(cache));
      else
        std::fprintf(stderr, "recess: %s is not used: %s\n", cacheFile.c_str(), why.c_str());
    }
  }
  if (o.demoScene) {
    recess::window::BuildDemoScene(world);
  } else if (!recess::BootGame(world, o.contentDir)) {
    if (world.log().Contains(recess::kBootOutOfMemory)) {
      std::fprintf(stderr, "recess: not enough memory to load the content; stopping\n");
      return 1;
    }
    std::fprintf(stderr, "recess: the content in %s is broken (see the log above)\n", o.contentDir.c_str());
    return 1;
  }
  // The later request wins: the named scene is built instead of the first one.
  if (!o.scene.empty() && !o.demoScene && !world.LoadScene(o.scene)) {
    std::fprintf(stderr, "recess: no scene named %s in %s\n", o.scene.c_str(), o.contentDir.c_str());
    return 1;
  }
  // The ad networks' threads start now rather than with the first ads, as the save writer's
  // does with the stores: making a thread is start-up work, not a frame's.
  if (auto* ads = world.TryGet<recess::adsdk::AdNetworks>()) ads->Start();
  recess::net::Network::Prepare();
  const bool bot = BotPlays(o);
  if (bot) {
    recess::AutoplayOptions ao;
    ao.acceptVideos = o.autoplayVideos;
    recess::EnableAutoplay(world, ao);
  }
  if (o.monkey) recess::EnableMonkey(world, *o.monkey);
  if (o.window) {
    recess::window::WindowOptions wopt;
    wopt.frames = o.framesGiven ? o.frames : -1;
    wopt.screenshot = o.screenshot;
    wopt.unpaced = !o.screenshot.empty();  // a picture of frame N, as soon as it is there
    wopt.frameObserver = stats.get();
    wopt.contentDir = o.contentDir;
    wopt.windowEvents = o.windowEvents;
    if (!o.windowSize.empty()) ParseWindowSize(o.windowSize, wopt.width, wopt.height);
    if (!o.windowEvents.empty()) wopt.unpaced = true;  // one game frame per picture: events land on their frame
    return recess::window_loader::RunWindow(world, wopt);
  }
  auto& report = world.Get<recess::LevelReport>();
  report.SetOutput(&std::cout);
  // Without --frames a run lasts until the bot has played everything (at most an hour of play).
  const int limit = o.framesGiven ? o.frames : (bot || o.monkey ? 60 * 60 * 60 : 600);
  recess::Monkey* monkey = recess::MonkeyOf(world);
  const auto wallStart = std::chrono::steady_clock::now();
  for (int i = 0; i < limit && !world.quitRequested(); ++i) {
    if (stats) stats->BeginFrame();
    world.Frame();
    if (stats) stats->EndFrame();
    if (bot && !o.framesGiven && recess::AutoplayFinished(world)) break;
    if (monkey && monkey->broken()) break;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  report.Close();

  int total = 0;
  if (recess::LevelManger* m = recess::LevelManger::ins.ptr()) {
    total = m->TotalLevels;
    std::set<int> won;
    for (size_t i = 1; i < m->Levels.size(); ++i)
      if (m->Levels[i]) won.insert(static_cast<int>(i));
    report.SetWonBefore(std::move(won));
  }
  const double gameSeconds = static_cast<double>(world.time().frameCount()) / 60.0;
  char summary[256];
  std::snprintf(summary, sizeof summary, "%s: %d of %d levels won, %.1f s of game time in %.2f s: %.0fx real time",
                bot ? "autoplay" : "run", report.LevelsWon(), total, gameSeconds, wall,
                wall > 0 ? gameSeconds / wall : 0.0);
  std::cout << summary << std::endl;
  int code = 0;
  if (monkey) code = ReportMonkey(*monkey, o, gameSeconds, wall);
  // Only a bot that played to its end judges the run; --frames and scripts stop where they stop.
  if (bot && !o.framesGiven && recess::AutoplayFinished(world)) {
    std::string why;
    if (int level = report.FirstNotWon(total, &why)) {
      std::cout << "autoplay: level " << level << " not won: " << why << std::endl;
      code = kNotAllWon;
    }
  }
  // What the world's end would still write goes now, so that what is left unsaved is known
  // before the exit code is chosen: the run's progress did not survive it.
  auto& stores = world.Get<recess::Stores>();
  if (auto* gui = recess::GUIHandler::ins.ptr()) gui->EndLevel(recess::LevelExit::Quit);
  stores.WaitForWrites();  // a level's save that carries the coins lands first, as at the world's end
  stores.SaveEverythingNow(kLastSaveWait);
  if (const auto lost = stores.UnsavedFiles(); !lost.empty()) {
    std::string names;
    for (const auto& file : lost) names += (names.empty() ? "" : ", ") + file.filename().string();
    std::cout << "saves: not saved in " << wo.dataDir.string() << ": " << names << "; this run's progress is lost"
              << std::endl;
    code = kSavesLost;
  }
  if (trace && !trace->ok()) {
    std::fprintf(stderr, "recess: could not write the trace file %s; the trace is incomplete\n", o.tracePath.c_str());
    code = 1;
  }
  return code;
}

int RunHeadless(const RunOptions& o) {
  auto env = recess::ProcessEnv();
  std::unique_ptr<ScratchDataDir> scratch;
  std::optional<std::filesystem::path> dir;
  const auto envDir = env("RECESS_DATA_DIR");
  if ((BotPlays(o) || o.monkey) && !o.window && o.dataDir.empty() && (!envDir || envDir->empty())) {
    scratch = std::make_unique<ScratchDataDir>();
    if (!scratch->path().empty()) dir = scratch->path();
  } else {
    dir = recess::ResolveDataDir(o.dataDir.empty() ? std::nullopt : std::optional<std::string>(o.dataDir), env);
  }
#if RECESS_PREF_PATH_DATA
  // A phone's saves live in the app's own storage, whatever the environment says.
  if (o.dataDir.empty()) {
    const std::string pref = recess::window::PreferencePath();
    if (!pref.empty()) dir = std::filesystem::path(pref);
  }
#endif
  if (!dir) {
    std::fprintf(stderr, "recess: no persistent-data folder: set --data-dir or RECESS_DATA_DIR\n");
    return 1;
  }
  // The world (and its pending writes) ends inside RunGame, before the scratch folder goes.
  return RunGame(o, *dir);
}

}  // namespace

int main(int argc, char** argv) {
  ReserveOnlyWhatIsUsed();
  CLI::App app{"recess: a third-person action game set in and around a school", "recess"};
  app.set_version_flag("--version", std::string("recess ") + RECESS_VERSION);
  RunOptions o;
  app.add_flag("--headless", o.headless, "run without a window, frame by frame");
  auto* frames = app.add_option("--frames", o.frames, "number of frames to run (a window runs until closed without it)")
                     ->check(CLI::NonNegativeNumber);
  app.add_option("--screenshot", o.screenshot, "write a PNG of the last frame to this file (window; needs --frames)")
      ->needs(frames);
  // Not for players: a few shapes and widgets built in code, for trying the window.
  app.add_flag("--demo-scene", o.demoScene, "")->group("");
  // Not for players: SDL events pushed at given frames, for tests of the window's input path.
  app.add_option("--window-events", o.windowEvents, "")->group("");
  auto* dataDir = app.add_option("--data-dir", o.dataDir, "persistent-data folder (saves)");
  std::string seedText;
  auto* seed = app.add_option("--seed", seedText, "seed of the random numbers (a whole number from 0 to 2^64 - 1)");
  app.add_option("--trace", o.tracePath, "write one JSON line per event to this file");
  app.add_flag("--autoplay", o.autoplay, "let the bot play every level (the default when headless without --input)");
  app.add_flag("--no-autoplay", o.noAutoplay, "never start the bot")->excludes("--autoplay");
  app.add_flag("--autoplay-videos", o.autoplayVideos,
               "the bot lets the time of each timed level run out once and watches the video offered");
  app.add_option("--input", o.inputPath,
                 "input script: lines of FRAME press|release|click|pointer|tap|window|focus|background ...");
  app.add_option("--record", o.recordPath, "write every input the game gets to this file, as an input script");
  app.add_option("--window-size", o.windowSize, "window size in pixels, e.g. 2400x1080 (default 1280x720)");
  app.add_flag("--frame-stats", o.frameStats, "print what the frames cost to standard error at exit");
  app.add_option("--scene", o.scene, "start in this scene of the content (e.g. Effects) instead of the menu; no bot");
  app.add_option("--content", o.contentDir, "the game content folder (default: the bundled content)");
  app.add_option("--store-host", o.storeHost, "host of the app store pages (default from game.settings)");
  app.add_option("--developer-name", o.developerName, "developer name on the app store");
  app.add_option("--app-id", o.applicationId, "this application's store identifier");
  app.add_option("--ads-config-url", o.adsConfigUrl,
                 "address of the ad configuration document (replaces the one built from game.settings)");
  std::string monkeyText;
  auto* monkeyOpt = app.add_option("--monkey", monkeyText,
                                   "play with random input from this seed, checking the game after every frame (headless)");
  app.add_flag("--offline", o.offline, "act as if the device had no network connection");
  auto* latency = app.add_option("--net-latency-frames", o.netLatencyFrames,
                                 "headless: a network answer takes effect this many frames after its request "
                                 "(default 6); a frame waits for one still on its way, within its timeouts")
                      ->check(CLI::Range(1, 3600));
  // Not for players: short request timeouts, for tests of a server that never answers.
  app.add_option("--net-timeouts-ms", o.netTimeoutsMs, "")
      ->group("")
      ->expected(2)
      ->delimiter(',')
      ->check(CLI::Range(1, 600000));

  auto* progress = app.add_subcommand("progress", "inspect a level progress file");
  progress->require_subcommand(1);
  auto* dump = progress->add_subcommand("dump", "print a progress file as JSON");
  std::string dumpFile;
  dump->add_option("FILE", dumpFile, "the progress file (LevelData.dat)")->required();

  auto* check = app.add_subcommand("check-scenes", "load every scene and template of a folder and report each error");
  std::string checkDir = RECESS_CONTENT_DIR;
  check->add_option("DIR", checkDir, "the content folder (default: the bundled content)");

  // Not for players: the build writes the content cache with this.
  auto* cacheCmd = app.add_subcommand("content-cache", "")->group("");
  std::string cacheOut, cacheDir = RECESS_CONTENT_DIR;
  cacheCmd->add_option("FILE", cacheOut, "")->required();
  cacheCmd->add_option("DIR", cacheDir, "");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (!what.empty() && what.back() == '\n') what.pop_back();
    std::fprintf(stderr, "recess: %s; use --help\n", what.c_str());
    return 2;
  }
  if (dataDir->count() > 0 && o.dataDir.empty()) {
    std::fprintf(stderr, "recess: --data-dir needs a folder, not an empty name; use --help\n");
    return 2;
  }
  // Read strictly: a negative, fractional or too large seed would quietly play another game.
  if (seed->count() > 0 && !ParseSeed(seedText, o.seed)) {
    std::fprintf(stderr, "recess: --seed wants a whole number from 0 to 18446744073709551615, got \"%s\"; use --help\n",
                 seedText.c_str());
    return 2;
  }
  if (monkeyOpt->count() > 0) {
    uint64_t m = 0;
    if (!ParseSeed(monkeyText, m)) {
      std::fprintf(stderr, "recess: --monkey wants a whole number from 0 to 18446744073709551615, got \"%s\"; use --help\n",
                   monkeyText.c_str());
      return 2;
    }
    o.monkey = m;
    o.headless = true;
  }
  recess::RegisterAllComponents();
  if (*dump) return recess::tools::ProgressDump(dumpFile);
  if (*check) return recess::CheckScenes(checkDir, std::cout);
  if (*cacheCmd) {
    std::string error;
    if (recess::ContentCache::Write(cacheDir, cacheOut, error)) return 0;
    std::fprintf(stderr, "recess: %s\n", error.c_str());
    return 1;
  }
  o.framesGiven = frames->count() > 0;
  o.netLatencyGiven = latency->count() > 0;
  if (int w = 0, h = 0; !o.windowSize.empty() && !ParseWindowSize(o.windowSize, w, h)) {
    std::fprintf(stderr, "recess: --window-size wants WIDTHxHEIGHT, from 160x120 to 16384x16384; use --help\n");
    return 2;
  }
  o.window = !o.headless && recess::window_loader::DisplayAvailable();
  if (!o.screenshot.empty() && !o.window) {
    std::fprintf(stderr, "recess: --screenshot needs a display and no --headless; use --help\n");
    return 2;
  }
  // A thread or an allocation the system refuses at start-up (or later) ends the run with one
  // line instead of an abort.
  try {
    return RunHeadless(o);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "recess: not enough memory: an allocation failed; stopping\n");
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "recess: the system refused a thread or another resource (%s); stopping\n", e.what());
  }
  return 1;
}
