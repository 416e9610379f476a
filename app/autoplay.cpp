#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "level/game_play.h"
#include "platform/input/input.h"
#include "platform/packages/actions.h"
#include "platform/packages/character.h"
#include "platform/packages/dialogue.h"
#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"
#include "progress/level_manger.h"
#include "profile/global_handler.h"
#include "ui/gui_handler.h"
#include "ui/item_keys.h"
#include "world/enemy_cash.h"
#include "world/race_handler.h"
#include "world/start_dialogue.h"

namespace recess {

namespace {

uint64_t Key(const SceneObject& o) { return (uint64_t{o.id().index} << 32) | o.id().generation; }

bool Shown(const SceneObject* o) { return o && o->activeInHierarchy(); }
bool Shown(const Ref<SceneObject>& r) { return Shown(r.get()); }

SceneObject* Child(const Ref<SceneObject>& parent, std::string_view path) {
  return parent ? parent->Find(path) : nullptr;
}

// The path a click command names: object names from the root down.
std::string PathOf(const SceneObject& o) {
  std::string path = o.name();
  for (const SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

bool NameHas(const SceneObject& o, std::string_view part) { return o.name().find(part) != std::string::npos; }

// A conversation zone whose conversation has not started yet.
bool IsDialogueZone(const SceneObject& o) {
  if (!o.GetComponent<StartDialogue>()) return false;
  auto* trigger = o.GetComponent<ConversationTrigger>();
  return trigger && !trigger->enabled();
}

// The zones the player's controller reacts to by walking into them.
bool IsGoalZone(const SceneObject& o) {
  if (IsDialogueZone(o)) return true;
  const std::string_view tag = o.tag();
  if (tag == "homework" || tag == "canteen" || tag == "RaceWayPoint") return true;
  return NameHas(o, "OutClass") || NameHas(o, "InClass") || NameHas(o, "Car") || NameHas(o, "sitclass") ||
         NameHas(o, "study");
}

// A spot where the action button does something (talk, idle, clean, paint, a side mission).
bool IsActionSpot(const SceneObject& o) {
  auto* t = o.GetComponent<ActionTrigger>();
  return t && t->usable() && !t->animationClip.empty();
}

// Calls `visit` with the object of each trigger collider shown under `o`, in the order
// GetComponentsInChildren gives them, without gathering them into a list every frame.
template <class Visit>
void ForEachShownTrigger(SceneObject& o, const Visit& visit) {
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components())
    if (auto* collider = c->As<Collider>(); collider && collider->isTrigger) visit(o);
  for (SceneObject* child : o.children()) ForEachShownTrigger(*child, visit);
}

bool Alive(const SceneObject& o) {
  auto* h = o.GetComponent<HealthController>();
  return !h || !h->isDead;
}

constexpr float kArrive = 0.25f;     // metres: close enough to a zone's centre
constexpr float kMeleeRange = 1.1f;  // metres: close enough to hit an opponent
constexpr float kFacing = 0.766f;    // cos 40°: facing an opponent closely enough to hit it
constexpr double kStuckTime = 6;     // seconds on one goal that is reached but does nothing
constexpr double kReadTime = 1.5;    // seconds an instruction window is open before OK
constexpr double kVideoPatience = 10;  // seconds an offer waits for a video to be ready
constexpr double kAdLook = 1.0;      // seconds an ad is looked at before its Close is pressed
constexpr float kLowHealth = 0.35f;  // share of full health at which the bot stops fighting...
constexpr float kHealthy = 0.7f;     // ...and the share it waits for before it fights again
constexpr float kClear = 10;         // metres from the nearest opponent that are safe enough

// The full-screen panel the ad networks put over everything while an ad plays.
constexpr std::string_view kAdPanel = "Ad panel: ";

// The close button of a full-screen ad on screen, or null. The panel is a top-level canvas, so
// the canvases being drawn are the only places to look.
SceneObject* ShownAdClose(World& world) {
  for (Canvas* canvas : world.Live<Canvas>()) {
    SceneObject& root = canvas->gameObject();
    if (root.parent() || !root.name().starts_with(kAdPanel)) continue;
    if (SceneObject* close = root.Find("Close"); Shown(close) && close->GetComponent<Button>()) return close;
  }
  return nullptr;
}

// A race's opponent runs, it does not fight: beating it up wins nothing. The mission may be
// waiting on a hidden object, so every one counts, shown or not.
bool IsRacer(World& world, const SceneObject& o) {
  for (vSideMissionItem* item : world.Every<vSideMissionItem>())
    if (item->sideMissionType == vSideMissionItem::SideMissionType::Race && item->oponent.get() == &o) return true;
  return false;
}

// The finish line of a race under way, or null when no race is being run.
RaceHandler* OpenRace(World& world) {
  for (RaceHandler* r : world.Every<RaceHandler>())
    if (r->gameObject().activeInHierarchy() && !r->finished()) return r;
  return nullptr;
}

}  // namespace

void EnableAutoplay(World& world, const AutoplayOptions& options) {
  Autoplay& bot = world.Get<Autoplay>();
  if (bot.running() || bot.finished()) return;
  bot.Configure(options);
  bot.Start();
}

bool AutoplayFinished(World& world) {
  Autoplay* bot = world.TryGet<Autoplay>();
  return bot && bot->finished();
}

void Autoplay::Start() {
  if (started_) return;
  started_ = true;
  // Made now: a subsystem created while the frame walks the subsystems would pull the list
  // out from under that walk.
  world_.Get<Input>();
  world_.Get<InputScriptPlayer>();
  startTime_ = world_.time().unscaledTime();
  nextAction_ = startTime_;
  Step("started (" + std::to_string(static_cast<int>(options_.levelBudget)) + " s per level)");
}

void Autoplay::Step(const std::string& what) {
  steps_.push_back(what);
  world_.log().Write("autoplay: " + what);
}

void Autoplay::Finish(const std::string& why) {
  ReleaseKeys();
  finished_ = true;
  Step("finished: " + why + "; " + std::to_string(won_.size()) + " level(s) won, " + std::to_string(left_.size()) +
       " left unfinished");
}

// A short, slightly varied pause after every press, as a person would take.
void Autoplay::Wait(double seconds) {
  nextAction_ = world_.time().unscaledTime() + seconds + pace_.Range(0.0f, 0.3f);
}

bool Autoplay::Ready() { return world_.time().unscaledTime() >= nextAction_; }

bool Autoplay::ClickIfShown(SceneObject* button, const std::string& what) {
  if (!Shown(button)) return false;
  Button* b = button->GetComponent<Button>();
  if (!b || !b->interactable) return false;
  Step(what);
  InputCommand c;
  c.kind = InputCommand::Kind::Click;
  c.name = PathOf(*button);
  Send(std::move(c));
  Wait(0.4);
  return true;
}

void Autoplay::Send(InputCommand c) {
  world_.Get<InputScriptPlayer>().Queue(c);
  // The command lands at the start of the next frame.
  script_ += FormatInputCommand(world_.time().frameCount() + 1, c) + "\n";
}

void Autoplay::Press(const std::string& key) {
  InputCommand c;
  c.kind = InputCommand::Kind::Press;
  c.name = key;
  Send(std::move(c));
}

void Autoplay::Release(const std::string& key) {
  InputCommand c;
  c.kind = InputCommand::Kind::Release;
  c.name = key;
  Send(std::move(c));
}

void Autoplay::FrameEnd() {
  if (!running()) return;
  const double now = world_.time().unscaledTime();
  if (now - startTime_ > options_.totalBudget) {
    Finish("out of time for the whole run");
    return;
  }
  // A full-screen ad hides the game: close it before anything else, wherever it came up.
  if (SceneObject* close = ShownAdClose(world_)) {
    const double now = world_.time().unscaledTime();
    if (adSince_ < 0) {
      adSince_ = now;
      ReleaseKeys();
    }
    // A video asked for is watched to its end: that is what pays.
    if (videoAsked_) return;
    if (now - adSince_ >= kAdLook && Ready() &&
        ClickIfShown(close, "ad \"" + close->parent()->name().substr(kAdPanel.size()) + "\": Close"))
      ++adsClosed_;
    return;
  }
  adSince_ = -1;
  GUIHandler* gui = GUIHandler::ins.ptr();
  const std::string_view scene = world_.activeSceneName();
  if (scene == "Loading" || !gui) return;  // the bar fills by itself
  if (scene == "Menu") {
    if (playing_ != 0) playing_ = 0;
    videoTry_ = videoAsked_ = false;
    offerSince_ = -1;
    ReleaseKeys();
    if (Ready()) OnMenu(*gui);
    return;
  }
  if (GamePlay::ins.get()) OnLevel(*gui);
}

// --- the menus ------------------------------------------------------------------------------

// The shop's categories the bot shops in: what the player wears (hats 4, watches 5). Weapons
// would change how it fights.
constexpr int kWearables[] = {4, 5};
constexpr double kShopPatience = 3;  // seconds to wait for a shop button to appear

bool Autoplay::PlanPurchase(GUIHandler& gui) {
  const int cash = GlobalHandler::SavedCash(world_);
  const Inventory::ItemsData::ItemsDetail* best = nullptr;
  size_t bestTab = 0, bestTile = 0;
  for (size_t t = 0; t < gui.inventory.itemsData.size(); ++t) {
    const auto& category = gui.inventory.itemsData[t];
    if (std::find(std::begin(kWearables), std::end(kWearables), category.ID) == std::end(kWearables)) continue;
    for (size_t i = 0; i < category.itemsDetails.size(); ++i) {
      const auto& item = category.itemsDetails[i];
      if (item.priceType != Inventory::PriceType::cash || item.price > cash ||
          item_keys::IsOwned(world_, category.ID, item.ID))
        continue;
      if (!best || item.price < best->price) {
        best = &item;
        bestTab = t + 1;
        bestTile = i + 1;
      }
    }
  }
  if (!best) return false;
  Step("shop: buying " + best->name + " for " + std::to_string(best->price) + " of " + std::to_string(cash) +
       " cash");
  purchases_.push_back(best->name + " for " + std::to_string(best->price) + " cash");
  const std::string root = PathOf(gui.gameObject());
  shopPlan_ = {root + "/MainMenu/ShopButton", root + "/Shop/Tabs/" + std::to_string(bestTab),
               root + "/Shop/Tiles/" + std::to_string(bestTile), root + "/Shop/BuyButton",
               root + "/Shop/EquipButton", root + "/Shop/CloseButton"};
  shopWaitSince_ = -1;
  return true;
}

bool Autoplay::Shop() {
  if (shopPlan_.empty()) return false;
  const double now = world_.time().unscaledTime();
  SceneObject* next = FindByPath(world_, shopPlan_.front());
  if (next && ClickIfShown(next, "shop: " + next->name())) {
    shopPlan_.erase(shopPlan_.begin());
    shopWaitSince_ = -1;
    return true;
  }
  if (shopWaitSince_ < 0) shopWaitSince_ = now;
  if (now - shopWaitSince_ > kShopPatience) {
    // The shop did not go the expected way (a price changed, a window in front): leave it.
    Step("shop: " + shopPlan_.front() + " never came up; leaving the shop");
    const std::string close = shopPlan_.back();
    shopPlan_.clear();
    if (SceneObject* c = FindByPath(world_, close)) ClickIfShown(c, "shop: Close");
    return false;
  }
  return true;
}

void Autoplay::OnMenu(GUIHandler& gui) {
  if (Shop()) return;
  if (!bought_ && (Shown(gui.menuObj) || Shown(gui.levelManagerObj))) {
    bought_ = true;  // one purchase a run at most, the first time there is cash for one
    if (PlanPurchase(gui)) {
      // The shop is reached from the main menu; from the level selection that is Back.
      if (!Shown(gui.menuObj)) shopPlan_.insert(shopPlan_.begin(), PathOf(gui.gameObject()) + "/LevelSelection/BackButton");
      Shop();
      return;
    }
    bought_ = false;
  }
  if (Shown(gui.menuObj)) {
    if (!ClickIfShown(Child(gui.menuObj, "PlayButton"), "main menu: Play")) Finish("the main menu has no Play button");
    return;
  }
  if (!Shown(gui.levelManagerObj)) return;
  LevelManger* manager = LevelManger::ins.ptr();
  if (!manager) {
    Finish("no level manager");
    return;
  }
  // The highest unlocked level; when that one has been played there is nothing new to reach.
  int highest = 0;
  const int total = std::min(static_cast<int>(manager->Levels.size()), manager->TotalLevels);
  for (int i = 0; i < total; ++i)
    if (manager->Levels[static_cast<size_t>(i)]) highest = i + 1;
  if (highest == 0) {
    Finish("no level is unlocked");
    return;
  }
  if (done_.count(highest)) {
    Finish(highest == total && std::count(won_.begin(), won_.end(), highest) ? "every level played"
                                                                             : "level " + std::to_string(highest) +
                                                                                   " was the last one reachable");
    return;
  }
  const auto i = static_cast<size_t>(highest - 1);
  SceneObject* button = i < manager->lvlObj.size() ? manager->lvlObj[i].get() : nullptr;
  if (!ClickIfShown(button, "level selection: level " + std::to_string(highest) + " (highest unlocked)")) {
    Finish("the button of level " + std::to_string(highest) + " cannot be pressed");
    return;
  }
  playing_ = highest;
  levelStart_ = world_.time().unscaledTime();
  leaving_ = false;
  recovering_ = false;
  reached_.clear();
  goal_ = 0;
  lastLine_.clear();
}

// --- a level ---------------------------------------------------------------------------------

void Autoplay::LeaveLevel(GUIHandler& gui, const std::string& why) {
  ReleaseKeys();
  if (!leaving_) {
    Step("level " + std::to_string(playing_) + ": " + why + "; back to the menu");
    leaving_ = true;
    done_.insert(playing_);
    left_.push_back(playing_);
  }
  if (!Ready()) return;
  const GamePlayUI& ui = gui.gamePlayUI;
  if (ClickIfShown(Child(ui.winLevelFail, "HomeButton"), "level failed window: Home")) return;
  if (ClickIfShown(Child(ui.winGameOver, "HomeButton"), "game over window: Home")) return;
  if (ClickIfShown(Child(ui.winPause, "HomeButton"), "pause window: Home")) return;
  if (ClickIfShown(Child(ui.winMain, "PauseButton"), "pause")) return;
  // No way out on screen yet (a conversation, the instructions): confirm what asks for it
  // and look again shortly.
  if (Shown(ui.winInstructions) && ui.btnOk) ClickIfShown(&ui.btnOk->gameObject(), "instructions: OK");
  Wait(0.5);
}

void Autoplay::OnLevel(GUIHandler& gui) {
  if (playing_ == 0) {
    // A level started without the bot's button (a restart or a level loaded directly).
    playing_ = GamePlay::ins->levelIndex;
    levelStart_ = world_.time().unscaledTime();
    Step("joined level " + std::to_string(playing_));
  }
  if (leaving_) {
    LeaveLevel(gui, "");
    return;
  }
  const GamePlayUI& ui = gui.gamePlayUI;
  FollowConversation();
  if (!Ready()) return;

  if (Shown(ui.winLevelUp)) {
    ReleaseKeys();
    std::string reward;
    if (Text* t = ui.txtLevelUp.get()) reward = t->text;
    if (ClickIfShown(Child(ui.winLevelUp, "NextButton"), "level " + std::to_string(playing_) + " won (reward " +
                                                             reward + "): Next")) {
      done_.insert(playing_);
      won_.push_back(playing_);
      playing_ = 0;
    }
    return;
  }
  if (Shown(ui.winLevelUpRate)) {
    ReleaseKeys();
    ClickIfShown(Child(ui.winLevelUpRate, "ContinueButton"), "rate prompt: Continue");
    return;
  }
  if (Shown(ui.winWatchVideo)) {
    ReleaseKeys();
    if (options_.acceptVideos && !offerMet_.count(playing_)) {
      // Watch once; the video's end brings the bot back here, and the offer is then declined.
      const double now = world_.time().unscaledTime();
      if (offerSince_ < 0) offerSince_ = now;
      if (!videoAsked_ && now - offerSince_ < kVideoPatience) {
        if (ClickIfShown(Child(ui.winWatchVideo, "WatchButton"), "time is up: Watch")) {
          videoAsked_ = true;
          ++videosAccepted_;
        } else {
          Wait(0.5);  // no video ready yet: its button waits for one
        }
        return;
      }
      offerMet_.insert(playing_);
      videoAsked_ = false;
    }
    ClickIfShown(Child(ui.winWatchVideo, "NoThanksButton"), "time is up: No thanks");
    return;
  }
  if (Shown(ui.winGameOver)) {
    // The last level ends the game on its own window, with Home as the only way on.
    ReleaseKeys();
    if (ClickIfShown(Child(ui.winGameOver, "HomeButton"), "level " + std::to_string(playing_) +
                                                               " finished the game: Home")) {
      done_.insert(playing_);
      won_.push_back(playing_);
      playing_ = 0;
    }
    return;
  }
  if (Shown(ui.winLevelFail)) {
    ReleaseKeys();
    if (videoTry_ && ClickIfShown(Child(ui.winLevelFail, "RestartButton"),
                                  "level " + std::to_string(playing_) + " failed after the video offer: Try again")) {
      videoTry_ = false;
      offerMet_.insert(playing_);
      levelStart_ = world_.time().unscaledTime();
      recovering_ = false;
      reached_.clear();
      return;
    }
    if (tries_ < options_.retries && ClickIfShown(Child(ui.winLevelFail, "RestartButton"),
                                                   "level " + std::to_string(playing_) + " failed: Try again")) {
      ++tries_;
      levelStart_ = world_.time().unscaledTime();
      recovering_ = false;
      reached_.clear();
      return;
    }
    tries_ = 0;
    LeaveLevel(gui, "failed");
    return;
  }
  if (world_.time().unscaledTime() - levelStart_ > options_.levelBudget) {
    LeaveLevel(gui, "not finished within " + std::to_string(static_cast<int>(options_.levelBudget)) + " s");
    return;
  }
  if (Shown(ui.winPause)) {
    ClickIfShown(Child(ui.winPause, "ResumeButton"), "pause window: Resume");
    return;
  }
  if (Shown(ui.winSideMission)) {
    ReleaseKeys();
    std::string msg;
    if (Text* t = ui.txtSideMission.get()) msg = t->text;
    std::replace(msg.begin(), msg.end(), '\n', ' ');
    ClickIfShown(Child(ui.winSideMission, "CloseButton"), "side mission \"" + msg + "\": Close");
    return;
  }
  if (Shown(ui.winInstructions)) {
    ReleaseKeys();
    // The text arrives a second after the window; read it first.
    const double now = world_.time().unscaledTime();
    if (instructionsSince_ < 0) instructionsSince_ = now;
    Text* t = ui.txtIns.get();
    if (t && !t->text.empty() && now - instructionsSince_ > kReadTime)
      ClickIfShown(ui.btnOk ? &ui.btnOk->gameObject() : nullptr, "instructions \"" + t->text + "\": OK");
    return;
  }
  instructionsSince_ = -1;
  if (WaitingForTheOffer()) return;
  Drive();
}

bool Autoplay::WaitingForTheOffer() {
  if (!options_.acceptVideos || offerMet_.count(playing_)) return false;
  GamePlay* gp = GamePlay::ins.ptr();
  Levels* level = gp ? gp->CurrentLevel() : nullptr;
  if (!level || !level->levelData.isTimeBased) return false;
  if (!videoTry_) {
    videoTry_ = true;
    Step("level " + std::to_string(playing_) + ": waiting for the time to run out");
  }
  ReleaseKeys();
  return true;
}

void Autoplay::FollowConversation() {
  Conversation* c = DialogueManager::ins.get() ? DialogueManager::ins->current() : nullptr;
  if (!c || !c->isRunning()) return;
  std::string line = c->speaker() + ": " + c->text();
  if (line != lastLine_) {
    lastLine_ = line;
    Step("conversation: " + line);
  }
}

// Walks the player to the nearest goal of the level: a zone it reacts to, or an opponent to hit.
void Autoplay::Drive() {
  GamePlay* gp = GamePlay::ins.ptr();
  SceneObject* player = gp ? gp->ActivePlayer() : nullptr;
  if (!Shown(player)) {
    ReleaseKeys();
    return;
  }
  if (RaceHandler* race = OpenRace(world_)) {
    Race(*player, *race);
    return;
  }
  if (Recovering(*player)) return;
  if (sprintHeld_) {
    Release("shift");
    sprintHeld_ = false;
  }
  Levels* level = gp->CurrentLevel();
  const Vec3 at = player->position();
  SceneObject* best = nullptr;
  float bestDist = std::numeric_limits<float>::max();
  bool opponent = false, action = false;
  auto consider = [&](SceneObject& o, bool isOpponent, bool isAction = false) {
    if (!Shown(&o) || reached_.count(Key(o))) return;
    Vec3 d = o.position() - at;
    d.y = 0;
    float dist = d.Length();
    if (dist < bestDist) {
      bestDist = dist;
      best = &o;
      opponent = isOpponent;
      action = isAction;
    }
  };
  if (level && level->lvlObj)
    ForEachShownTrigger(*level->lvlObj, [&](SceneObject& o) {
      if (IsActionSpot(o)) consider(o, false, true);
      else if (IsGoalZone(o)) consider(o, false);
    });
  for (SceneObject* e : world_.FindAllWithTag("Enemy"))
    if (Alive(*e) && !IsRacer(world_, *e)) consider(*e, true);
  // Cash a beaten enemy dropped: worth the few steps.
  if (gp->currentEnemies > 0)
    for (vCashItem* cash : world_.Live<vCashItem>()) consider(cash->gameObject(), false);

  if (!best) {
    ReleaseKeys();
    return;
  }
  const double now = world_.time().unscaledTime();
  if (Key(*best) != goal_) {
    goal_ = Key(*best);
    goalSince_ = now;
    Step(std::string(opponent ? "fighting " : action ? "going to use " : "walking to ") + best->name() + " (" +
         std::to_string(static_cast<int>(std::lround(bestDist))) + " m)");
  }
  Vec3 d = best->position() - at;
  if (opponent) {
    Vec3 toward{d.x, 0, d.z};
    if (bestDist > kMeleeRange) {
      Steer(d.x, d.z);
    } else if (Dot(player->forward(), toward.Normalized()) < kFacing) {
      // Blows land only in front: turn toward the opponent first (the motor turns as it steps).
      Steer(d.x, d.z);
    } else {
      ReleaseKeys();
      // A tap on the attack key each time the last one has been seen.
      if (attackHeld_) Release("space");
      else Press("space");
      attackHeld_ = !attackHeld_;
    }
    return;
  }
  if (bestDist > kArrive) {
    Steer(d.x, d.z);
    return;
  }
  ReleaseKeys();
  if (action) {
    // The action button, once; the spot's routine takes it from there.
    Step("action at " + best->name());
    Press("e");
    actionHeld_ = true;
    reached_.insert(goal_);
    Wait(1.0);
    return;
  }
  // Standing on a zone that stays: it has done its part (a door already taken, a spot that
  // waits for something else). Try the others.
  if (now - goalSince_ > kStuckTime) {
    reached_.insert(goal_);
    Step("nothing more happens at " + best->name());
  }
}

// Keeps the player alive: with little health left the bot runs from the nearest opponent
// until it is clear, then stands and lets the health come back before it fights on. True
// while it is doing so.
bool Autoplay::Recovering(SceneObject& player) {
  auto* health = player.GetComponent<HealthController>();
  if (!health || health->maxHealth <= 0) return false;
  const float share = health->currentHealth / static_cast<float>(health->maxHealth);
  const int shown = static_cast<int>(std::lround(health->currentHealth));
  if (!recovering_ && share < kLowHealth) {
    recovering_ = true;
    goal_ = 0;
    Step("backing off to recover (health " + std::to_string(shown) + ")");
  } else if (recovering_ && share >= kHealthy) {
    recovering_ = false;
    Step("fighting on (health " + std::to_string(shown) + ")");
  }
  if (!recovering_) return false;
  const Vec3 at = player.position();
  SceneObject* nearest = nullptr;
  float nearestDist = kClear;
  for (SceneObject* e : world_.FindAllWithTag("Enemy")) {
    if (!Alive(*e) || IsRacer(world_, *e)) continue;
    Vec3 d = e->position() - at;
    d.y = 0;
    if (d.Length() < nearestDist) {
      nearestDist = d.Length();
      nearest = e;
    }
  }
  if (!nearest) {
    ReleaseKeys();
    return true;
  }
  if (!sprintHeld_) {
    Press("shift");
    sprintHeld_ = true;
  }
  Vec3 away = at - nearest->position();
  Steer(away.x, away.z);
  return true;
}

// A race: flat out through the flags, nearest first, then over the finish line; nobody to
// fight on the way. Each flag goes as the player runs through it, and the line counts the
// crossing as the player enters it.
void Autoplay::Race(SceneObject& player, RaceHandler& finish) {
  if (!sprintHeld_) {
    Press("shift");
    sprintHeld_ = true;
  }
  const Vec3 at = player.position();
  SceneObject* best = nullptr;
  float bestDist = std::numeric_limits<float>::max();
  for (SceneObject* w : world_.FindAllWithTag("RaceWayPoint")) {
    Vec3 d = w->position() - at;
    d.y = 0;
    if (d.Length() < bestDist) {
      bestDist = d.Length();
      best = w;
    }
  }
  SceneObject& goal = best ? *best : finish.gameObject();
  if (Key(goal) != goal_) {
    goal_ = Key(goal);
    goalSince_ = world_.time().unscaledTime();
    Vec3 d = goal.position() - at;
    d.y = 0;
    Step("racing to " + goal.name() + " (" + std::to_string(static_cast<int>(std::lround(d.Length()))) + " m)");
  }
  Vec3 d = goal.position() - at;
  Steer(d.x, d.z);
}

namespace {
// The arrow keys, in the order they are released and pressed; bit k of a key set is kArrows[k].
constexpr const char* kArrows[] = {"right", "left", "up", "down"};
}  // namespace

void Autoplay::Steer(float dx, float dz) {
  constexpr float kDead = 0.1f;
  const unsigned want = (dx > kDead ? 1u : 0u) | (dx < -kDead ? 2u : 0u) | (dz > kDead ? 4u : 0u) |
                        (dz < -kDead ? 8u : 0u);
  for (unsigned k = 0; k < 4; ++k)
    if ((held_ & ~want) >> k & 1) Release(kArrows[k]);
  for (unsigned k = 0; k < 4; ++k)
    if ((want & ~held_) >> k & 1) Press(kArrows[k]);
  held_ = want;
}

void Autoplay::ReleaseKeys() {
  for (unsigned k = 0; k < 4; ++k)
    if (held_ >> k & 1) Release(kArrows[k]);
  held_ = 0;
  if (attackHeld_) Release("space");
  attackHeld_ = false;
  if (actionHeld_) Release("e");
  actionHeld_ = false;
  if (sprintHeld_) Release("shift");
  sprintHeld_ = false;
}

}  // namespace recess
