/*
 * Derives a level number from the button's object name and uses it both to fill the button from
 * the LevelManger singleton and to start the level. Level N sits at index N - 1 of the manager's
 * lists, and each list is checked for length on its own, since they may differ. Play hands the
 * chosen number on through the stores, then leaves for the loading scene.
 */
#include "progress/levels_click.h"

#include <algorithm>
#include <charconv>

#include "ads/ads_sequence.h"
#include "profile/global_handler.h"
#include "platform/storage/stores.h"
#include "progress/level_manger.h"
#include "ui/gui_handler.h"

namespace recess {

int ParseLevelNumber(std::string_view name) {
  int n = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The parse must use up the whole name: "7" gives 7, while "7a", "0" and a name without digits
  // give 0.
  if (ec != std::errc() || end != name.data() + name.size() || n < 1) return 0;
  return n;
}

int LevelsClick::LevelNumber() const { return ParseLevelNumber(gameObject().name()); }

void LevelsClick::Awake() { ins = Ref<LevelsClick>(this); }

void LevelsClick::Start() {
  world().time().SetTimeScale(1);
  if (LevelManger::ins.get() && LevelManger::ins->zigzag) InitializeLevel();
}

void LevelsClick::ShowStars(int count) {
  // A count of 5 with three star objects shows three, and a negative count shows none. Stars
  // already shown are not hidden here.
  const auto n = static_cast<size_t>(std::clamp(count, 0, static_cast<int>(Stars.size())));
  for (size_t i = 0; i < n; ++i)
    if (Stars[i]) Stars[i]->SetActive(true);
}

// The level's picture from the manager's list; a level the list does not reach keeps the
// template's.
void LevelsClick::ShowPicture(const LevelManger& manager, size_t i) {
  if (btn && i < manager.icon.size())
    if (auto* picture = btn->GetComponent<Image>()) picture->SetSprite(manager.icon[i]);
}

void LevelsClick::InitializeLevel() {
  if (LevelNo) LevelNo->SetText("Level " + gameObject().name());
  auto* manager = LevelManger::ins.ptr();
  const int n = LevelNumber();
  // The caption is set before this check, so it appears even without a manager or a valid number.
  if (!manager || n < 1) return;
  const auto i = static_cast<size_t>(n - 1);
  if (LevelName && i < manager->levelNames.size()) LevelName->SetText(manager->levelNames[i]);
  ShowPicture(*manager, i);
  const int s = i < manager->Stars.size() ? manager->Stars[i] : 0;
  // A level beyond the end of the list counts as locked.
  Unlock = i < manager->Levels.size() && manager->Levels[i];
  if (n == manager->currentLevel) return;  // the current level's button shows no stars
  ShowStars(s);
}

void LevelsClick::InitializeIcons() {
  if (LevelNo) LevelNo->SetText(gameObject().name());
  auto* manager = LevelManger::ins.ptr();
  const int n = LevelNumber();
  if (!manager || n < 1) return;
  const auto i = static_cast<size_t>(n - 1);
  ShowPicture(*manager, i);
  const int s = i < manager->Stars.size() ? manager->Stars[i] : 0;
  Unlock = i < manager->Levels.size() && manager->Levels[i];
  if (Unlock) {
    if (LockIcon) LockIcon->SetActive(false);
    if (btn) btn->SetInteractable(true);
    if (LevelNo) LevelNo->SetEnabled(true);
  }
  if (n == manager->currentLevel) {
    if (CurrentLevel) CurrentLevel->SetActive(true);
    // The current level shows its marker in place of stars.
    return;
  }
  ShowStars(s);
}

void LevelsClick::Play() {
  const int n = LevelNumber();
  if (n < 1) return;  // not a level button
  GlobalHandler::SetLevelIndex(world(), n);
  // LevelManger::LevelCompleted reads this entry to learn which level to record, apart from the
  // level index stored above.
  Prefs(world()).SetInt(CompleteKey, n);
  if (GUIHandler* gui = GUIHandler::ins.ptr()) gui->StartRoutine(gui->ILoadLevel());
  world().LoadScene("Loading");
  // Interstitial for placement slot 4, only when the device had a connection at start.
  AdsSequence* ads = AdsSequence::instance.ptr();
  if (ads && !ads->NoInternet) ads->ShowInterstitialAds(4);
}

}  // namespace recess
