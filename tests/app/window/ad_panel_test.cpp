// An interstitial in the real window under Xvfb: the sample ad configuration is served on the
// loopback address, the menu's Play button asks for the ad, and the full-screen panel it brings
// is drawn over everything, names its network and goes with a click on its Close button.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/boot.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "tests/app/window/png_image.h"
#include "tests/app/window/window_command.h"
#include "tests/app/window/window_events.h"
#include "tests/support/loopback_http.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "platform/settings/game_settings.h"

namespace recess {
namespace {

using recess::testing::LoopbackHttp;
using recess::testing::Outcome;
using recess::testing::TempDir;

const char* kDocumentPath = "/AdsXML/com.recessplayground.recess.xml";
constexpr int kClickAt = 900;  // 15 s of game time: the configuration has long arrived and AdMob has loaded

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using testing::Click;
using testing::Spot;
using testing::ToWindow;

// The shared screenshot reader with this file's own measures.
struct Png : testing::Png {
  double Grey(int x, int y) const {
    size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3.0;
  }
  // Share of the pixels of a region (window pixels) brighter than `grey`.
  double Bright(const Rect& screen, double grey) const {
    int n = 0, bright = 0;
    for (int y = int(screen.y); y < int(screen.y + screen.h); ++y)
      for (int x = int(screen.x); x < int(screen.x + screen.w); ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        ++n;
        bright += Grey(x, y) > grey;
      }
    return n ? double(bright) / n : 0;
  }
  double Spread() const {
    double s = 0, s2 = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      double g = (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3.0;
      s += g;
      s2 += g * g;
    }
    double n = double(rgb.size() / 3);
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
  }
};

// A UI rectangle (y up) as window pixels (y down).
Rect OnScreen(const Rect& r) { return {r.x, 720 - r.y - r.h, r.w, r.h}; }

class WindowAdPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    std::ifstream in(std::string(RECESS_CONTENT_DIR) + "/ads" + kDocumentPath);
    std::stringstream doc;
    doc << in.rdbuf();
    ASSERT_FALSE(doc.str().empty());
    server.Set(kDocumentPath, 200, doc.str());
    Probe();
  }

  // The bundled game headless, served the same document, asked for the same ad: where its
  // panel's parts are and what it says, as the window lays them out.
  void Probe() {
    TempDir dir;
    WorldOptions wo;
    wo.dataDir = dir.path();
    World w(wo);
    w.log().SetEcho(false);
    ASSERT_TRUE(w.Get<GameConfig>().SetAdsConfigUrl(server.Url(kDocumentPath)));
    ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
    UiModel& ui = w.Get<UiModel>();
    w.RunFrames(3);
    SceneObject* play = FindByPath(w, "MainParent/MainMenu/PlayButton");
    ASSERT_TRUE(play);
    playAt = ToWindow(*ui.RectOf(*play));
    // The answer comes when the wall clock says; then AdMob needs its seconds of game time.
    for (int i = 0; i < 4000 && w.log().Count("HandleInterstitialLoaded event received") == 0; ++i) {
      w.Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_EQ(w.log().Count("HandleInterstitialLoaded event received"), 1u) << "AdMob never loaded";
    w.Get<Input>().Click("MainParent/MainMenu/PlayButton");
    w.RunFrames(3);
    SceneObject* panel = nullptr;
    for (SceneObject* o : w.Roots())
      if (o->name().rfind("Ad panel", 0) == 0) panel = o;
    std::string log;
    for (const std::string& l : w.log().Lines()) log += l + "\n";
    ASSERT_TRUE(panel) << "the click on Play showed no ad\n" << log;
    SceneObject* close = panel->Find("Close");
    SceneObject* name = panel->Find("Network");
    ASSERT_TRUE(close && name);
    title = name->GetComponent<Text>()->text;
    closeRect = *ui.RectOf(*close);
    nameRect = *ui.RectOf(*name);
    ASSERT_EQ(ui.PressTarget(closeRect.centre()), close->GetComponent<Button>())
        << "a press at the Close button's centre reaches it";
  }

  Outcome Window(const TempDir& data, int frames, const std::string& events, const std::string& extra) {
    std::ofstream(data.path() / "events.txt") << events;
    return testing::RunShell(testing::WindowCommand("--no-autoplay --frames " + std::to_string(frames) +
                                                    " --data-dir " + data.path().string() + " --ads-config-url " +
                                                    server.Url(kDocumentPath) + " --window-events " +
                                                    (data.path() / "events.txt").string() + " " + extra));
  }

  // The interstitial's events in a trace (banners come and go with the screens): (frame, event, text).
  struct AdEvent {
    uint64_t frame;
    std::string event, text;
  };
  static std::vector<AdEvent> AdEvents(const std::string& trace) {
    std::vector<AdEvent> out;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded() || !j.contains("event")) continue;
      std::string e = j["event"];
      std::string text = j.value("text", "");
      if (e.rfind("ad_", 0) == 0 && text.find("interstitial") != std::string::npos)
        out.push_back({j["frame"].get<uint64_t>(), e, text});
    }
    return out;
  }

  LoopbackHttp server;
  Spot playAt{};
  Rect closeRect, nameRect;
  std::string title;
};

TEST_F(WindowAdPanel, AnInterstitialCoversTheScreenNamesItsNetworkAndClosesWithItsButton) {
  EXPECT_EQ(title, "Ad by AdMob (interstitial)");

  // Shown: the picture a few frames after the click on Play.
  TempDir shown;
  auto shot = shown.path() / "ad.png";
  Outcome r = Window(shown, kClickAt + 30, Click(kClickAt, playAt),
                     "--screenshot " + shot.string() + " --trace " + (shown.path() / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.output;
  auto events = AdEvents(Slurp(shown.path() / "trace.jsonl"));
  ASSERT_FALSE(events.empty()) << "no ad in the trace\n" << r.output;
  EXPECT_EQ(events[0].event, "ad_shown");
  EXPECT_EQ(events[0].text, "AdMob interstitial");
  EXPECT_LE(events[0].frame, uint64_t(kClickAt + 4)) << "the ad comes right after the click";
  Png ad;
  ASSERT_TRUE(ad.Load(shot));
  EXPECT_GT(ad.Spread(), 10) << "not blank";
  // The panel's dark background over the whole screen, even the corners the menu fills.
  for (auto [x, y] : {std::pair{5, 715}, std::pair{640, 650}, std::pair{20, 200}, std::pair{1270, 700}})
    EXPECT_LT(ad.Grey(x, y), 40) << "at " << x << ", " << y;
  // Light letters in the middle where the network is named, and on the Close button.
  const double letters = ad.Bright(OnScreen(nameRect), 150);
  EXPECT_GT(letters, 0.02) << "the network's name is drawn";
  EXPECT_LT(letters, 0.6) << "as letters, not a light block";
  EXPECT_GT(ad.Bright(OnScreen(closeRect), 60), 0.05) << "the Close button stands out";

  // Closed: the same, then a click at the centre of Close well before the ad would end by itself.
  TempDir closed;
  auto after = closed.path() / "after.png";
  const Spot closeAt = ToWindow(closeRect);
  Outcome c = Window(closed, kClickAt + 60, Click(kClickAt, playAt) + Click(kClickAt + 30, closeAt),
                     "--screenshot " + after.string() + " --trace " + (closed.path() / "trace.jsonl").string());
  ASSERT_EQ(c.code, 0) << c.output;
  auto closing = AdEvents(Slurp(closed.path() / "trace.jsonl"));
  ASSERT_GE(closing.size(), 2u) << c.output;
  EXPECT_EQ(closing[1].event, "ad_closed");
  EXPECT_EQ(closing[1].text, "AdMob interstitial skipped") << "closed by the player";
  EXPECT_LE(closing[1].frame, uint64_t(kClickAt + 34)) << "by the click, not by its own end 5 s later";
  Png gone;
  ASSERT_TRUE(gone.Load(after));
  EXPECT_GT(gone.Grey(640, 650), 60) << "the screen under the ad is back";
  EXPECT_GT(gone.Spread(), 10);
}

}  // namespace
}  // namespace recess
