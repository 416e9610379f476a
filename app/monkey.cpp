/*
 * Plays the game by itself with seeded random input and stops at the first broken rule. Start
 * hooks OnEvent to the world, which notes currency changes, level outcomes and scene switches as
 * they arrive. FrameEnd then holds those notes against the rules for money, unlocks, menu returns
 * and dead ends, and lets Act choose new input if nothing failed. Input goes out through Send,
 * which queues it and also writes it to a text script. Checks and input meet by exact frame
 * number, so FrameEnd has to run once in each frame, after that frame's events.
 */
#include "app/monkey.h"

#include <algorithm>
#include <array>

#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "progress/level_manger.h"
#include "world/enemy_cash.h"
#include "world/race_handler.h"

namespace recess {
namespace {

// The index fills the high half and the generation the low half, so index 5 with generation 2
// gives 0x500000002. An object that reuses an index under a new generation gets a different key.
uint64_t KeyOf(const SceneObject& o) { return (uint64_t{o.id().index} << 32) | o.id().generation; }

// The keys a player of the window uses.
constexpr std::array<const char*, 15> kKeys = {"left", "right", "up", "down", "w", "a", "s", "d",
                                               "shift", "space", "e", "q", "f", "l", "return"};

// Buttons a person goes for more often than the rest: the ways through the game's windows.
bool Special(const std::string& name) {
  // Matches any part of the name and minds case, so "NextButton" is found through "Next", and both
  // "OK" and "Ok" have to be listed.
  for (const char* n : {"Play", "Shop", "Home", "Restart", "Next", "WatchVideo", "Buy", "Reward", "Close", "Level",
                        "OK", "Ok", "Resume", "Back", "Skip", "Equip", "Tab"})
    if (name.find(n) != std::string::npos) return true;
  return false;
}

// Quitting ends the run; everything else is fair game.
bool LeftAlone(const SceneObject& o) { return o.name() == "ExitButton"; }

// Counts the object itself as well as everything below it, so an object with no children gives 1.
size_t TreeSize(const SceneObject& o) {
  size_t n = 1;
  for (const SceneObject* c : o.children()) n += TreeSize(*c);
  return n;
}

// The result depends on the order of the calls, so the same elements drawn in another order give
// another signature.
void Mix(uint64_t& h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

// Rounds to quarter units so that tiny drifts don't count as change: 10.3 and 10.4 both give 41,
// 10.5 gives 42. The step through a signed integer is needed because casting a negative float
// straight to unsigned is undefined.
uint64_t Quantised(float f) { return static_cast<uint64_t>(static_cast<int64_t>(f * 4.0f)); }

}  // namespace

Monkey::Monkey(World& world) : world_(world), trouble_(world.log()) {}

void Monkey::Start(uint64_t seed) {
  // Only the first call counts; a later one with another seed changes nothing and adds no second
  // listener.
  if (started_) return;
  started_ = true;
  seed_ = seed;
  random_.Seed(seed ^ 0x6d6f6e6b6579ull);
  // Without the saved balances the first change would be measured from zero, and the whole savings
  // would look like unexplained money.
  balance_[GlobalHandler::Coins] = GlobalHandler::SavedCash(world_);
  balance_[GlobalHandler::Diamonds] = GlobalHandler::SavedDiamond(world_);
  lastEventFrame_ = lastChangeFrame_ = world_.time().frameCount();
  // The listener holds this pointer, so the object has to stay at its address for as long as the
  // world can send events.
  world_.AddEventListener([this](const EngineEvent& e) { OnEvent(e); });
  world_.Get<UiModel>();
}

void Monkey::Fail(std::string what) {
  // The first failure is kept and later ones are dropped, since they may only follow from it.
  if (broken_) return;
  broken_ = Break{world_.time().frameCount(), std::move(what)};
}

void Monkey::OnEvent(const EngineEvent& e) {
  // Sounds are not progress: footsteps alone must not hide a stall.
  if (!started_ || e.kind == EventKind::StoreWrite || e.kind == EventKind::Sound) return;
  const uint64_t frame = world_.time().frameCount();
  lastEventFrame_ = frame;
  switch (e.kind) {
    case EventKind::CurrencyChange: {
      // The event carries the new balance, not the difference: a known 100 followed by 130 gives a
      // delta of 30. The change waits in unexplained_ until WatchMoney finds its cause.
      auto [it, fresh] = balance_.try_emplace(e.text, 0);
      const int64_t delta = e.value - it->second;
      it->second = e.value;
      if (delta != 0) unexplained_.push_back({frame, e.text, delta});
      break;
    }
    case EventKind::LevelOutcome:
      if (e.outcome == LevelOutcome::Up) {
        ++figures_.levelsWon;
        // A reward belongs to the level being played; one that arrives after it was left pays
        // for nothing on screen.
        if (!GamePlay::ins.ptr() || world_.activeSceneName() == "Menu")
          Fail("level " + std::to_string(e.value) + " was won outside its level (scene " + world_.activeSceneName() + ")");
        // An amount of 0 means the size of the reward is not checked; any gain in coins fits it.
        allowed_.push_back({frame, Cause::Reward, 0});
        wonThisLevel_ = true;
      } else {
        ++figures_.levelsLost;
      }
      break;
    case EventKind::SceneSwitch:
      if (e.text == "School") {
        ++figures_.levelsStarted;
        // A win counts for one level only, so WatchUnlocks needs a new one after each entry to
        // this scene.
        wonThisLevel_ = false;
      }
      break;
    case EventKind::AdShown: ++figures_.ads; break;
    default: break;
  }
}

void Monkey::Send(InputCommand c) {
  world_.Get<InputScriptPlayer>().Queue(c);
  // The command lands at the start of the next frame.
  script_ += FormatInputCommand(world_.time().frameCount() + 1, c);
  script_ += '\n';
  ++figures_.commands;
}

void Monkey::Key(const std::string& key, bool down) {
  InputCommand c;
  c.kind = down ? InputEvent::Kind::Press : InputEvent::Kind::Release;
  c.name = key;
  // held_ is updated as soon as the command is queued, one frame before the game sees it, so later
  // choices in the same frame already take it into account.
  Send(std::move(c));
  if (down) held_.insert(key);
  else held_.erase(key);
  ++figures_.keys;
}

void Monkey::Tap(Vec3 at) {
  // What the press will work, to know a purchase or a Next when it lands.
  UiModel& ui = world_.Get<UiModel>();
  ui.Build();
  if (Component* target = ui.PressTarget(at)) {
    if (LeftAlone(target->gameObject())) return;
    const std::string& name = target->gameObject().name();
    // WatchMoney and WatchUnlocks compare this with their own frame: a tap sent at the end of
    // frame 100 is credited in frame 101 and in no other.
    const uint64_t lands = world_.time().frameCount() + 1;
    if (name == "BuyButton") buyAppliedFrame_ = lands;
    if (name == "NextButton") nextAppliedFrame_ = lands;
  }
  InputCommand c;
  c.kind = InputEvent::Kind::Pointer;
  c.position = at;
  c.on = true;
  Send(c);
  c.on = false;
  Send(c);
  ++figures_.taps;
}

std::vector<SceneObject*> Monkey::PressableButtons() {
  UiModel& ui = world_.Get<UiModel>();
  ui.Build();
  std::vector<SceneObject*> out;
  for (const UiElement& e : ui.elements()) {
    auto* b = e.object->GetComponent<Button>();
    if (!b || !b->interactable || !b->enabled() || LeftAlone(*e.object)) continue;
    // A press at the button's own centre has to reach that button, which leaves out those covered
    // by something else.
    if (ui.PressTarget(e.rect.centre()) == b) out.push_back(e.object);
  }
  return out;
}

void Monkey::TapAButton(bool special) {
  std::vector<SceneObject*> buttons = PressableButtons();
  if (special) {
    std::vector<SceneObject*> some;
    for (SceneObject* b : buttons)
      if (Special(b->name())) some.push_back(b);
    // With no favoured button on screen, the choice falls back to all that can be pressed.
    if (!some.empty()) buttons.swap(some);
  }
  if (buttons.empty()) return;
  // The upper bound of Range must be exclusive here, or the index could run one past the end.
  SceneObject* b = buttons[static_cast<size_t>(random_.Range(0, static_cast<int>(buttons.size())))];
  if (auto rect = world_.Get<UiModel>().RectOf(*b)) Tap(rect->centre());
}

uint64_t Monkey::ScreenSignature() {
  UiModel& ui = world_.Get<UiModel>();
  ui.Build();
  // What lies under an opaque panel over the whole screen is not seen: a timer counting on
  // under a black cover is no way out.
  const auto& all = ui.elements();
  size_t from = 0;
  // Goes from the last element back, so the search ends at the topmost full cover. The cover
  // itself stays in the signature, with everything after it.
  for (size_t i = all.size(); i-- > 0;) {
    const Image* image = all[i].object->GetComponent<Image>();
    const Rect& r = all[i].rect;
    if (image && image->color.a >= 0.99f && r.x <= 1 && r.y <= 1 && r.x + r.w >= kUiReference.x - 1 &&
        r.y + r.h >= kUiReference.y - 1) {
      from = i;
      break;
    }
  }
  uint64_t h = all.size() - from;
  for (size_t i = from; i < all.size(); ++i) {
    const UiElement& e = all[i];
    Mix(h, KeyOf(*e.object));
    Mix(h, Quantised(e.rect.x));
    Mix(h, Quantised(e.rect.y));
    Mix(h, Quantised(e.rect.w));
    Mix(h, Quantised(e.rect.h));
    if (const Text* t = e.object->GetComponent<Text>()) Mix(h, std::hash<std::string>{}(t->text));
  }
  return h;
}

// Works in two stages. After kStallFrames with neither an event nor a change on screen it lists
// the ways out, then it tries one every kProbeFrames: escape first, then each listed button. With
// two buttons, probeNext_ runs through 0, 1 and 2, and reaching 3 means all have had their wait
// and the run fails.
void Monkey::WatchWayOut() {
  const uint64_t frame = world_.time().frameCount();
  const uint64_t signature = ScreenSignature();
  if (signature != lastSignature_) {
    lastSignature_ = signature;
    lastChangeFrame_ = frame;
  }
  const uint64_t lastSign = std::max(lastEventFrame_, lastChangeFrame_);
  if (probing_) {
    // Strictly later, because a probe lands in the frame after it was sent; a sign from the
    // sending frame can't be its result.
    if (lastSign > probeSince_) {
      probing_ = false;  // what it tried led somewhere
      return;
    }
    if (frame - probeSince_ < kProbeFrames) return;
    if (probeNext_ >= probeAt_.size() + 1) {
      std::string names = "Escape";
      for (const auto& n : probeNames_) names += ", " + n;
      Fail("a dead end in scene " + world_.activeSceneName() + ": nothing happened for " +
           std::to_string(kStallFrames) + " frames, and neither of what is on screen (" + names + ") led anywhere");
      return;
    }
    probeSince_ = frame;
    if (probeNext_ == 0) {
      Key("escape", true);
      escapeUp_ = "escape";
    } else {
      Tap(probeAt_[probeNext_ - 1]);
    }
    ++probeNext_;
    return;
  }
  if (frame - lastSign < kStallFrames) return;
  // Nothing has happened for a while: let go of everything and try each way out in turn.
  ++figures_.stalls;
  probing_ = true;
  probeSince_ = frame;
  probeNext_ = 0;
  // Loops over a copy because Key erases from held_ while the loop runs.
  for (const std::string& k : std::set<std::string>(held_)) Key(k, false);
  if (stickHeld_) {
    InputCommand c;
    c.kind = InputEvent::Kind::Pointer;
    c.finger = 1;
    c.position = stick_;
    c.on = false;
    Send(c);
    stickHeld_ = false;
  }
  if (background_) {
    InputCommand c;
    c.kind = InputEvent::Kind::Background;
    c.on = false;
    Send(c);
    background_ = false;
  }
  probeNames_.clear();
  probeAt_.clear();
  UiModel& ui = world_.Get<UiModel>();
  // The places are taken once for the whole round. A change on screen ends the probing, so they
  // aren't used on a different layout.
  for (SceneObject* b : PressableButtons()) {
    if (auto rect = ui.RectOf(*b)) {
      probeNames_.push_back(b->name());
      probeAt_.push_back(rect->centre());
    }
  }
}

// Pairs each balance change with a cause. Either may come first, so both are kept for two frames:
// a change from frame 100 can still be matched in 102 and fails the run in 103.
void Monkey::WatchMoney() {
  const uint64_t frame = world_.time().frameCount();
  // Pick-ups that went away this frame may have paid their value.
  std::map<uint64_t, int> now;
  for (vCashItem* c : world_.Live<vCashItem>()) now.emplace(KeyOf(c->gameObject()), c->value);
  // A pick-up known last frame and no longer live allows a gain of its value. If no gain follows,
  // the allowance simply expires.
  for (const auto& [id, value] : cashItems_)
    if (!now.count(id)) allowed_.push_back({frame, Cause::PickUp, value});
  cashItems_.swap(now);
  for (RaceHandler* r : world_.Every<RaceHandler>()) {
    const uint64_t id = KeyOf(r->gameObject());
    // insert succeeds only the first time, so a finished race pays once however long it stays
    // finished. The erase below lets the same handler pay again after a new race.
    if (r->finished() && racesFinished_.insert(id).second) allowed_.push_back({frame, Cause::Race, RaceHandler::kWinCash});
    if (!r->finished()) racesFinished_.erase(id);
  }
  if (buyAppliedFrame_ == frame) {
    allowed_.push_back({frame, Cause::Purchase, 0});
    ++figures_.buyPresses;
  }
  for (auto it = unexplained_.begin(); it != unexplained_.end();) {
    const Change& c = *it;
    // A purchase explains a fall in either currency, whatever its size. The other causes explain
    // only a gain in coins: +30 fits a pick-up of 30 or a reward, but not a pick-up of 25.
    auto fits = [&](const Allowance& a) {
      if (a.cause == Cause::Purchase) return c.delta < 0;
      return c.currency == GlobalHandler::Coins && c.delta > 0 && (a.amount == 0 || a.amount == c.delta);
    };
    auto found = std::find_if(allowed_.begin(), allowed_.end(), fits);
    if (found != allowed_.end()) {
      allowed_.erase(found);  // each cause explains one change
      it = unexplained_.erase(it);
      continue;
    }
    // The cause may show a frame later (a pick-up goes away at the end of its frame).
    if (frame - c.frame > 2) {
      Fail(c.currency + " changed by " + std::to_string(c.delta) + " in frame " + std::to_string(c.frame) +
           " with no reward, pick-up, race win or purchase to pay it");
      return;
    }
    ++it;
  }
  std::erase_if(allowed_, [&](const Allowance& a) { return frame - a.frame > 2; });
}

void Monkey::WatchUnlocks() {
  LevelManger* m = LevelManger::ins.ptr();
  if (!m || m->Levels.empty()) return;
  const auto count = static_cast<size_t>(std::count(m->Levels.begin(), m->Levels.end(), true));
  // The first count seen is only a baseline, since unlocked_ is still 0 then. After that a rise
  // must come in the very frame where the Next press lands.
  if (count > unlocked_ && unlocked_ > 0) {
    const uint64_t frame = world_.time().frameCount();
    if (nextAppliedFrame_ != frame || !wonThisLevel_)
      Fail("level " + std::to_string(count) + " was unlocked without Next after a won level");
  }
  unlocked_ = count;
}

void Monkey::WatchMenuReturns() {
  const std::string& scene = world_.activeSceneName();
  if (scene != scene_) {
    // Counting waits one frame after the menu is first seen: 2 drops to 1 in that frame and to 0
    // in the next. Arriving from "Loading" or at the start is no return, and another scene change
    // cancels the wait with -1.
    settle_ = scene == "Menu" && !scene_.empty() && scene_ != "Loading" ? 2 : -1;
    scene_ = scene;
  }
  if (settle_ < 0 || --settle_ > 0) return;
  settle_ = -1;
  ++figures_.menuReturns;
  size_t kept = 0;
  for (SceneObject* root : world_.Roots())
    if (world_.IsPersistent(*root)) kept += TreeSize(*root);
  // The first return sets the measure; each later one must find exactly as many persistent
  // objects, so a leak of one per round trip shows at the second return.
  if (!persistentAtMenu_) persistentAtMenu_ = kept;
  else if (kept != *persistentAtMenu_)
    Fail("back in the menu with " + std::to_string(kept) + " objects kept across scenes, " +
         std::to_string(*persistentAtMenu_) + " at the first return");
}

// Ends whatever is due first, then acts in about one frame of eight. The limits on r are running
// totals, so a branch's share is the gap to the limit before it: the stick, from 0.75 to 0.84,
// gets 9%.
void Monkey::Act() {
  const uint64_t frame = world_.time().frameCount();
  if (!escapeUp_.empty()) {
    Key(escapeUp_, false);
    escapeUp_.clear();
  }
  if (background_ && frame >= foregroundAt_) {
    InputCommand c;
    c.kind = InputEvent::Kind::Background;
    c.on = false;
    Send(c);
    background_ = false;
  }
  if (unfocused_ && frame >= focusAt_) {
    InputCommand c;
    c.kind = InputEvent::Kind::Focus;
    c.on = true;
    Send(c);
    unfocused_ = false;
  }
  if (stickHeld_) {
    InputCommand c;
    c.kind = InputEvent::Kind::Pointer;
    c.finger = 1;
    if (frame >= stickUntil_) {
      c.position = stick_;
      c.on = false;
      stickHeld_ = false;
      Send(c);
    } else if (random_.Value() < 0.1f) {
      // Offsets are taken from where the finger first went down, not from its last place, so it
      // can't wander further than 120 along either axis.
      c.position = {stick_.x + random_.Range(-120.0f, 120.0f), stick_.y + random_.Range(-120.0f, 120.0f), 0};
      c.on = true;
      Send(c);
    }
  }
  if (random_.Value() >= 0.12f) return;
  const float r = random_.Value();
  if (r < 0.20f) {
    TapAButton(true);
  } else if (r < 0.32f) {
    TapAButton(false);
  } else if (r < 0.52f) {
    const std::string key = kKeys[static_cast<size_t>(random_.Range(0, static_cast<int>(kKeys.size())))];
    // At most three keys are held at once, and a key already down isn't pressed again.
    if (!held_.count(key) && held_.size() < 3) Key(key, true);
  } else if (r < 0.70f) {
    if (!held_.empty()) {
      auto it = held_.begin();
      std::advance(it, random_.Range(0, static_cast<int>(held_.size())));
      Key(*it, false);
    }
  } else if (r < 0.75f) {
    Key("escape", true);
    // The next Act lets go of it, so outside of probing the press lasts a single frame.
    escapeUp_ = "escape";
  } else if (r < 0.84f) {
    if (!stickHeld_) {
      stick_ = {random_.Range(80.0f, 500.0f), random_.Range(60.0f, 360.0f), 0};
      stickUntil_ = frame + static_cast<uint64_t>(random_.Range(20, 240));
      stickHeld_ = true;
      InputCommand c;
      c.kind = InputEvent::Kind::Pointer;
      c.finger = 1;
      c.position = stick_;
      c.on = true;
      Send(c);
    }
  } else if (r < 0.95f) {
    Tap({random_.Range(0.0f, 1280.0f), random_.Range(0.0f, 720.0f), 0});
  } else if (r < 0.975f) {
    if (!background_) {
      InputCommand c;
      c.kind = InputEvent::Kind::Background;
      c.on = true;
      Send(c);
      background_ = true;
      foregroundAt_ = frame + static_cast<uint64_t>(random_.Range(2, 300));
      ++figures_.backgrounds;
    }
  } else if (!unfocused_) {
    InputCommand c;
    c.kind = InputEvent::Kind::Focus;
    c.on = false;
    Send(c);
    unfocused_ = true;
    focusAt_ = frame + static_cast<uint64_t>(random_.Range(2, 200));
    held_.clear();  // losing the focus lets go of every key and finger
    stickHeld_ = false;
  }
}

void Monkey::FrameEnd() {
  if (!started_ || broken_) return;
  figures_.frames = world_.time().frameCount();
  // Trouble lines come before the other checks, so the line itself becomes the reported reason
  // rather than something it led to.
  if (trouble_.lines().size() > troubleSeen_) {
    const std::string& line = trouble_.lines()[troubleSeen_];
    Fail("a trouble line (" + std::string(TroubleKindOf(line)) + "): " + line);
    return;
  }
  WatchMoney();
  WatchUnlocks();
  WatchMenuReturns();
  if (broken_) return;
  WatchWayOut();
  // No random input while probing, or its effects would be taken for those of the probe.
  if (!broken_ && !probing_) Act();
}

void EnableMonkey(World& world, uint64_t seed) {
  world.Get<Monkey>().Start(seed);
}

Monkey* MonkeyOf(World& world) { return world.TryGet<Monkey>(); }

}  // namespace recess
