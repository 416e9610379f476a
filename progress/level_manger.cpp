#include "progress/level_manger.h"

#include <algorithm>
#include <system_error>

#include "platform/storage/file_io.h"
#include "platform/storage/stores.h"
#include "profile/outcomes.h"
#include "progress/levels_click.h"
#include "ui/gui_handler.h"
#include "ui/ui_events.h"

namespace recess {
void LevelManger::Awake() {
  MakeSingleton();
  // A duplicate still finishes its creation step: the buttons it builds belong to the
  // freshly loaded scene and need their lock state.
  if (zigzag) InitializeLevel();
  if (icons) InitializeIcon();
  InitializVariables();
}

void LevelManger::MakeSingleton() {
  if (ins.get()) {
    world().Destroy(&gameObject());
    return;
  }
  ins = Ref<LevelManger>(this);
  world().MarkPersistent(gameObject());
  HearTheUi();
}

// The UI's Next records the level won; a UI starting up after a record or a reset opens on
// the level selection.
void LevelManger::HearTheUi() {
  world().Subscribe<LevelEnded>(*this, [this](const LevelEnded& e) {
    if (e.exit != LevelExit::Next) return;
    LevelCompleted(0);
    e.recorded = true;
  });
  world().Subscribe<UiStarting>(*this, [](const UiStarting& e) {
    if (!next.get() && !reset.get()) return;
    next = false;
    reset = false;
    e.ui.OpenOnLevelSelection();
  });
}

std::filesystem::path LevelManger::FilePath() const {
  // operator/ with a bare file name: a leading '/' would throw the folder away.
  return world().Get<Stores>().dataDir() / kFileName;
}

int LevelManger::LevelCount() const { return std::max(TotalLevels, 0); }

void LevelManger::Load() {
  Stores& stores = world().Get<Stores>();
  const auto path = FilePath();
  // A save not yet on disk (it failed, or is on its way) reads back as saved: the file is
  // older than the progress in memory, and reading it would undo the player's last change.
  std::string why;
  auto bytes = stores.ReadFile(kFileName, kProgressFileLimit, why);
  if (!bytes && why.empty()) return;  // first run: nothing to load
  // Could not be read at all (the stores said so): not a broken file, so it stays where it is,
  // and the progress played meanwhile is not saved over it.
  if (!bytes && stores.Unreadable(kFileName)) return;
  std::optional<LevelData> loaded;
  if (bytes) {
    auto result = nrbf::ReadLevelData(*bytes);
    if (result) loaded = std::move(result.record);
    else why = result.error;
    if (result && result.ignoredBytes > 0)
      world().log().Write("LevelData.dat: ignored " + std::to_string(result.ignoredBytes) +
                          " bytes after the end of the saved progress");
  }
  if (loaded) {
    data = std::move(loaded);
    return;
  }
  // The default progress is about to replace it: keep the old bytes for a later look, and
  // never over an older unreadable copy.
  std::string moveError;
  auto moved = MoveAside(path, moveError, stores.fileOps());
  world().log().Write("LevelData.dat is unreadable (" + why + ")" +
                      (moved ? "; kept as " + moved->filename().string() : "; it could not be kept aside: " + moveError));
}

void LevelManger::Save() {
  if (!data) return;
  data->Stars = std::vector<int32_t>(Stars.begin(), Stars.end());
  data->highScore = highScore;
  data->Levels = Levels;
  data->IsGameStartedFirstTime = IsGameStartedFirstTime;
  // Written beside the old file and renamed over it, so the old progress stays whole until
  // the new one is complete; a level's held reward lands with it.
  world().Get<Stores>().SaveFile(kFileName, nrbf::WriteLevelData(*data));
}

void LevelManger::SetDefaultProgress(bool firstTime) {
  const auto n = static_cast<size_t>(LevelCount());
  Stars.assign(n, 0);
  highScore = 0;
  IsGameStartedFirstTime = firstTime;
  Levels.assign(n, false);
  if (n > 0) Levels[0] = true;
  data = LevelData{std::vector<int32_t>(n, 0), 0, Levels, firstTime};
}

void LevelManger::FitToLevelCount() {
  // A file from a build with fewer levels: the new levels start locked with no stars.
  // Extra entries of a longer file stay as they are and are written back unchanged.
  const auto n = static_cast<size_t>(LevelCount());
  if (Stars.size() < n) Stars.resize(n, 0);
  if (Levels.size() < n) Levels.resize(n, false);
  // Level 1 is always playable; a progress with nothing unlocked would lock the player out.
  if (n > 0 && std::none_of(Levels.begin(), Levels.begin() + static_cast<long>(n), [](bool b) { return b; }))
    Levels[0] = true;
}

void LevelManger::InitializVariables() {
  Load();
  IsGameStartedFirstTime = data ? data->IsGameStartedFirstTime : true;
  if (IsGameStartedFirstTime) {
    SetDefaultProgress(false);
    Save();
  } else {
    Stars.clear();
    if (data->Stars) Stars.assign(data->Stars->begin(), data->Stars->end());
    highScore = data->highScore;
    Levels = data->Levels ? *data->Levels : std::vector<bool>{};
    IsGameStartedFirstTime = data->IsGameStartedFirstTime;
    FitToLevelCount();
  }
  RefreshButtons();
}

void LevelManger::RefreshButtons() {
  // The highest unlocked level among the game's levels; entries beyond them are not levels.
  currentLevel = 0;
  const size_t count = std::min(Levels.size(), static_cast<size_t>(LevelCount()));
  for (size_t i = 0; i < count; ++i)
    if (Levels[i]) currentLevel = static_cast<int>(i) + 1;

  for (size_t i = 0; i < count && i < lvlObj.size(); ++i) {
    if (!lvlObj[i]) continue;
    auto* b = lvlObj[i]->GetComponent<LevelsClick>();
    if (!b) continue;
    SetShown(b->CurrentLevel, false);
    SetShown(b->LockIcon, !Levels[i]);
    if (b->btn) b->btn->SetInteractable(Levels[i]);
    if (b->LevelNo) b->LevelNo->SetEnabled(true);
    // Won once the level after it is open (or stars were recorded for it): the last level's
    // win opens nothing, so only its stars could tell.
    const bool won = (i + 1 < count && Levels[i + 1]) || (i < Stars.size() && Stars[i] > 0);
    SetShown(b->Won, won);
  }
  for (size_t i = 0; i < lvlObj.size(); ++i) {
    if (!lvlObj[i]) continue;
    if (auto* b = lvlObj[i]->GetComponent<LevelsClick>())
      SetShown(b->CurrentLevel, currentLevel > 0 && b->LevelNumber() == currentLevel);
  }
}

void LevelManger::LevelCompleted(int star) {
  next = true;
  if (currentLevel >= TotalLevels) return;  // the last level is unlocked already
  const int64_t played = Prefs(world()).GetInt(LevelsClick::CompleteKey);
  // A stale or foreign "Complete" that names no level of the game records nothing.
  if (played >= 1 && played <= LevelCount()) {
    const auto a = static_cast<size_t>(played);
    if (a < static_cast<size_t>(LevelCount())) Levels[a] = true;
    Stars[a - 1] = star;
  }
  SaveAndShow();
}

void LevelManger::Completed(int star) {
  next = true;
  if (currentLevel < TotalLevels) {
    world().log().Write("LevelManger: unlocking level " + std::to_string(currentLevel + 1));
    const auto c = static_cast<size_t>(std::max(currentLevel, 0));
    if (c < Levels.size()) Levels[c] = true;
    if (c >= 1 && c <= Stars.size()) Stars[c - 1] = star;
    SaveAndShow();
  }
  world().LoadScene(world().activeSceneName());
}

void LevelManger::Reset() {
  reset = true;
  // The default progress as a fresh install's first start leaves it (first-time flag false),
  // written once: a file holding the flag true would only be read back to be replaced by this.
  SetDefaultProgress(false);
  SaveAndShow();
  world().LoadScene(world().activeSceneName());
}

// What is in memory is what was just handed to the stores: shown as it is, never read back.
void LevelManger::SaveAndShow() {
  Save();
  RefreshButtons();
}

void LevelManger::InitializeLevel() {
  lvlObj.assign(static_cast<size_t>(LevelCount()), Ref<SceneObject>());
  if (!IconPrefab) return;
  // A level button's parts, waking, change nothing but their own copy, so one record of the
  // template serves every button.
  const SceneObject* icon[] = {IconPrefab.get()};
  const Blueprint recorded = world().Record(icon);
  for (int i = 0; i < LevelCount(); ++i) {
    auto& copy = world().Instantiate(*IconPrefab, recorded);
    copy.SetParent(parentFirst.get(), true);
    copy.SetLocalScale({0.9f, 0.9f, 0.9f});
    copy.SetName(std::to_string(i + 1));
    lvlObj[static_cast<size_t>(i)] = Ref<SceneObject>(&copy);
  }
}

void LevelManger::InitializeIcon() {
  if (!IconPrefab) return;
  for (int i = 1; i <= LevelCount(); ++i) {
    auto& copy = world().Instantiate(*IconPrefab);
    copy.SetParent(parentFirst.get(), true);
    copy.SetLocalScale({1, 1, 1});
    copy.SetName(std::to_string(i));
  }
}

void LevelManger::MainMenu() { world().LoadScene("Menu"); }

void LevelManger::VisitFields(FieldVisitor& v) {
  Field(v, "TotalLevels", TotalLevels);
  Field(v, "parentFirst", parentFirst);
  Field(v, "IconPrefab", IconPrefab);
  Field(v, "Stars", Stars);
  Field(v, "highScore", highScore);
  Field(v, "Levels", Levels);
  Field(v, "IsGameStartedFirstTime", IsGameStartedFirstTime);
  Field(v, "currentLevel", currentLevel);
  Field(v, "currentHighScore", currentHighScore);
  Field(v, "_levelComplete", _levelComplete);
  Field(v, "zigzag", zigzag);
  Field(v, "icons", icons);
  Field(v, "icon", icon);
  Field(v, "tempLevels", tempLevels);
  Field(v, "lvlObj", lvlObj);
  Field(v, "levelNames", levelNames);
}

void LevelManger::DescribeOps(OpTable<LevelManger>& t) {
  t.Op("InitializVariables", &LevelManger::InitializVariables)
      .Op("Load", &LevelManger::Load)
      .Op("Save", &LevelManger::Save)
      .Op("LevelCompleted", &LevelManger::LevelCompleted)
      .Op("Completed", &LevelManger::Completed)
      .Op("Reset", &LevelManger::Reset)
      .Op("InitializeLevel", &LevelManger::InitializeLevel)
      .Op("InitializeIcon", &LevelManger::InitializeIcon)
      .Op("MainMenu", &LevelManger::MainMenu);
}

}  // namespace recess
