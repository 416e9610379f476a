/*
 * Decides what each character wears and which clip its body plays. A Wardrobe is read from a JSON
 * file and then answers lookups. CharacterAnimator keeps one Track per character: Update moves the
 * clip times on, lets Pick choose a clip from the game's state and crosses over to it through
 * Switch, and PoseOf turns the resulting CharacterAnim into joint poses. Call EndFrame once after
 * the frame's Updates, since it drops the tracks that none of them touched.
 */
#include "app/window/character_look.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/anim/anim.h"
#include "platform/core/world.h"
#include "platform/packages/actions.h"
#include "platform/packages/character.h"
#include "platform/packages/dialogue.h"
#include "platform/packages/melee.h"
#include "platform/physics/rigidbody.h"

namespace recess::window {

namespace {

// Ignores case and finds `word` inside longer words too: "sit" is found in "Visitor". An empty
// word is refused first, because std::search would find it in any text that is not empty.
bool HasWord(const std::string& text, const std::string& word) {
  if (word.empty()) return false;
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

// Keeps the generation beside the index, so an object that takes over an index under a new
// generation does not inherit the old one's track.
uint64_t KeyOf(const SceneObject& o) { return (uint64_t{o.id().index} << 32) | o.id().generation; }

}  // namespace

// Stops at the first problem and returns nothing but the reason in `error`, so a caller never gets
// a half-read wardrobe.
std::optional<Wardrobe> Wardrobe::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, broken JSON comes back as a discarded value, which the first check
  // below turns into an error.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return std::nullopt;
  };
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  if (!doc.contains("model") || !doc["model"].is_string()) return fail("\"model\": a file name expected");
  if (!doc.contains("rules") || !doc["rules"].is_array()) return fail("\"rules\": a list expected");
  Wardrobe w;
  w.model = doc["model"].get<std::string>();
  if (doc.contains("wearables")) {
    if (!doc["wearables"].is_string()) return fail("\"wearables\": a file name expected");
    w.itemsModel = doc["wearables"].get<std::string>();
  }
  if (doc.contains("items")) {
    if (!doc["items"].is_object()) return fail("\"items\": an object of scene object name to mesh expected");
    if (w.itemsModel.empty()) return fail("\"items\" without \"wearables\"");
    for (const auto& [object, mesh] : doc["items"].items()) {
      if (!mesh.is_string()) return fail("items[\"" + object + "\"]: a mesh name expected");
      w.items[object] = mesh.get<std::string>();
    }
  }
  if (doc.contains("held")) {
    if (!doc["held"].is_object()) return fail("\"held\": an object of clip name to {mesh, bone} expected");
    if (w.itemsModel.empty()) return fail("\"held\" without \"wearables\"");
    for (const auto& [clip, h] : doc["held"].items()) {
      if (!h.is_object() || !h.contains("mesh") || !h["mesh"].is_string() || !h.contains("bone") || !h["bone"].is_string() ||
          h["mesh"].get<std::string>().empty() || h["bone"].get<std::string>().empty())
        return fail("held[\"" + clip + "\"]: {\"mesh\": NAME, \"bone\": NAME} expected");
      w.held[clip] = {h["mesh"].get<std::string>(), h["bone"].get<std::string>()};
    }
  }
  // Counts from 0, so "rules[2]" in a message is the third rule of the list.
  size_t i = 0;
  for (const auto& r : doc["rules"]) {
    const std::string at = "rules[" + std::to_string(i++) + "]";
    if (!r.is_object()) return fail(at + ": an object expected");
    WearRule rule;
    auto text = [&](const char* key, std::string& out) {
      if (!r.contains(key)) return true;
      if (!r[key].is_string()) return false;
      out = r[key].get<std::string>();
      return true;
    };
    if (!text("name", rule.name) || !text("nameHas", rule.nameHas) || !text("tag", rule.tag) || !text("clip", rule.clip))
      return fail(at + ": name, nameHas, tag and clip are texts");
    rule.any = r.contains("any") && r["any"].is_boolean() && r["any"].get<bool>();
    if (!rule.any && rule.name.empty() && rule.nameHas.empty() && rule.tag.empty())
      return fail(at + ": matches nothing (no name, nameHas, tag or any)");
    if (r.contains("mesh") && r["mesh"].is_string()) rule.meshes.push_back(r["mesh"].get<std::string>());
    if (r.contains("meshes") && r["meshes"].is_array())
      for (const auto& m : r["meshes"])
        if (m.is_string()) rule.meshes.push_back(m.get<std::string>());
    if (rule.meshes.empty()) return fail(at + ": \"mesh\" or \"meshes\" expected");
    if (r.contains("scale")) {
      if (!r["scale"].is_number() || r["scale"].get<double>() < 0.2 || r["scale"].get<double>() > 5)
        return fail(at + ": \"scale\" is a number from 0.2 to 5");
      rule.scale = r["scale"].get<float>();
    }
    w.rules.push_back(std::move(rule));
  }
  return w;
}

// Rules are tried in file order and the first that fits wins, so special ones belong before
// general ones. The conditions a rule gives must all hold; empty ones are passed over. An `any`
// rule fits even if it also gives a name, so no rule after it is reached.
const WearRule* Wardrobe::Match(const SceneObject& o) const {
  for (const WearRule& r : rules) {
    if (r.any) return &r;
    if (!r.name.empty() && o.name() != r.name) continue;
    if (!r.nameHas.empty() && !HasWord(o.name(), r.nameHas)) continue;
    if (!r.tag.empty() && o.tag() != r.tag) continue;
    return &r;
  }
  return nullptr;
}

const std::string* Wardrobe::ItemFor(const std::string& objectName) const {
  auto it = items.find(objectName);
  return it == items.end() ? nullptr : &it->second;
}

const Wardrobe::Held* Wardrobe::HeldFor(const std::string& clip) const {
  auto it = held.find(clip);
  return it == held.end() ? nullptr : &it->second;
}

// Leaves the result in `pose`; `scratch` is only working space. A clip the file lacks gives the
// rest pose, and without a clip to blend from the new pose stands as it is. The blend ends up in
// `scratch`, hence the swap at the end.
void PoseOf(const ModelFile& file, const CharacterAnim& anim, std::vector<JointPose>& pose,
            std::vector<JointPose>& scratch) {
  const int a = file.Clip(anim.clip);
  if (a < 0) {
    pose.resize(file.joints.size());
    for (size_t i = 0; i < pose.size(); ++i) pose[i] = file.joints[i].rest;
  } else {
    SampleClip(file, file.clips[size_t(a)], anim.time, anim.loop, pose);
  }
  const int b = anim.from.empty() ? -1 : file.Clip(anim.from);
  if (b < 0 || anim.blend >= 1) return;
  // A one-shot blended out of stays at its end: looped, a punch or a fall would start again.
  SampleClip(file, file.clips[size_t(b)], anim.fromTime, anim.fromLoop, scratch);
  BlendPoses(scratch, pose, anim.blend);
  pose.swap(scratch);
}

// A clip of unknown length counts as half a second, so a one-shot without an entry still comes to
// an end.
float ClipLengths::Of(const std::string& clip) const {
  auto it = seconds.find(clip);
  return it == seconds.end() ? 0.5f : it->second;
}

// The order settles names that hold several words: "SadIdle" gives "sad", while "Idle" alone gives
// "cheer". An empty result means the action has no clip.
std::string ClipForAction(const std::string& action) {
  if (HasWord(action, "clean") || HasWord(action, "sweep")) return "sweep";
  if (HasWord(action, "paint")) return "paint";
  if (HasWord(action, "sad")) return "sad";
  if (HasWord(action, "idle") || HasWord(action, "cheer")) return "cheer";
  if (HasWord(action, "talk")) return "talk";
  if (HasWord(action, "homework") || HasWord(action, "write")) return "write";
  if (HasWord(action, "sit")) return "sit";
  return {};
}

CharacterAnimator::CharacterAnimator(World& world) : world_(world), wins_(std::make_shared<int>(0)) {
  // The counter outlives this animator if need be: the listener only holds it.
  world.AddEventListener([wins = wins_](const EngineEvent& e) {
    if (e.kind == EventKind::LevelOutcome && e.outcome == LevelOutcome::Up) ++*wins;
  });
}

// Asking for the clip already playing changes nothing, so it runs on instead of starting again. A
// switch in the middle of a blend fades from the newer clip; the older one is dropped.
void CharacterAnimator::Switch(Track& t, const std::string& clip, bool loop) {
  CharacterAnim& a = t.anim;
  if (a.clip == clip) return;
  if (!a.clip.empty()) {
    a.from = a.clip;
    a.fromTime = a.time;
    a.fromLoop = a.loop;
    a.blend = 0;
  }
  a.clip = clip;
  a.time = 0;
  a.loop = loop;
}

// Works down a ladder where the first that applies wins: death, a one-shot, the cheer, an action's
// clip, talking, moving, resting. An early return also leaves the steps below it undone for that
// frame, so an action used during a punch is noticed when the punch is over.
std::string CharacterAnimator::Pick(SceneObject& c, Track& t, const std::string& resting, const ClipLengths& lengths,
                                    float dt) {
  // How fast it goes over the ground, smoothed a little (a frame's step is uneven).
  Vec3 d = c.position() - t.last;
  // Height is left out, so falling or rising on the spot does not count as walking.
  d.y = 0;
  const float moved = t.seen ? d.Length() : 0;
  t.last = c.position();
  const bool firstLook = !t.seen;
  t.seen = true;
  // At dt = 1/60 a step of 0.05 gives 3 per second, and a fifth of the difference is taken: from
  // rest, speed becomes 0.6. The cap of 1 keeps a long frame from overshooting.
  if (dt > 0 && moved < 2) t.speed += (moved / dt - t.speed) * std::min(1.0f, dt * 12);  // a jump is no step
  const auto* health = c.GetComponent<HealthController>();
  const bool dead = health && health->isDead;
  const auto* cc = dynamic_cast<const CharacterController*>(health);

  // Dead: fall, then lie still. Revived: get up.
  if (dead) {
    t.wasDead = true;
    t.oneShot.clear();
    t.activity.clear();
    if (t.anim.clip == "lie" || (t.anim.clip == "fall" && t.anim.time >= lengths.Of("fall"))) return "lie";
    // A character already dead when first seen lies at once; only a death that was watched shows
    // the fall.
    return firstLook ? "lie" : "fall";
  }
  if (t.wasDead) {
    t.wasDead = false;
    // Set before the health check on purpose: t.health still dates from before the death, and a
    // lower health after reviving would otherwise show as a hit.
    t.oneShot = "get_up";
  }
  // Damage taken (health down without dying).
  if (health) {
    // A hit does not break into a one-shot under way, while a punch or throw below replaces it.
    if (t.health >= 0 && health->currentHealth < t.health - 1e-3f && t.oneShot.empty()) t.oneShot = "hit";
    t.health = health->currentHealth;
  }
  // An attack: the fists take turns; a stone leaves the hand at the character's stone point.
  if (auto* melee = c.GetComponent<MeleeManager>()) {
    // Taking turns also matters to Switch, which ignores a clip that is already playing: a second
    // punch of the same name would not start afresh.
    if (melee->attackCount() > t.attacks) t.oneShot = (t.punches++ % 2) ? "punch_b" : "punch_a";
    t.attacks = melee->attackCount();
  }
  if (const SceneObject* point = c.Find("StonePos")) {
    for (Rigidbody* body : world_.Live<Rigidbody>()) {
      const SceneObject& stone = body->gameObject();
      const uint64_t key = KeyOf(stone);
      if (body->isKinematic || stone.parent() || std::find(t.stones.begin(), t.stones.end(), key) != t.stones.end()) continue;
      if ((stone.position() - point->position()).Length() > 1.0f) continue;
      // Remembered so that a stone still near the hand next frame is not a second throw; the
      // latest 16 are enough to keep the list short.
      t.stones.push_back(key);
      if (t.stones.size() > 16) t.stones.erase(t.stones.begin());
      t.oneShot = "throw";
    }
  }
  if (!t.oneShot.empty()) {
    // The time counts only once the one-shot is the clip playing; before that it belongs to the
    // clip being left.
    if (t.anim.clip != t.oneShot || t.anim.time < lengths.Of(t.oneShot)) return t.oneShot;
    t.oneShot.clear();
  }
  // The action spot used last (the player): its clip, until it walks off or time is up.
  if (auto* handler = c.GetComponent<ActionHandler>()) {
    int uses = 0;
    ActionTrigger* used = nullptr;
    for (ActionTrigger* trigger : world_.Every<ActionTrigger>()) {
      uses += trigger->useCount();
      if (trigger->useCount() > 0 && (!used || trigger == handler->currentTrigger())) used = trigger;
    }
    // A negative count means none was taken yet, so uses from before the first look start nothing.
    if (t.actionUses >= 0 && uses > t.actionUses && used) {
      t.activity = ClipForAction(used->actionName);
      t.activityLeft = kActivitySeconds;
    }
    t.actionUses = uses;
  }
  if (*wins_ > t.wins) {
    if (c.tag() == "Player") t.cheerLeft = 3;
    t.wins = *wins_;
  }
  const bool moving = t.speed > 0.3f;
  t.activityLeft -= dt;
  t.cheerLeft -= dt;
  // Walking ends an activity for good, but only hides the cheer: its three seconds run on, and a
  // player who stops after two still cheers for one.
  if (moving || t.activityLeft <= 0) t.activity.clear();
  if (!moving && t.cheerLeft > 0) return "cheer";
  if (!t.activity.empty()) return t.activity;
  // In a conversation: the one speaking, and the player.
  if (DialogueManager* dm = DialogueManager::ins.ptr(); dm && dm->current() && !moving) {
    const std::string speaker = dm->speaker();
    if (c.tag() == "Player" || (!speaker.empty() && HasWord(c.name(), speaker))) return "talk";
  }
  if (auto* animator = c.GetComponent<Animator>(); animator && animator->GetBool("isTalk") && !moving) return "talk";
  if (moving) return (cc && cc->isRunning()) || t.speed > 3.2f ? "run" : "walk";
  return resting.empty() ? "idle" : resting;
}

void CharacterAnimator::Update(SceneObject& c, const std::string& resting, const ClipLengths& lengths, float dt) {
  Track& t = tracks_[KeyOf(c)];
  t.touched = true;
  CharacterAnim& a = t.anim;
  // Times move on before Pick, which compares them with the clip lengths to see whether a one-shot
  // or the fall is over.
  a.time += dt;
  a.fromTime += dt;
  a.blend = std::min(1.0f, a.blend + (dt > 0 ? dt / kBlendSeconds : 0));
  if (a.blend >= 1) a.from.clear();
  const std::string clip = Pick(c, t, resting, lengths, dt);
  // A one-shot that Pick can return must be named here too, or it would loop.
  static const char* kOnce[] = {"punch_a", "punch_b", "throw", "hit", "fall", "get_up"};
  const bool once = std::any_of(std::begin(kOnce), std::end(kOnce), [&](const char* k) { return clip == k; });
  if (a.clip.empty()) {
    // The first clip has nothing to blend from, so it starts fully blended in.
    a.clip = clip, a.loop = !once, a.blend = 1;
  } else if (clip != a.clip) {
    Switch(t, clip, !once);
  } else if (once && a.time >= lengths.Of(clip) && clip == t.oneShot) {
    a.time = lengths.Of(clip);
  }
}

// A character left out for one frame loses its track, and with it the remembered health, attacks
// and stones; its next Update is a first look again.
void CharacterAnimator::EndFrame() {
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    if (!it->second.touched) {
      it = tracks_.erase(it);
      continue;
    }
    it->second.touched = false;
    ++it;
  }
}

// Null for a character without a track. Don't keep the pointer past EndFrame, which may erase what
// it points to.
const CharacterAnim* CharacterAnimator::StateOf(const SceneObject& c) const {
  auto it = tracks_.find(KeyOf(c));
  return it == tracks_.end() ? nullptr : &it->second.anim;
}

}  // namespace recess::window
