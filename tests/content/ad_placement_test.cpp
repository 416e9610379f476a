// The bundled game's ads where a player meets them: with the sample ad configuration served on
// the loopback address, the main menu and the two outcome windows show their banner and the
// native ad, and neither lies over a button of the screen it is shown with; without one the
// native ad never comes, and its panel is nothing on the screen.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/boot.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "tests/support/loopback_http.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "platform/settings/game_settings.h"

namespace recess {
namespace {

using testing::LoopbackHttp;
using testing::TempDir;

const char* kDocumentPath = "/AdsXML/com.recessplayground.recess.xml";

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.w)) + " x " +
         std::to_string(int(r.h)) + ")";
}

struct ServedGame {
  LoopbackHttp server;
  TempDir dir;
  World w{testing::In(dir)};
  UiModel* ui = nullptr;

  ServedGame() {
    w.log().SetEcho(false);
    std::ifstream in(std::string(RECESS_CONTENT_DIR) + "/ads" + kDocumentPath);
    std::stringstream doc;
    doc << in.rdbuf();
    server.Set(kDocumentPath, 200, doc.str());
    EXPECT_TRUE(w.Get<GameConfig>().SetAdsConfigUrl(server.Url(kDocumentPath)));
    EXPECT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
    ui = &w.Get<UiModel>();
    // The answer comes when the wall clock says.
    for (int i = 0; i < 4000 && w.log().Count("HandleInterstitialLoaded event received") == 0; ++i) {
      w.Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_FALSE(w.log().Contains("Reader: no ad configuration server is set"));
  }
  SceneObject& At(const std::string& path) {
    SceneObject* o = FindByPath(w, path);
    EXPECT_TRUE(o) << path;
    return *o;
  }
  // The banner strips and the native panel on screen now.
  std::vector<std::pair<std::string, Rect>> Ads() {
    std::vector<std::pair<std::string, Rect>> out;
    for (SceneObject* r : w.Roots())
      if (r->name().rfind("Ad banner", 0) == 0)
        if (auto rect = ui->RectOf(*r->Find("Banner"))) out.emplace_back(r->name(), *rect);
    if (auto rect = ui->RectOf(At("AdsManager/NativeAdCanvas/NativePanel"))) out.emplace_back("native panel", *rect);
    return out;
  }
  // Every button shown under `path`, with its place.
  std::vector<std::pair<std::string, Rect>> Buttons(const std::string& path) {
    std::vector<std::pair<std::string, Rect>> out;
    SceneObject& screen = At(path);
    for (Button* b : w.FindComponents<Button>())
      for (const SceneObject* s = &b->gameObject(); s; s = s->parent())
        if (s == &screen) {
          if (auto rect = ui->RectOf(b->gameObject())) out.emplace_back(b->gameObject().name(), *rect);
          break;
        }
    return out;
  }
};

TEST(BundledAds, TheBannerAndTheNativeAdLieOverNoButtonOfTheirScreen) {
  ServedGame g;
  ASSERT_EQ(g.w.log().Count("HandleInterstitialLoaded event received"), 1u) << "the configuration never arrived";
  struct Screen {
    const char* name;
    std::string path;  // the screen whose buttons count
  };
  const std::string gp = "MainParent/GamePlayPanel";
  const Screen screens[] = {
      {"main menu", "MainParent/MainMenu"},
      {"level complete", gp + "/LevelUp"},
      {"level failed", gp + "/LevelFail"},
  };
  // Play hides the menu and brings the menu's interstitial, which the player closes; back to
  // the menu, its banner and native ad come with it (the UI's start took away what the first
  // menu had asked for).
  auto interstitial = [&g] { return g.w.Find("Ad panel: AdMob interstitial"); };
  g.w.Get<Input>().Click("MainParent/MainMenu/PlayButton");
  g.w.RunFrames(2);
  ASSERT_TRUE(interstitial()) << "Play showed the menu's interstitial";
  g.w.Get<Input>().Click("Ad panel: AdMob interstitial/Close");
  g.w.RunFrames(2);
  EXPECT_FALSE(interstitial());
  g.w.Get<Input>().Click("MainParent/LevelSelection/BackButton");
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    if (s.path != screens[0].path) {
      g.At("MainParent/MainMenu").SetActive(false);
      g.At(gp).SetActive(true);
      g.At(s.path).SetActive(true);
    }
    g.w.RunSeconds(3);  // banner and native ad load and fill
    auto ads = g.Ads();
    ASSERT_EQ(ads.size(), 2u) << "a banner and the native panel";
    // Filled, the panel has its card and the close key on it, which a press reaches.
    SceneObject& close = g.At("AdsManager/NativeAdCanvas/NativePanel/Backing/CloseButton");
    auto closeAt = g.ui->RectOf(close);
    ASSERT_TRUE(closeAt) << "the filled panel shows its close key";
    EXPECT_EQ(g.ui->PressTarget(closeAt->centre()), close.GetComponent<Button>());
    auto buttons = g.Buttons(s.path);
    ASSERT_FALSE(buttons.empty());
    for (auto& [ad, a] : ads)
      for (auto& [button, b] : buttons)
        EXPECT_FALSE(Overlap(a, b)) << ad << " " << Describe(a) << " covers " << button << " " << Describe(b);
    if (s.path != screens[0].path) g.At(s.path).SetActive(false);
  }
}

// What of an element a player sees or presses: a picture or panel (an image, even a see-through
// one, keeps presses from what lies under it), a text with something in it, a key.
std::string Shows(const SceneObject& o) {
  if (auto* i = o.GetComponent<Image>(); i && i->enabled()) return "an image";
  if (auto* r = o.GetComponent<RawImage>(); r && r->enabled()) return "a picture";
  if (auto* t = o.GetComponent<Text>(); t && t->enabled() && !t->text.empty()) return "the text \"" + t->text + "\"";
  if (auto* b = o.GetComponent<Button>(); b && b->enabled()) return "a key";
  return "";
}

bool Within(const SceneObject* o, const SceneObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// The bundled game as it ships, with no ad configuration server: no identifiers, so the native
// ad never loads. The menu and the outcome windows still activate the panel, and it shows and
// takes nothing: no card, no close key, no press anywhere on its rectangle lands on it.
TEST(BundledAds, AnUnfilledNativePanelShowsNothingAndTakesNoPress) {
  TempDir dir;
  World w{testing::In(dir)};
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  UiModel& ui = w.Get<UiModel>();
  w.RunFrames(3);
  SceneObject* panel = FindByPath(w, "AdsManager/NativeAdCanvas/NativePanel");
  ASSERT_TRUE(panel);
  const std::string gp = "MainParent/GamePlayPanel";
  struct Screen {
    const char* name;
    std::function<void()> open;
  };
  const Screen screens[] = {
      // Back from the level selection, as the UI's start took away the first menu's panel.
      {"main menu", [&] {
         w.Get<Input>().Click("MainParent/MainMenu/PlayButton");
         w.RunFrames(2);
         w.Get<Input>().Click("MainParent/LevelSelection/BackButton");
       }},
      {"level complete", [&] {
         FindByPath(w, "MainParent/MainMenu")->SetActive(false);
         FindByPath(w, gp)->SetActive(true);
         FindByPath(w, gp + "/LevelUp")->SetActive(true);
       }},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    s.open();
    w.RunSeconds(3);  // a loaded ad would long have filled the panel
    ASSERT_TRUE(panel->activeInHierarchy()) << "the screen activates the panel";
    ASSERT_FALSE(w.log().Contains("Admob Native ad loaded.")) << "an ad came without identifiers";
    ui.Build();
    auto area = ui.RectOf(*panel);
    ASSERT_TRUE(area) << "the panel is laid out";
    int parts = 0;
    for (const UiElement& e : ui.elements())
      if (Within(e.object, *panel)) {
        ++parts;
        EXPECT_EQ(Shows(*e.object), "") << e.object->name() << " shows on the empty panel";
      }
    EXPECT_GE(parts, 1);
    int taken = 0;
    std::string first;
    for (float fx = 0.02f; fx < 1; fx += 0.08f)
      for (float fy = 0.02f; fy < 1; fy += 0.08f) {
        const Vec3 p{area->x + fx * area->w, area->y + fy * area->h, 0};
        const UiElement* hit = ui.HitTest(p);
        if (!hit || !Within(hit->object, *panel)) continue;
        if (!taken++) first = std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + " lands on " + hit->object->name();
      }
    EXPECT_EQ(taken, 0) << "presses on the empty panel taken by it, the first at " << first;
  }
}

}  // namespace
}  // namespace recess
