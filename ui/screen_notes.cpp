/*
 * Turns game state into short texts on screen. The two window lines are written once per enable
 * and do nothing without a Text beside them, while the button hint compares press counts every
 * frame and runs its own countdown.
 */
#include "ui/screen_notes.h"

#include <algorithm>

#include "platform/packages/actions.h"
#include "platform/ui/widgets.h"
#include "profile/global_handler.h"
#include "ui/gui_handler.h"
#include "ui/item_keys.h"

namespace recess {

void FailReason::OnEnable() {
  Text* t = GetComponent<Text>();
  GUIHandler* gui = Gui();
  if (!t || !gui) return;
  switch (gui->failCause()) {
    case FailCause::TimeUp: t->SetText(timeUp); break;
    case FailCause::PlayerBeaten: t->SetText(playerBeaten); break;
    case FailCause::FriendBeaten: t->SetText(friendBeaten); break;
    case FailCause::CarFirst: t->SetText(carFirst); break;
  }
}

void LevelTip::OnEnable() {
  Text* t = GetComponent<Text>();
  if (!t) return;
  const int level = GlobalHandler::LevelIndex(world());
  // With 3 tips, level 3 reads entry 2, while levels 0 and 4 blank the line.
  const bool has = level >= 1 && static_cast<size_t>(level) <= tips.size();
  t->SetText(has ? tips[static_cast<size_t>(level - 1)] : std::string());
}

void SwapHint::Start() {
  // Presses counted before this start are taken as seen and raise no note.
  if (const auto* b = GetComponent<OnScreenButton>()) presses_ = b->pressCount();
  SetShown(note, false);
}

bool SwapHint::SomethingToSwap() {
  GUIHandler* gui = Gui();
  if (!gui) return true;  // nothing to tell without the catalogue
  for (const auto& c : gui->inventory.itemsData) {
    if (std::find(categories.begin(), categories.end(), c.ID) == categories.end()) continue;
    for (const auto& item : c.itemsDetails)
      if (item_keys::IsEquipped(world(), c.ID, item.ID)) return true;
  }
  return false;
}

void SwapHint::Update() {
  if (left_ > 0) {
    // Unscaled time keeps the note's length the same when the shop slows the game.
    left_ -= world().time().unscaledDeltaTime();
    if (left_ <= 0) SetShown(note, false);
  }
  const auto* b = GetComponent<OnScreenButton>();
  // Several presses between two frames count as one.
  if (!b || b->pressCount() == presses_) return;
  presses_ = b->pressCount();
  if (SomethingToSwap()) {
    left_ = 0;
    SetShown(note, false);
    return;
  }
  left_ = showFor;
  SetShown(note, true);
}

}  // namespace recess
