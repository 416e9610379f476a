#include "ui/gui_handler.h"

#include "platform/input/input.h"

#include "ads/ads_sequence.h"
#include "platform/audio/audio.h"
#include "platform/storage/stores.h"
#include "profile/global_handler.h"
#include "profile/level_run.h"
#include "ui/ui_events.h"

namespace recess {

namespace {
constexpr float kPauseTimeScale = 0.009f;  // not 0: physics and timed waits keep crawling
}

void GUIHandler::DescribeOps(OpTable<GUIHandler>& t) {
  t.Op("Pause", &GUIHandler::Pause)
      .Op("Resume", &GUIHandler::Resume)
      .Op("Home", &GUIHandler::Home)
      .Op("Restart", &GUIHandler::Restart)
      .Op("Exit", &GUIHandler::Exit)
      .Op("Next", &GUIHandler::Next)
      .Op("OKIns", &GUIHandler::OKIns)
      .Op("ShowIns", &GUIHandler::ShowIns)
      .Op("SkipCutScene", &GUIHandler::SkipCutScene)
      .Op("MapHandler", &GUIHandler::MapHandler)
      .Op("DisableAllWin", &GUIHandler::DisableAllWin)
      .Op("DialogueEndFun", &GUIHandler::DialogueEndFun)
      .Op("PlaySound", &GUIHandler::PlaySound)
      .Op("ChangeMusisVolume", &GUIHandler::ChangeMusisVolume)
      .Op("ChangeSoundVolume", &GUIHandler::ChangeSoundVolume)
      .Op("Rate", &GUIHandler::Rate)
      .Op("MoreGames", &GUIHandler::MoreGames)
      .Op("SetCashAndDiamondText", &GUIHandler::SetCashAndDiamondText)
      .Op("TimeHandler", &GUIHandler::TimeHandler)
      .Op("iFadeInOut", &GUIHandler::iFadeInOut)
      .Op("ILoadLevel", &GUIHandler::ILoadLevel)
      .Op("LoadingFun", &GUIHandler::LoadingFun)
      .Op("SceneLoadFun", &GUIHandler::SceneLoadFun)
      .Op("ILevelUp", &GUIHandler::ILevelUp)
      .Op("ILevelFail", &GUIHandler::ILevelFail)
      .Op("LevelUpFunction", &GUIHandler::LevelUpFunction)
      .Op("WatchVideo", &GUIHandler::WatchVideo)
      .Op("AfterWatchVideo", &GUIHandler::AfterWatchVideo);
  DescribeShopOps(t);
}

// --- lifecycle --------------------------------------------------------------------------

void GUIHandler::Awake() {
  // First live instance wins; a later one stays alive but unregistered, and answers nothing.
  if (ins.get()) return;
  ins = Ref<GUIHandler>(this);
  HearOutcomes();
}

// The outcome routines are this controller's own, started on it: a win outlives the body or the
// car that brought it, and each is bound to the level run it was started in.
void GUIHandler::HearOutcomes() {
  world().Subscribe<LevelWon>(*this, [this](const LevelWon& e) { StartRoutine(ILevelUp(e.after)); });
  world().Subscribe<LevelFailed>(*this,
                                 [this](const LevelFailed& e) { StartRoutine(LevelFailFor(e.after, e.cause)); });
  world().Subscribe<CashChanged>(*this, [this](const CashChanged&) { SetCashAndDiamondText(); });
}

void GUIHandler::OnEnable() {
  Ref<GUIHandler> self(this);
  rewardToken_ = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([self] {
    if (GUIHandler* g = self.get()) g->AfterWatchVideo();
  });
}

void GUIHandler::OnDisable() {
  AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(rewardToken_);
  rewardToken_ = 0;
}

void GUIHandler::Start() {
  world().time().SetTimeScale(1);
  SetShown(hud, false);
  settings_ = world().Get<GameConfig>().FindSettings(GameConfig::kSettingsName);
  if (settings_) {
    if (Slider* s = mainMenu.sliderSound.get()) s->SetValue(settings_->SFXVolume);
    if (Slider* s = mainMenu.sliderMusic.get()) s->SetValue(settings_->MusicVolume);
  }
  ConnectSoundPlayer();
  SetShown(gamePlayUI.btnAction, false);
  world().Emit(UiStarting{*this});
  SetCashAndDiamondText();
  ShopStartUp();
  if (AdsSequence* ads = AdsSequence::instance.ptr()) {
    ads->DestroyBannerAds();
    ads->NativeDestroy();
  }
}

void GUIHandler::LateUpdate() {
  ConnectSoundPlayer();
  FollowApplicationState();
}

void GUIHandler::Update() {
  if (!world().Get<Input>().GetKeyDown("escape")) return;
  const GamePlayUI& ui = gamePlayUI;
  if (IsOpen(ui.winPause) && ui.winPause->activeInHierarchy()) {
    // The window's own Resume button closes it and resumes, whatever the scene attached to it.
    SceneObject* resume = ui.winPause->Find("ResumeButton");
    if (Button* b = resume ? resume->GetComponent<Button>() : nullptr; b && b->interactable) {
      b->Click();
    } else {
      SetShown(ui.winPause, false);
      Resume();
    }
    return;
  }
  // Only in play: the pause button is on screen and no other window asks for an answer.
  if (!ui.winMain || !ui.winMain->activeInHierarchy()) return;
  for (const Ref<SceneObject>* w : {&ui.winInstructions, &ui.winLevelUp, &ui.winLevelUpRate, &ui.winLevelFail,
                                    &ui.winWatchVideo, &ui.winGameOver})
    if (IsOpen(*w) && (*w)->activeInHierarchy()) return;
  Pause();
}

// A named-sound player that appears later (a new scene) must read the same record too.
void GUIHandler::ConnectSoundPlayer() {
  SoundPlayer* player = SoundPlayer::ins.ptr();
  if (!player || !settings_ || soundPlayerLinked_.get() == player) return;
  std::shared_ptr<GameSettings> s = settings_;
  player->SetEffectsVolumeSource([s] { return s->SFXVolume; });
  soundPlayerLinked_ = Ref<Component>(player);
}

// --- window operations ------------------------------------------------------------------

void GUIHandler::RunHook(const std::vector<UiAction>& hook, std::string_view name) {
  RunActions(world(), hook, {}, name);
}

void GUIHandler::Pause() {
  PlaySound();
  gamePlayUI.timeStop = true;
  RunHook(pauseEvent, "GUIHandler.pauseEvent");
  world().time().SetTimeScale(kPauseTimeScale);
}

void GUIHandler::Resume() {
  PlaySound();
  gamePlayUI.timeStop = false;
  world().time().SetTimeScale(1);
}

void GUIHandler::Home() {
  EndLevel(LevelExit::Home);
  PlaySound();
  world().time().SetTimeScale(1);
  world().LoadScene("Menu");
}

void GUIHandler::Restart() {
  EndLevel(LevelExit::Restart);
  StartRoutine(iFadeInOut());
  PlaySound();
  world().time().SetTimeScale(1);
  world().LoadScene(world().activeSceneName());
}

void GUIHandler::Exit() {
  PlaySound();
  world().RequestQuit();
}

void GUIHandler::Next() {
  EndLevel(LevelExit::Next);
  world().LoadScene("Menu");
}

void GUIHandler::EndLevel(LevelExit exit) {
  LevelRun::Over();
  const LevelEnded ended{exit};
  world().Emit(ended);
  if (exit == LevelExit::Next && !ended.recorded)
    world().log().Write("GUIHandler.Next: no level manager, the level is not recorded");
  // Saved with the level's record by now, or (the last level unlocked already, no level
  // manager, the level left unrecorded) on its own: leaving a won level keeps its reward.
  world().Get<Stores>().ReleaseHeldCurrency();
}

void GUIHandler::OKIns() {
  PlaySound();
  world().Emit(InstructionsClosed{});
  SetShown(gamePlayUI.winHUD, true);
  gamePlayUI.timeStop = false;
}

void GUIHandler::ShowIns(std::string msg) {
  if (Text* t = gamePlayUI.txtIns.get()) t->SetText(std::move(msg));
}

void GUIHandler::SkipCutScene() { world().Emit(SkipRequested{}); }

void GUIHandler::MapHandler(bool val) { world().Emit(MapRequested{val}); }

void GUIHandler::DisableAllWin() {
  SetShown(gamePlayUI.winLevelUp, false);
  SetShown(gamePlayUI.winLevelFail, false);
  SetShown(gamePlayUI.winPause, false);
}

void GUIHandler::DialogueEndFun() { world().Emit(ConversationEnded{}); }

void GUIHandler::PlaySound() {
  if (SoundPlayer* p = SoundPlayer::ins.ptr()) p->PlayEffect("ButtonSound");
}

void GUIHandler::ChangeMusisVolume() {
  Slider* slider = mainMenu.sliderMusic.get();
  if (!slider) return;
  if (settings_) settings_->MusicVolume = slider->value();
  SceneObject* music = world().Find("Music");
  if (!music) return;
  AudioSource* source = music->GetComponent<AudioSource>();
  if (!source) return;
  // The music item's own volume scales the slider; without that item the slider alone counts.
  float itemVolume = 1;
  SoundPlayer* player = SoundPlayer::ins.ptr();
  if (player && player->sounds.size() > 1) itemVolume = player->sounds[1].volume;
  source->SetVolume(itemVolume * slider->value());
}

void GUIHandler::ChangeSoundVolume() {
  Slider* slider = mainMenu.sliderSound.get();
  if (slider && settings_) settings_->SFXVolume = slider->value();
}

void GUIHandler::Rate() {
  PlaySound();
  world().OpenURL(StoreDetailsUrl(world().Get<GameConfig>().platform()));
}

void GUIHandler::MoreGames() { world().OpenURL(StoreDeveloperUrl(world().Get<GameConfig>().platform())); }

void GUIHandler::SetCashAndDiamondText() {
  if (Text* t = inventory.txtCash.get()) t->SetText(std::to_string(GlobalHandler::SavedCash(world())));
  if (Text* t = inventory.txtDiamonds.get()) t->SetText(std::to_string(GlobalHandler::SavedDiamond(world())));
}

void GUIHandler::TimeHandler(float _time) { world().time().SetTimeScale(_time); }

Routine GUIHandler::iFadeInOut() {
  // The cover comes down however the routine ends: its owner (a race's finish line switched off
  // with its course, the player, a street car, a scene left) may stop it within the second,
  // and nothing else would ever lift a full-screen cover left up.
  struct Cover {
    Ref<SceneObject> panel;
    ~Cover() { SetShown(panel, false); }
  } cover{fadeInOut};
  SetShown(cover.panel, true);
  co_await Wait(1);
}

// --- loading flow -----------------------------------------------------------------------

Routine GUIHandler::ILoadLevel() {
  SetShown(topCanvas, false);
  SetShown(levelManagerObj, false);
  world().time().SetTimeScale(1);
  co_await Wait(0);
}

Routine GUIHandler::LoadingFun() {
  SetShown(gamePlayObj, true);
  SetShown(loadingObj, false);
  co_await Wait(0);
}

void GUIHandler::SceneLoadFun(std::string sceneName) {
  EndLevel(LevelExit::SceneLoad);
  world().LoadScene(sceneName);
}

void GUIHandler::OpenOnLevelSelection() {
  SetShown(menuObj, false);
  SetShown(levelManagerObj, true);
}

// --- level outcome ----------------------------------------------------------------------

void GUIHandler::StopMusic() {
  if (SceneObject* music = world().Find("Music")) {
    if (AudioSource* source = music->GetComponent<AudioSource>()) source->Stop();
  }
}

Routine GUIHandler::OutcomeOpening(float _time, const Ref<SceneObject>& rival, bool& go) {
  const LevelRun run = LevelRun::Now();
  world().Emit(OutcomeComing{});
  co_await Wait(1.5);
  if (!run.current()) co_return;
  gamePlayUI.timeStop = true;
  if (IsOpen(rival)) co_return;  // the level has already ended the other way
  co_await Wait(_time);
  go = run.current();
}

Routine GUIHandler::ILevelUp(float _time) {
  const LevelRun run = LevelRun::Now();
  bool go = false;
  co_await OutcomeOpening(_time, gamePlayUI.winLevelFail, go);
  if (!go) co_return;
  StopMusic();
  if (SoundPlayer* p = SoundPlayer::ins.ptr()) p->PlayEffect("LevelUp");
  int level = LevelRun::PlayedLevel(world());
  if (level >= 1 && level <= 9 && level % 2 == 1) {
    // Early odd levels ask for a rating first; its continue action grants the reward.
    co_await Wait(1.5);
    if (!run.current()) co_return;
    RunHook(levelUpRateEvent, "GUIHandler.levelUpRateEvent");
    co_return;
  }
  LevelUpFunction();
}

void GUIHandler::LevelUpFunction() {
  if (IsOpen(gamePlayUI.winLevelFail)) {
    SetShown(gamePlayUI.winRate, false);
    return;
  }
  // A level pays once: its level-up can come round again (another death while the kill count
  // still equals the target) and then shows the same reward without paying it twice.
  const uint64_t stay = LevelRun::Stay();
  const bool paid = stay != 0 && rewardedStay_ == stay;
  if (!paid) {
    lastReward_ = world().random().Range(159, 259);
    // The reward reaches the disk only with the level it pays for (saved by Next), so a crash
    // in between cannot leave the level to be won and paid again.
    world().Get<Stores>().HoldCurrencyForNextSave();
    GlobalHandler::AddSavedCash(world(), lastReward_, CashReason::Reward);
    rewardedStay_ = stay;
  }
  if (Text* t = gamePlayUI.txtLevelUp.get()) t->SetText(std::to_string(lastReward_));
  SetCashAndDiamondText();
  if (!paid) world().Emit({EventKind::LevelOutcome, "", LevelRun::PlayedLevel(world()), LevelOutcome::Up});
  RunHook(levelUpEvent, "GUIHandler.levelUpEvent");
}

Routine GUIHandler::ILevelFail(float _time) { return LevelFailFor(_time, FailCause::TimeUp); }

Routine GUIHandler::LevelFailFor(float _time, FailCause cause) {
  bool go = false;
  co_await OutcomeOpening(_time, gamePlayUI.winLevelUp, go);
  if (!go) co_return;
  failCause_ = cause;
  GlobalHandler::AddSavedCash(world(), 0, CashReason::Reward);
  if (Text* t = gamePlayUI.txtLevelFail.get()) t->SetText("0");
  SetCashAndDiamondText();
  world().Emit({EventKind::LevelOutcome, "", LevelRun::PlayedLevel(world()), LevelOutcome::Fail});
  RunHook(levelFailEvent, "GUIHandler.levelFailEvent");
}

void GUIHandler::WatchVideo() {
  if (AdsSequence* ads = AdsSequence::instance.ptr()) ads->ShowRewardedAds(3);
}

void GUIHandler::AfterWatchVideo() {
  if (Text* t = inventory.txtCash.get()) t->SetText(std::to_string(GlobalHandler::SavedCash(world())));
  if (IsOpen(gamePlayUI.winSideMission)) SetShown(gamePlayUI.winSideMission, false);
}

}  // namespace recess
