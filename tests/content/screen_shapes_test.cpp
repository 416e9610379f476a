// The bundled UI at a phone's, a wide phone's and a tablet's shape, as the headless UI model
// lays it out (the window draws the same rectangles): what sits at a corner or an edge stays at
// its distance from it, and the shop and the outcome windows can be worked with a finger.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/boot.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "tests/support/bundled_game.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::TempDir;

// A fingertip's 48 dp on a 2400 x 1080 phone at 420 dpi: 126 pixels, 84 UI units.
constexpr float kFinger = 84;

struct Shape {
  const char* name;
  int w, h;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " (" << s.w << "x" << s.h << ")"; }
constexpr Shape kReference{"16:9", 1280, 720};
constexpr Shape kShapes[] = {{"phone 2400x1080", 2400, 1080}, {"phone 1600x720", 1600, 720}, {"tablet 2048x1536", 2048, 1536}};

std::string PathOf(const SceneObject& o) {
  std::string p = o.name();
  for (const SceneObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
  return p;
}

// The bundled game at one screen size, every level open, moved from screen to screen by clicks.
struct Game {
  TempDir dir;
  World w{testing::In(dir)};
  UiModel* ui = nullptr;

  explicit Game(Shape s, const nrbf::LevelDataRecord& progress = testing::Progress(testing::kBundledLevels,
                                                                                   testing::kBundledLevels)) {
    w.log().SetEcho(false);
    testing::WriteProgress(dir, progress);
    if (!BootGame(w, RECESS_CONTENT_DIR)) return;
    w.Get<Input>().SetScreenSize(s.w, s.h);
    ui = &w.Get<UiModel>();
    w.RunFrames(3);
  }
  // Whether a press at the centre of the button at `path` reaches it (nothing over it).
  bool CanPress(const std::string& path) {
    SceneObject* o = FindByPath(w, path);
    if (!o || !o->activeInHierarchy()) return false;
    auto r = ui->RectOf(*o);
    return r && ui->PressTarget(r->centre()) == o->GetComponent<Button>();
  }
  // Clicks `path`, then runs frames until the button `until` can be pressed (bounded).
  bool ClickUntil(const std::string& path, const std::string& until) {
    w.Get<Input>().Click(path);
    for (int i = 0; i < 60 * 20; ++i) {
      w.Frame();
      if (CanPress(until)) return true;
    }
    return false;
  }
  bool ToPlay() {
    return ClickUntil("MainParent/MainMenu/PlayButton", "MainParent/LevelSelection/Grid/1") &&
           ClickUntil("MainParent/LevelSelection/Grid/1", "MainParent/GamePlayPanel/Instructions/OkButton") &&
           ClickUntil("MainParent/GamePlayPanel/Instructions/OkButton", "MainParent/GamePlayPanel/Controls/AttackButton");
  }
  // The screen in UI units.
  Rect Screen() const { return {0, 0, float(ui->screenWidth()) / ui->pixelsPerUnit(), float(ui->screenHeight()) / ui->pixelsPerUnit()}; }
  std::optional<Rect> At(const std::string& path) {
    SceneObject* o = FindByPath(w, path);
    return o ? ui->RectOf(*o) : std::nullopt;
  }
};

// --- corners and edges -------------------------------------------------------------------------

enum class Edge { TopLeft, Top, TopRight, BottomLeft, BottomRight };

// Where `r` is from the corner or edge it belongs to: across and up or down from it.
std::pair<float, float> FromEdge(const Rect& r, const Rect& screen, Edge e) {
  const float top = screen.h - (r.y + r.h), right = screen.w - (r.x + r.w);
  switch (e) {
    case Edge::TopLeft: return {r.x, top};
    case Edge::Top: return {r.centre().x - screen.w / 2, top};
    case Edge::TopRight: return {right, top};
    case Edge::BottomLeft: return {r.x, r.y};
    case Edge::BottomRight: return {right, r.y};
  }
  return {};
}

// In play, the counters along the top, the bars in the top-left corner, the pause button in the
// top-right one and the thumbs' controls in the bottom corners are as far from their corner or
// edge on every screen as on a 16:9 one; a tablet's extra height goes between them.
TEST(ScreenShapes, CountersAndControlsKeepTheirPlaceAtTheirCornerOrEdge) {
  const std::string gp = "MainParent/GamePlayPanel/";
  struct Case {
    std::string path;
    Edge edge;
  };
  const Case cases[] = {
      {"MainParent/TopCanvas/Cash", Edge::Top},
      {"MainParent/TopCanvas/CashIcon", Edge::Top},
      {"MainParent/TopCanvas/Diamonds", Edge::Top},
      {"MainParent/TopCanvas/DiamondsIcon", Edge::Top},
      {gp + "HUD/HealthIcon", Edge::TopLeft},
      {gp + "HUD/Health", Edge::TopLeft},
      {gp + "HUD/StaminaIcon", Edge::TopLeft},
      {gp + "HUD/Stamina", Edge::TopLeft},
      {gp + "HUD/Score", Edge::Top},
      {gp + "Main/PauseButton", Edge::TopRight},
      {gp + "Controls/Joystick", Edge::BottomLeft},
      {gp + "Controls/AttackButton", Edge::BottomRight},
      {gp + "Controls/SprintButton", Edge::BottomRight},
      {gp + "Controls/ChangeWeaponButton", Edge::BottomRight},
      {gp + "Controls/LockOnButton", Edge::BottomRight},
  };
  Game ref(kReference);
  ASSERT_TRUE(ref.ui);
  ASSERT_TRUE(ref.ToPlay());
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    Game g(s);
    ASSERT_TRUE(g.ui);
    ASSERT_TRUE(g.ToPlay());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      auto want = ref.At(c.path), got = g.At(c.path);
      ASSERT_TRUE(want && got) << "shown in play";
      auto [wx, wy] = FromEdge(*want, ref.Screen(), c.edge);
      auto [gx, gy] = FromEdge(*got, g.Screen(), c.edge);
      EXPECT_NEAR(gx, wx, 0.5f) << "across from its edge";
      EXPECT_NEAR(gy, wy, 0.5f) << "up or down from its edge";
      EXPECT_NEAR(got->w, want->w, 0.5f);
      EXPECT_NEAR(got->h, want->h, 0.5f);
    }
  }
}

// The player walks in the middle of the screen: every thumb's control, the ones a level calls up
// (Action at a spot, Stone with stones) included, keeps to its own side, within 380 units (less
// than a third of the reference width) of the left or the right edge, and below the map.
TEST(ScreenShapes, TheThumbsControlsStayClearOfTheMiddle) {
  constexpr float kSide = 380;
  const std::string controls = "MainParent/GamePlayPanel/Controls";
  for (const Shape& s : {kReference, kShapes[0], kShapes[1], kShapes[2]}) {
    SCOPED_TRACE(s.name);
    Game g(s);
    ASSERT_TRUE(g.ui);
    ASSERT_TRUE(g.ToPlay());
    SceneObject* root = FindByPath(g.w, controls);
    ASSERT_NE(root, nullptr);
    for (const char* hidden : {"ActionButton", "StoneButton"}) FindByPath(g.w, controls + "/" + hidden)->SetActive(true);
    g.ui->Build();
    const Rect screen = g.Screen();
    int seen = 0;
    for (size_t i = 0; i < root->childCount(); ++i) {
      SceneObject* c = root->GetChild(i);
      auto r = g.ui->RectOf(*c);
      ASSERT_TRUE(r) << c->name();
      ++seen;
      const bool left = r->centre().x < screen.w / 2;
      const float reach = left ? r->x + r->w : screen.w - r->x;
      EXPECT_LE(reach, kSide) << c->name() << " reaches " << reach << " units in from its edge";
      // The map's box ends 280 units below the top edge.
      EXPECT_LE(r->y + r->h, screen.h - 280) << c->name() << " runs up into the map's corner";
    }
    EXPECT_EQ(seen, 7) << "the stick and six buttons";
  }
}

// --- the shop and the outcome windows ----------------------------------------------------------

bool Inside(const Rect& a, const Rect& b) {  // a within b
  return a.x >= b.x - 0.5f && a.y >= b.y - 0.5f && a.x + a.w <= b.x + b.w + 0.5f && a.y + a.h <= b.y + b.h + 0.5f;
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f && b.y < a.y + a.h - 0.5f;
}
bool Within(const SceneObject* o, const SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
bool Related(const SceneObject* a, const SceneObject* b) { return Within(a, b) || Within(b, a); }

// What a player reads or looks at: a text with something to say, a picture (an image with a
// sprite or a texture; plain coloured panels and keys are backgrounds).
bool Content(const SceneObject& o) {
  if (auto* t = o.GetComponent<Text>(); t && t->enabled() && !t->text.empty()) return true;
  if (auto* i = o.GetComponent<Image>(); i && i->enabled() && !i->sprite.empty()) return true;
  if (auto* r = o.GetComponent<RawImage>(); r && r->enabled() && !r->texture.empty()) return true;
  return false;
}

// Checks the screen as it is now: every control a press reaches is a fingertip big, wholly on
// the screen and apart from the others, and no text or picture of the screens under `roots` (what
// is on top, not what lies dimmed behind a window) runs into another one.
void CheckScreen(Game& g, const std::string& screen, const std::vector<std::string>& roots) {
  SCOPED_TRACE(screen);
  g.ui->Build();
  const Rect s = g.Screen();
  std::vector<const UiElement*> controls, content;
  for (const UiElement& e : g.ui->elements()) {
    Component* control = nullptr;
    if (auto* b = e.object->GetComponent<Button>(); b && b->interactable) control = b;
    if (control && g.ui->PressTarget(e.rect.centre()) == control) controls.push_back(&e);
    for (const std::string& root : roots)
      if (SceneObject* r = FindByPath(g.w, root); r && Within(e.object, r) && Content(*e.object)) content.push_back(&e);
  }
  EXPECT_FALSE(controls.empty());

  for (const UiElement* c : controls) {
    const std::string path = PathOf(*c->object);
    EXPECT_GE(c->rect.w, kFinger - 0.5f) << path << " is " << c->rect.w << " units wide";
    EXPECT_GE(c->rect.h, kFinger - 0.5f) << path << " is " << c->rect.h << " units high";
    EXPECT_TRUE(Inside(c->rect, s)) << path << " runs off the screen";
    for (const UiElement* d : controls)
      if (c < d) {
        EXPECT_FALSE(Overlap(c->rect, d->rect)) << path << " and " << PathOf(*d->object) << " overlap";
      }
  }
  for (const UiElement* a : content) {
    EXPECT_TRUE(Inside(a->rect, s)) << PathOf(*a->object) << " runs off the screen";
    for (const UiElement* b : content)
      if (a < b && !Related(a->object, b->object) && a->canvas == b->canvas) {
        EXPECT_FALSE(Overlap(a->rect, b->rect)) << PathOf(*a->object) << " runs into " << PathOf(*b->object);
      }
  }
}

class ShapedScreens : public ::testing::TestWithParam<Shape> {};

TEST_P(ShapedScreens, TheShopCanBeWorkedWithAFinger) {
  Game g(GetParam());
  ASSERT_TRUE(g.ui);
  ASSERT_TRUE(g.ClickUntil("MainParent/MainMenu/ShopButton", "MainParent/Shop/Tabs/1"));
  for (int tab = 1; tab <= 5; ++tab) {
    const std::string n = std::to_string(tab);
    ASSERT_TRUE(g.ClickUntil("MainParent/Shop/Tabs/" + n, "MainParent/Shop/Tiles/1"));
    // A tile picked: its details and the Buy (or Equip) key come up beside the tiles.
    g.w.Get<Input>().Click("MainParent/Shop/Tiles/1");
    g.w.RunFrames(2);
    CheckScreen(g, "shop, tab " + n + ", first tile picked", {"MainParent/Shop", "MainParent/TopCanvas"});
  }
}

TEST_P(ShapedScreens, TheOutcomeWindowsCanBeWorkedWithAFinger) {
  const std::string gp = "MainParent/GamePlayPanel/";
  // Each window as the game opens it over the level in play.
  for (const char* window : {"LevelUpRate", "LevelUp", "LevelFail", "WatchVideo", "GameOver"}) {
    Game g(GetParam());
    ASSERT_TRUE(g.ui);
    ASSERT_TRUE(g.ToPlay());
    FindByPath(g.w, gp + window)->SetActive(true);
    g.w.RunFrames(2);
    if (std::string(window) == "WatchVideo") {
      // Pressable only with a video ready.
      FindByPath(g.w, gp + "WatchVideo/WatchButton")->GetComponent<Button>()->SetInteractable(true);
    }
    CheckScreen(g, window, {gp + window, "AdsManager/NativeAdCanvas/NativePanel"});
  }
}

// The level tiles, some won with their stars, the next one marked, the rest locked: each tile's
// number, name, stars, lock and tick sit on the tile's own face, the tick clear of the stars, and
// the marker over the next level stays in the gap above it, off the tiles of the row above.
TEST(ScreenShapes, EachLevelTileHoldsItsOwnMarks) {
  // Levels 1 to 9 won (1 to 3 with three, two and one star), 10 to play, 11 on locked.
  const auto progress = testing::Progress(testing::kBundledLevels, 10, {3, 2, 1});
  for (const Shape& s : {kReference, kShapes[0], kShapes[1], kShapes[2]}) {
    SCOPED_TRACE(s.name);
    Game g(s, progress);
    ASSERT_TRUE(g.ui);
    ASSERT_TRUE(g.ClickUntil("MainParent/MainMenu/PlayButton", "MainParent/LevelSelection/Grid/1"));
    g.ui->Build();
    SceneObject* grid = FindByPath(g.w, "MainParent/LevelSelection/Grid");
    ASSERT_NE(grid, nullptr);
    std::vector<Rect> tiles;
    for (size_t i = 0; i < grid->childCount(); ++i) tiles.push_back(g.ui->RectOf(*grid->GetChild(i)).value_or(Rect{}));
    ASSERT_EQ(tiles.size(), size_t(testing::kBundledLevels));
    int ticks = 0, stars = 0, locks = 0, markers = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
      const SceneObject& tile = *grid->GetChild(i);
      SCOPED_TRACE("level " + std::to_string(i + 1));
      std::optional<Rect> tick;
      std::vector<Rect> starRects;
      for (size_t k = 0; k < tile.childCount(); ++k) {
        const SceneObject& part = *tile.GetChild(k);
        if (!part.activeInHierarchy()) continue;
        auto r = g.ui->RectOf(part);
        ASSERT_TRUE(r) << part.name();
        if (part.name() == "Marker") {
          ++markers;
          EXPECT_GE(r->y, tiles[i].y + tiles[i].h - 0.5f) << "above its tile";
          for (size_t j = 0; j < tiles.size(); ++j) {
            EXPECT_TRUE(j == i || !Overlap(*r, tiles[j])) << "the marker lies on level " << j + 1;
          }
          continue;
        }
        EXPECT_TRUE(Inside(*r, tiles[i])) << part.name() << " runs off its tile";
        if (part.name() == "Won") ++ticks, tick = r;
        if (part.name().rfind("Star", 0) == 0) ++stars, starRects.push_back(*r);
        if (part.name() == "Lock") ++locks;
      }
      for (const Rect& st : starRects) {
        EXPECT_TRUE(!tick || !Overlap(*tick, st)) << "the tick covers a star";
      }
    }
    EXPECT_EQ(ticks, 9);
    EXPECT_EQ(stars, 6);
    EXPECT_EQ(locks, testing::kBundledLevels - 10);
    EXPECT_EQ(markers, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapedScreens, ::testing::ValuesIn(kShapes), [](const auto& info) {
  std::string n;
  for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
});

}  // namespace
}  // namespace recess
