// The bundled game, played whole, is heard: every action and every place of the game has its
// sound in the trace. The bot plays every level and wins; what it never does (lose a level,
// let a countdown run down, throw a stone, try to buy what it cannot pay for) is then done in
// the same game, through the game's own buttons and operations.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "app/trace.h"
#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/input/input.h"
#include "progress/level_manger.h"
#include "progress/levels_click.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"
#include "ui/item_keys.h"

namespace recess {
namespace {

using testing::TempDir;

struct WholeGame {
  TempDir dir;
  std::unique_ptr<World> w;
  std::unique_ptr<TraceWriter> trace;
  std::string tracePath = (dir.path() / "trace.jsonl").string();

  WholeGame() {
    w = std::make_unique<World>(testing::In(dir));
    w->log().SetEcho(false);
    trace = std::make_unique<TraceWriter>(tracePath);
    trace->Attach(*w);
    if (!BootGame(*w, RECESS_CONTENT_DIR)) w.reset();
  }
  GUIHandler* Gui() const { return GUIHandler::ins.ptr(); }

  // From the menu, as the level button does; on until the level asks for its instructions' OK.
  bool PlayLevel(int n) {
    if (GUIHandler* g = Gui()) SetShown(g->levelManagerObj, true);
    w->Frame();
    LevelsClick* button = nullptr;
    for (LevelsClick* b : w->FindComponents<LevelsClick>())
      if (b->LevelNumber() == n) button = b;
    if (!button) return false;
    button->Play();
    for (int f = 0; f < 60 * 60; ++f) {
      w->Frame();
      GUIHandler* g = Gui();
      Button* ok = g ? g->gamePlayUI.btnOk.get() : nullptr;
      if (GamePlay::ins.ptr() && ok && ok->gameObject().activeInHierarchy()) {
        ok->Click();
        w->Frame();
        return GamePlay::PlayedLevel(*w) == n;
      }
    }
    return false;
  }
  template <class Pred>
  bool RunUntil(Pred done, int frames) {
    for (int f = 0; f < frames; ++f) {
      if (done()) return true;
      w->Frame();
    }
    return done();
  }
  void Tap(const char* key) {
    w->Get<Input>().Press(key);
    w->Frame();
    w->Get<Input>().Release(key);
    w->Frame();
  }

  // Clip name -> frames it started in, from the trace file.
  std::map<std::string, std::vector<int64_t>> Heard() const {
    std::map<std::string, std::vector<int64_t>> out;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["event"] == "sound") out[j["text"].get<std::string>()].push_back(j["frame"].get<int64_t>());
    }
    return out;
  }
};

TEST(Sounds, EveryActionAndEveryPlaceIsHeardInAWholeGame) {
  WholeGame g;
  ASSERT_NE(g.w, nullptr);
  EnableAutoplay(*g.w);
  ASSERT_TRUE(g.RunUntil([&] { return AutoplayFinished(*g.w); }, 60 * 60 * 20));
  g.w->RunFrames(30);  // the bot has let go of everything once it is finished

  // The bus level, stones in hand: a throw that lands, then the bus gets to its stop first.
  Prefs(*g.w).SetInt(item_keys::Bought(3, 1), 1);  // the pebble
  Prefs(*g.w).SetInt(item_keys::Equip(3, 1), 1);
  ASSERT_TRUE(g.PlayLevel(11));
  for (int i = 0; i < 3 && !g.w->Find("StoneButton"); ++i) g.Tap("q");  // change weapon to the stones
  g.Tap("f");
  ASSERT_TRUE(g.RunUntil([&] { return g.Gui()->gamePlayUI.winLevelFail->activeInHierarchy(); }, 60 * 60));

  // A corridor level with a countdown left to run out.
  GUIHandler* gui = g.Gui();
  gui->Home();
  g.w->RunFrames(10);
  ASSERT_TRUE(g.PlayLevel(13));
  ASSERT_TRUE(g.RunUntil([&] { return g.Gui()->gamePlayUI.winWatchVideo->activeInHierarchy(); }, 60 * 100));
  g.Gui()->Home();
  g.w->RunFrames(10);

  // The shop with empty pockets.
  gui = g.Gui();
  GlobalHandler::AddSavedCash(*g.w, -GlobalHandler::SavedCash(*g.w), CashReason::Purchase);
  GlobalHandler::AddSavedDiamond(*g.w, -GlobalHandler::SavedDiamond(*g.w), CashReason::Purchase);
  gui->OpenInventory();
  for (int category = 1; category <= 5; ++category) {
    gui->ItemClick(category);
    for (int item = 1; item <= 3; ++item) {
      gui->ItemDetailClick(item);
      gui->Buy();
    }
  }
  g.w->RunFrames(10);

  const auto heard = g.Heard();
  struct Row {
    const char* what;
    const char* clip;
  };
  const Row rows[] = {
      {"a step on a floor", "step_floor"}, {"a step on grass", "step_grass"}, {"a step on asphalt", "step_asphalt"},
      {"an attack starts", "whoosh"},      {"an attack lands", "hit"},        {"someone beaten", "fall"},
      {"a stone thrown", "throw"},         {"a stone landing", "thud"},       {"cash picked up, a race won", "coin"},
      {"a UI button", "click"},            {"a buy", "buy"},                  {"an equip", "equip"},
      {"not enough to buy", "not_enough"}, {"a door slides", "door"},         {"the bus drives", "engine"},
      {"the bus stops", "horn"},           {"a school level starts", "bell"}, {"a race starts", "whistle"},
      {"a countdown's last seconds", "tick"}, {"a homework sheet", "page"},   {"sweeping", "broom"},
      {"painting", "brush"},               {"a level won", "level_up"},       {"the crowd at a win", "cheer"},
      {"a level failed", "level_fail"},
      {"the menu, level selection, shop", "menu_theme"}, {"a school level", "school_calm"},
      {"a level with enemies", "fight"},   {"a race", "race"},                {"the game finished", "finale"},
  };
  for (const Row& r : rows) EXPECT_TRUE(heard.count(r.clip)) << r.what << ": no " << r.clip << " in the trace";

  // A few moments that must line up: the cheer comes with each jingle, five ticks per countdown.
  ASSERT_TRUE(heard.count("level_up") && heard.count("cheer"));
  EXPECT_EQ(heard.at("cheer"), heard.at("level_up"));
  ASSERT_TRUE(heard.count("tick"));
  EXPECT_EQ(heard.at("tick").size(), 5u);
  for (size_t i = 1; i < heard.at("tick").size(); ++i)
    EXPECT_EQ(heard.at("tick")[i] - heard.at("tick")[i - 1], 60) << "one a second";
  // The finale plays on into the menu, and the next level brings its own music back.
  ASSERT_TRUE(heard.count("finale") && heard.count("race"));
  EXPECT_GT(heard.at("race").back(), heard.at("finale").back()) << "the bus level after the game's end";
  // Nothing is heard that has no file: every clip the game played is bundled.
  for (const auto& [clip, frames] : heard)
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(RECESS_CONTENT_DIR) / "sounds" / (clip + ".ogg")))
        << clip << " is played but not bundled";
}

}  // namespace
}  // namespace recess
