// The UI controller's start-up, window operations, volumes, store pages and loading-flow
// operations, on a small UI root built in code.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/play_fixture.h"
#include "platform/audio/audio.h"
#include "platform/storage/stores.h"
#include "progress/level_manger.h"
#include "ads/ads_sequence.h"

namespace recess {
namespace {

using test::PlayScene;

// Sound items under the names the tests rely on: a button press is counted as the clip "click".
// The music item's volume can be chosen because it multiplies with the slider in the volume test.
SoundPlayer& AddSounds(World& w, float musicItemVolume = 0.5f) {
  auto* p = w.CreateObject("Sounds").AddComponent<SoundPlayer>();
  p->sounds.push_back({"ButtonSound", 1, 0, false, {"click"}});
  p->sounds.push_back({"Music", musicItemVolume, 0, true, {"theme"}});
  p->sounds.push_back({"LevelUp", 1, 0, false, {"fanfare"}});
  return *p;
}

// The time scale starts at 0.3 so that its reset to 1 can be seen. The controller is registered as
// soon as it is added; the rest is checked after its first frame.
TEST(GuiStartUp, PreparesTheUiAndReadsTheSettings) {
  PlayScene s;
  Currency(s.w).Set("coins", 120);
  Currency(s.w).Set("diamonds", 7);
  s.w.time().SetTimeScale(0.3f);
  s.AddGui();
  EXPECT_EQ(GUIHandler::ins.ptr(), s.gui);
  s.w.Frame();
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 1);
  EXPECT_FALSE(s.hud->activeSelf());
  EXPECT_FALSE(s.btnAction->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(s.sliderSound->value(), 0.9f);
  EXPECT_FLOAT_EQ(s.sliderMusic->value(), 0.7f);
  EXPECT_EQ(s.txtCash->text, "120");
  EXPECT_EQ(s.txtDiamonds->text, "7");
  EXPECT_TRUE(s.menuObj->activeSelf());
  EXPECT_FALSE(s.levelManagerObj->activeSelf());
  EXPECT_EQ(GUIHandler::equipText.get(), "EQUIP");
}

// Either flag sends the next start-up to the level selection in place of the main menu, and that
// start-up clears both flags, so the one after it opens the menu.
TEST(GuiStartUp, ComingBackFromALevelOpensTheLevelSelectionOnce) {
  struct Case {
    const char* name;
    bool next, reset, selection;
  };
  for (Case c : {Case{"after Next", true, false, true}, Case{"after a reset", false, true, true},
                 Case{"plain start", false, false, false}}) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    // The manager has to be there before the UI starts, and the flags are set between the two, so
    // the first frame already finds them.
    s.w.CreateObject("LevelManager").AddComponent<LevelManger>();  // it tells the UI where to open
    LevelManger::next = c.next;
    LevelManger::reset = c.reset;
    s.AddGui();
    s.w.Frame();
    EXPECT_EQ(s.levelManagerObj->activeSelf(), c.selection);
    EXPECT_EQ(s.menuObj->activeSelf(), !c.selection);
    EXPECT_FALSE(LevelManger::next.get() || LevelManger::reset.get());

    PlayScene later;  // a later start-up opens the main menu again
    later.w.CreateObject("LevelManager").AddComponent<LevelManger>();
    later.AddGui();
    later.w.Frame();
    EXPECT_TRUE(later.menuObj->activeSelf());
  }
}

// The first controller holds the slot for as long as it lives. When it goes, the second one, still
// alive, does not move up: the slot goes to the third, which is added afterwards.
TEST(GuiStartUp, LaterControllerStaysUnregistered) {
  PlayScene s;
  s.AddGui();
  // AddGui points s.gui at the newest controller, so the first must be kept apart to be destroyed
  // later.
  GUIHandler* first = s.gui;
  s.AddGui();
  EXPECT_EQ(GUIHandler::ins.ptr(), first);
  s.w.Destroy(&first->gameObject());
  s.w.Frame();
  s.AddGui();
  EXPECT_EQ(GUIHandler::ins.ptr(), s.gui) << "a destroyed instance frees the slot";
}

// Calls each operation by its name, as a button's action would. Time scale, countdown, click and
// quit request are checked at once; the scene is checked after the next frame.
TEST(GuiWindows, ButtonOperations) {
  struct Case {
    const char* op;
    // The scale is 0.5 before the call, so 0.5 in the table means that the operation leaves it
    // alone, as Exit and Next do.
    float timeScale;
    int timeStop;  ///< -1: unchanged
    const char* scene;
    bool quit;
    size_t clicks;
  };
  const Case cases[] = {
      {"Pause", 0.009f, 1, "Level", false, 1},  {"Resume", 1, 0, "Level", false, 1},
      {"Home", 1, -1, "Menu", false, 1},         {"Restart", 1, -1, "Level", false, 1},
      {"Exit", 0.5f, -1, "Level", true, 1},      {"Next", 0.5f, -1, "Menu", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    PlayScene s;
    int levelBuilds = 0;
    s.w.RegisterScene("Menu", [](World&) { return true; });
    // Counting the builds tells a Restart, which builds the active scene a second time, from an
    // operation that merely stays in "Level"; the scene name is the same in both.
    s.w.RegisterScene("Level", [&](World&) { return ++levelBuilds, true; });
    s.AddGui();
    // The controller and the sounds are made before "Level" is loaded, so they must be marked
    // persistent to outlive that switch.
    s.w.MarkPersistent(s.gui->gameObject());
    AddSounds(s.w);
    s.w.MarkPersistent(*s.w.Find("Sounds"));
    s.w.LoadScene("Level");
    s.w.Frame();
    s.w.time().SetTimeScale(0.5f);
    // Pause starts from false and Resume from true, so each has to change the value. Operations
    // marked -1 start from true and must leave it so.
    s.gui->gamePlayUI.timeStop = c.timeStop != 1;  // the opposite of what the operation sets
    bool stopBefore = s.gui->gamePlayUI.timeStop;
    auto& audio = s.w.Get<AudioSystem>();
    // Clears what was played during set-up, so that the clicks counted belong to the operation
    // alone.
    audio.ClearHistory();

    ASSERT_TRUE(TypeOf<GUIHandler>().Call(*s.gui, c.op));
    EXPECT_FLOAT_EQ(s.w.time().timeScale(), c.timeScale);
    EXPECT_EQ(s.gui->gamePlayUI.timeStop, c.timeStop == -1 ? stopBefore : c.timeStop == 1);
    EXPECT_EQ(audio.CountPlayed("click"), c.clicks);
    EXPECT_EQ(s.w.quitRequested(), c.quit);
    s.w.Frame();
    EXPECT_EQ(s.w.activeSceneName(), c.scene);
    EXPECT_EQ(levelBuilds, std::string(c.op) == "Restart" ? 2 : 1);
    EXPECT_EQ(s.winPause->activeSelf(), std::string(c.op) == "Pause") << "only the pause hook opens it";
    if (std::string(c.op) == "Restart") {
      EXPECT_TRUE(s.fadeInOut->activeSelf());
    }
  }
}

// Without a level manager Next logs that once and still goes to the menu; with one it also sets
// the flag that makes the next start-up open the level selection.
TEST(GuiWindows, NextRecordsTheLevelWhenTheLevelManagerExists) {
  PlayScene s;
  s.w.RegisterScene("Menu", [](World&) { return true; });
  s.AddGui();
  s.gui->Next();
  EXPECT_EQ(s.w.log().Count("no level manager"), 1u);
  EXPECT_FALSE(LevelManger::next.get());
  s.w.Frame();
  EXPECT_EQ(s.w.activeSceneName(), "Menu");

  PlayScene t;
  t.w.RegisterScene("Menu", [](World&) { return true; });
  t.AddGui();
  auto* lm = t.w.CreateObject("LevelManger").AddComponent<LevelManger>();
  // Next can record the level only through the registered manager, so the registration is
  // confirmed first.
  ASSERT_EQ(LevelManger::ins.ptr(), lm);
  t.gui->Next();
  EXPECT_TRUE(LevelManger::next.get()) << "LevelCompleted(0) ran";
  EXPECT_EQ(t.w.log().Count("no level manager"), 0u);
}

// Notes the time scale at the moment its object is shown.
class ScaleProbe : public ComponentOf<ScaleProbe> {
 public:
  static constexpr std::string_view kTypeName = "ScaleProbe";
  // No time scale is negative here, so -1 shows that the object was never enabled.
  float seen = -1;
  void OnEnable() override { seen = world().time().timeScale(); }
};

TEST(GuiWindows, PauseRunsItsHookBeforeSlowingTime) {
  PlayScene s;
  s.AddGui();
  s.w.Frame();
  // The pause window is still closed, so OnEnable waits until Pause opens it and reads the scale
  // in the middle of that call.
  auto* probe = s.winPause->AddComponent<ScaleProbe>();
  s.gui->Pause();
  EXPECT_FLOAT_EQ(probe->seen, 1) << "the pause window opens while time still runs";
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.009f);
}

// The fade's 1 s wait runs on game time: 60 frames at scale 1, and 60 / 0.009, about 6667 frames,
// at the pause scale.
TEST(GuiWindows, PauseStretchesWaits) {
  PlayScene s;
  s.AddGui();
  s.w.Frame();
  s.gui->StartRoutine(s.gui->iFadeInOut());
  EXPECT_TRUE(s.fadeInOut->activeSelf());
  EXPECT_EQ(s.FramesUntil([&] { return !s.fadeInOut->activeSelf(); }), 60);

  s.gui->StartRoutine(s.gui->iFadeInOut());
  // Paused before any frame runs, so the whole wait passes at the slow scale and the expected
  // number needs no correction for a part at full speed.
  s.gui->Pause();
  // The limit must lie above the expected 6667 frames, or the search would give up before the fade
  // ends.
  int frames = s.FramesUntil([&] { return !s.fadeInOut->activeSelf(); }, 10000);
  EXPECT_NEAR(frames, 60 / 0.009, 2) << "a 1 s wait lasts about 111 s while paused";
}

// Calls operations through the type's table with a bool, a string, a float and no argument. The
// asserted result shows that the name was found and accepted that argument.
TEST(GuiWindows, SmallOperationsByName) {
  PlayScene s;
  s.AddGui();
  s.AddGamePlay({s.Level("L1")}, 1);
  s.w.Frame();
  const ComponentType& t = TypeOf<GUIHandler>();
  // Closed first and then opened, so that the second call has something to change whatever state
  // the map started in.
  ASSERT_TRUE(t.Call(*s.gui, "MapHandler", false));
  EXPECT_FALSE(s.winMap->activeSelf());
  ASSERT_TRUE(t.Call(*s.gui, "MapHandler", true));
  EXPECT_TRUE(s.winMap->activeSelf());
  ASSERT_TRUE(t.Call(*s.gui, "ShowIns", std::string("Go to class")));
  EXPECT_EQ(s.txtIns->text, "Go to class");
  ASSERT_TRUE(t.Call(*s.gui, "TimeHandler", 0.25f));
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.25f);
  for (SceneObject* w : {s.winLevelUp, s.winLevelFail, s.winPause}) w->SetActive(true);
  ASSERT_TRUE(t.Call(*s.gui, "DisableAllWin"));
  for (SceneObject* w : {s.winLevelUp, s.winLevelFail, s.winPause}) EXPECT_FALSE(w->activeSelf());
  // Reset first, so the true found afterwards must come from DialogueEndFun.
  GamePlay::isChatEnd = false;
  ASSERT_TRUE(t.Call(*s.gui, "DialogueEndFun"));
  EXPECT_TRUE(GamePlay::isChatEnd.get());
}

// No level is added, so closing the instructions must show the HUD and restart the countdown
// without relying on a controller.
TEST(GuiWindows, OkInstructionsWithoutALevelController) {
  PlayScene s;
  s.AddGui();
  s.w.Frame();
  s.gui->gamePlayUI.timeStop = true;
  s.gui->OKIns();
  EXPECT_TRUE(s.winHUD->activeSelf());
  EXPECT_FALSE(s.gui->gamePlayUI.timeStop);
}

// The sliders, the sound player and the controller share one settings record, so a slider change
// is heard by all. Without the record the sliders keep their own values and effects stay at full
// volume, but the music slider still works.
TEST(GuiVolume, MusicAndEffectsThroughTheSharedRecord) {
  struct Case {
    const char* name;
    bool settings;
    bool music;
  };
  for (Case c : {Case{"settings and music", true, true}, Case{"settings, no music object", true, false},
                 Case{"no settings record", false, true}}) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    // Must come before AddGui, since the controller takes its settings as it starts.
    if (!c.settings) s.w.Get<GameConfig>().RemoveSettings("GameSettings");
    // Null in the case without a record, so it is read only under c.settings.
    auto shared = s.w.Get<GameConfig>().FindSettings("GameSettings");
    SoundPlayer& sounds = AddSounds(s.w, 0.5f);
    AudioSource* source = nullptr;
    if (c.music) {
      source = s.w.CreateObject("Music").AddComponent<AudioSource>();
      source->SetVolume(1);
    }
    s.AddGui();
    // Differs from the record's 0.7, so the first frame shows whether the record replaced the
    // slider's own value.
    s.sliderMusic->SetValue(0.1f);
    s.sliderSound->SetValue(0.2f);
    s.sliderMusic->onValueChanged = {UiAction::Call(s.gui->gameObject(), "ChangeMusisVolume")};
    s.sliderSound->onValueChanged = {UiAction::Call(s.gui->gameObject(), "ChangeSoundVolume")};
    s.w.Frame();
    EXPECT_EQ(s.gui->settings() != nullptr, c.settings);
    EXPECT_FLOAT_EQ(s.sliderMusic->value(), c.settings ? 0.7f : 0.1f) << "sliders start from the record";

    s.sliderMusic->SetValue(0.4f);
    s.sliderSound->SetValue(0.25f);
    s.w.Frame();
    if (c.settings) {
      EXPECT_FLOAT_EQ(shared->MusicVolume, 0.4f);
      EXPECT_FLOAT_EQ(shared->SFXVolume, 0.25f);
      EXPECT_FLOAT_EQ(sounds.effectsVolume(), 0.25f) << "the sound player reads the same record";
    } else {
      EXPECT_FLOAT_EQ(sounds.effectsVolume(), 1);
    }
    if (source) {
      // The item volume of 0.5 times the slider's 0.4 gives 0.2, in place of the 1 set at the
      // start. This holds without a settings record too.
      EXPECT_FLOAT_EQ(source->volume(), 0.5f * 0.4f) << "music item volume times the slider";
    }
  }
}

// Ids containing separators, blanks, percent signs or non-ASCII bytes must stay inside the one id
// parameter, leaving the fixed start of the address as it is.
TEST(GuiStore, AddressesStayOnTheStoreHostAndPath) {
  const char* hostile[] = {
      "com.example.game",     "com.x&id=evil",   "a/../../b", "x#frag",        "x?y=1",
      "evil.com/@other.host", "name with blanks", "%2F",       "\xC3\xBC-umlaut", "line\nbreak",
  };
  for (const char* id : hostile) {
    SCOPED_TRACE(id);
    PlayScene s;
    std::vector<std::string> urls;
    s.w.AddEventListener([&](const EngineEvent& e) {
      if (e.kind == EventKind::OpenUrl) urls.push_back(e.text);
    });
    PlatformSettings& p = s.w.Get<GameConfig>().platform();
    // The same text serves as application id and developer name, so both store pages are tested
    // with each entry.
    p.applicationId = id;
    p.developerName = id;
    s.AddGui();
    AddSounds(s.w);
    s.w.Frame();
    s.gui->Rate();
    s.gui->MoreGames();
    ASSERT_EQ(urls.size(), 2u);
    const std::string details = "https://play.google.com/store/apps/details?id=";
    const std::string developer = "https://play.google.com/store/apps/developer?id=";
    ASSERT_EQ(urls[0].rfind(details, 0), 0u) << urls[0];
    ASSERT_EQ(urls[1].rfind(developer, 0), 0u) << urls[1];
    // What follows the fixed start must be the encoded id and nothing more. With none of these
    // characters in it, the value cannot begin another path part, parameter or fragment.
    for (const std::string& value : {urls[0].substr(details.size()), urls[1].substr(developer.size())}) {
      EXPECT_EQ(value, FormEncode(id));
      EXPECT_EQ(value.find_first_of("/?#&@= \n"), std::string::npos) << value;
    }
    EXPECT_EQ(s.w.Get<AudioSystem>().CountPlayed("click"), 1u) << "only Rate clicks";
  }
  // A blank becomes a plus, so a real plus has to be written as %2B or the two could not be told
  // apart when decoded.
  EXPECT_EQ(FormEncode("my studio"), "my+studio");
  EXPECT_EQ(FormEncode("a+b"), "a%2Bb");
}

// Follows the loading flow in order: ILoadLevel hides the menus and puts time back to 1,
// LoadingFun swaps the loading screen for the game's, and SceneLoadFun changes the scene with the
// next frame.
TEST(GuiLoading, LoadLevelLoadingAndSceneLoad) {
  PlayScene s;
  s.w.RegisterScene("Menu", [](World&) { return true; });
  s.AddGui();
  s.w.Frame();
  s.levelManagerObj->SetActive(true);
  // A nearly stopped clock, so that the reset to 1 by ILoadLevel shows.
  s.w.time().SetTimeScale(0.002f);
  ASSERT_TRUE(TypeOf<GUIHandler>().Call(*s.gui, "ILoadLevel"));
  EXPECT_FALSE(s.topCanvas->activeSelf());
  EXPECT_FALSE(s.levelManagerObj->activeSelf());
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 1);
  ASSERT_TRUE(TypeOf<GUIHandler>().Call(*s.gui, "LoadingFun"));
  EXPECT_TRUE(s.gamePlayObj->activeSelf());
  EXPECT_FALSE(s.loadingObj->activeSelf());
  ASSERT_TRUE(TypeOf<GUIHandler>().Call(*s.gui, "SceneLoadFun", std::string("Menu")));
  s.w.Frame();
  EXPECT_EQ(s.w.activeSceneName(), "Menu");
}

TEST(GuiRewardedVideo, SubscribedWhileEnabledAndNoVideoWithoutTheSequencer) {
  PlayScene s;
  Currency(s.w).Set("coins", 40);
  s.AddGui();
  s.w.Frame();
  EXPECT_EQ(AdsSequence::onRewardedVideoAdCompletedEvent.count(), 1u);
  s.gui->WatchVideo();  // no sequencer: nothing happens, no completion follows
  s.w.RunFrames(10);
  EXPECT_EQ(s.txtCash->text, "40");

  // Changes the balance behind the text's back: the cash text can reach 90 only if the completion
  // handler reads the balance again.
  Currency(s.w).Set("coins", 90);
  Currency(s.w).Set("diamonds", 3);
  s.winSideMission->SetActive(true);
  AdsSequence::onRewardedVideoAdCompleted();  // what the adapters call on a watched video
  EXPECT_EQ(s.txtCash->text, "90");
  EXPECT_EQ(s.txtDiamonds->text, "0") << "the diamond text is not refreshed";
  EXPECT_FALSE(s.winSideMission->activeSelf());

  // Disabling must drop the subscription and enabling must add just one; a leftover would make the
  // handler run twice for one watched video.
  s.gui->SetEnabled(false);
  EXPECT_EQ(AdsSequence::onRewardedVideoAdCompletedEvent.count(), 0u);
  s.gui->SetEnabled(true);
  EXPECT_EQ(AdsSequence::onRewardedVideoAdCompletedEvent.count(), 1u);
}

}  // namespace
}  // namespace recess
