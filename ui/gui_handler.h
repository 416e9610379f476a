#pragma once
// The UI controller of the whole game, on the persistent UI root: menus, loading and gameplay
// panels, the fade, the gameplay windows (`gamePlayUI`), the window operations bound to the
// buttons, the volume sliders, the currency display and the level outcome screens.
//
// It answers what the game tells (profile/outcomes.h: a level won or failed, a balance
// changed) and tells what its buttons ask (ui/ui_events.h, LevelEnded), so it reaches neither
// the level nor the progress.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/settings/game_settings.h"
#include "platform/ui/ui_action.h"
#include "profile/outcomes.h"
#include "ui/game_play_ui.h"
#include "ui/inventory.h"

namespace recess {

class GUIHandler : public ComponentOf<GUIHandler> {
 public:
  static constexpr std::string_view kTypeName = "GUIHandler";
  static inline ClassWide<Ref<GUIHandler>> ins{};
  /// The shop's equip label.
  static inline ClassWide<std::string> equipText{std::string("EQUIP")};

  Ref<SceneObject> menuObj;
  Ref<SceneObject> levelManagerObj;
  Ref<SceneObject> gamePlayObj;
  Ref<SceneObject> loadingObj;
  Ref<SceneObject> topCanvas;
  Ref<SceneObject> fadeInOut;
  Ref<SceneObject> notEnoughCanvas;
  Ref<SceneObject> hud;
  MainMenu mainMenu;
  Inventory inventory;
  GamePlayUI gamePlayUI;
  std::vector<UiAction> startEvent;
  std::vector<UiAction> pauseEvent;
  std::vector<UiAction> levelUpEvent;
  std::vector<UiAction> levelUpRateEvent;
  std::vector<UiAction> levelFailEvent;

  /// The shared settings record taken at start-up; null when none is stored.
  const std::shared_ptr<GameSettings>& settings() const { return settings_; }

  // --- lifecycle ------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void LateUpdate() override;
  /// Escape (a phone's back button): pauses play, or resumes it when the pause window is up.
  void Update() override;

  // --- window operations ------------------------------------------------------------------
  void Pause();
  /// The application went to the background (true) or came back (false). Going away pauses a
  /// level being played, since a phone may end a backgrounded app at any moment and a player
  /// coming back expects to find the game waiting; coming back leaves the pause window up
  /// until the player resumes.
  void OnApplicationPause(bool paused);
  void Resume();
  void Home();
  void Restart();
  void Exit();
  void Next();
  void OKIns();
  void ShowIns(std::string msg);
  void SkipCutScene();
  void MapHandler(bool val);
  void DisableAllWin();
  void DialogueEndFun();
  void PlaySound();
  void ChangeMusisVolume();
  void ChangeSoundVolume();
  void Rate();
  void MoreGames();
  void SetCashAndDiamondText();
  void TimeHandler(float _time);
  Routine iFadeInOut();

  // --- loading flow -----------------------------------------------------------------------
  Routine ILoadLevel();
  Routine LoadingFun();
  void SceneLoadFun(std::string sceneName);
  /// The menu opens on the level selection (a level was just recorded or the progress reset).
  void OpenOnLevelSelection();

  // --- level outcome ----------------------------------------------------------------------
  Routine ILevelUp(float _time);
  /// The fail screens for a level whose time is up (the time-out window's "No thanks").
  Routine ILevelFail(float _time);
  /// The fail screens for a level lost for `cause`, after `_time` more seconds.
  Routine LevelFailFor(float _time, FailCause cause);
  /// Why the level whose fail window opened last was lost.
  FailCause failCause() const { return failCause_; }
  void LevelUpFunction();
  /// The one way out of a level being played (Home, Restart, Next, a scene load, quitting): its
  /// run ends, LevelEnded is told (Next has the level recorded), and a won level's reward, held
  /// back to reach the disk with that record, is let go.
  void EndLevel(LevelExit exit);
  void WatchVideo();
  void AfterWatchVideo();

  // --- shop (shop.cpp) --------------------------------------------------------------------
  void ItemClick(int index);
  void ItemDetailClick(int index);
  void Buy();
  void Equip();
  void OpenInventory();
  void CloseInventory();
  void UnlockInventoryItem(int index);
  void PowerHanler(int index);
  void ActivePower(bool v);
  void ActiveNameDescription(bool b);
  void ActiveInventoryButtons(const Ref<SceneObject>& btnTemp);
  void InActiveAllComponents();
  void SetTextOnImage(int ind);
  void SetAttackButtons(bool b);

  /// Runs one of the five event hooks.
  void RunHook(const std::vector<UiAction>& hook, std::string_view name);

  void VisitFields(FieldVisitor& v) override {
    Field(v, "menuObj", menuObj);
    Field(v, "levelManagerObj", levelManagerObj);
    Field(v, "gamePlayObj", gamePlayObj);
    Field(v, "loadingObj", loadingObj);
    Field(v, "topCanvas", topCanvas);
    Field(v, "fadeInOut", fadeInOut);
    Field(v, "notEnoughCanvas", notEnoughCanvas);
    Field(v, "hud", hud);
    Field(v, "mainMenu", mainMenu);
    Field(v, "inventory", inventory);
    Field(v, "gamePlayUI", gamePlayUI);
    Field(v, "startEvent", startEvent);
    Field(v, "pauseEvent", pauseEvent);
    Field(v, "levelUpEvent", levelUpEvent);
    Field(v, "levelUpRateEvent", levelUpRateEvent);
    Field(v, "levelFailEvent", levelFailEvent);
  }
  static void DescribeOps(OpTable<GUIHandler>& t);
  static void DescribeShopOps(OpTable<GUIHandler>& t);

 private:
  void ShopStartUp();
  Inventory::ItemsData* SelectedCategory();
  Inventory::ItemsData::ItemsDetail* ItemAt(int p);
  Inventory::ItemsData::ItemsDetail* ItemNumbered(int n);
  Inventory::ItemImages* TileAt(int p);
  /// Tints the selected category's tab and the tile of the item in the details view.
  void ShowChosen();
  void Confirm(std::string line);

  void ConnectSoundPlayer();
  void HearOutcomes();
  /// The opening both outcome routines share; `go` says whether their window may still open.
  Routine OutcomeOpening(float _time, const Ref<SceneObject>& rival, bool& go);
  void FollowApplicationState();
  /// Pauses a level in play (and nothing else) for `why`, said in the log.
  void PauseLevel(const char* why);
  void StopMusic();

  std::shared_ptr<GameSettings> settings_;
  int equiped = 1;
  int itemIndex = 1;
  int itemDetailIndex = 1;
  int detailsItem = 1;  ///< 1-based item of the selected category in the details view; 0: none
  /// The tabs' and tiles' own colours, taken before the first tint.
  std::vector<std::pair<Ref<Image>, Color>> unchosenLooks_;
  int rewardToken_ = 0;
  uint64_t rewardedStay_ = 0;  ///< the level controller's stay (LevelRun::Stay) whose reward is paid
  FailCause failCause_ = FailCause::TimeUp;
  int lastReward_ = 0;
  Ref<Component> soundPlayerLinked_;
  bool inBackground_ = false;
  bool focused_ = true;
};

/// The UI controller, or null when the scene has none (most callers skip their call then).
inline GUIHandler* Gui() { return GUIHandler::ins.ptr(); }

}  // namespace recess
