// The character and melee packages' sounds, as the frame loop plays them: footsteps by distance
// walked and by what is underfoot, an attack's swing and its landing, a fighter going down.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"
#include "platform/physics/collider.h"

namespace recess::test {
namespace {

struct Stage {
  World w;
  std::vector<std::pair<std::string, Vec3>> heard;  ///< clip and where
  Stage() {
    w.BeginBatch();
    auto* p = w.CreateObject("Sounds").AddComponent<SoundPlayer>();
    p->sounds = {{"StepFloor", 1, 0, false, {"step_floor"}}, {"StepGrass", 1, 0, false, {"step_grass"}},
                 {"StepAsphalt", 1, 0, false, {"step_asphalt"}}, {"Whoosh", 1, 0, false, {"whoosh"}},
                 {"Hit", 1, 0, false, {"hit"}},           {"Fall", 1, 0, false, {"fall"}}};
    w.EndBatch();
    w.AddEventListener([this](const EngineEvent& e) {
      if (e.kind == EventKind::Sound) heard.push_back({e.text, w.Get<AudioSystem>().history().back().position});
    });
  }
  ~Stage() { SoundPlayer::ins = Ref<SoundPlayer>(); }
  size_t Count(std::string_view clip) const {
    return static_cast<size_t>(std::count_if(heard.begin(), heard.end(), [&](const auto& h) { return h.first == clip; }));
  }
  CharacterController* Walker(const char* tag, Vec3 at = {}) {
    auto& o = w.CreateObject(tag);
    o.SetTag(tag);
    o.SetPosition(at);
    auto* cc = o.AddComponent<CharacterController>();
    cc->walkSpeed = 1.5f;
    cc->runSpeed = 4.5f;
    cc->walkByDefault = false;
    cc->maxStamina = cc->currentStamina = 1000;
    auto* in = o.AddComponent<MeleeInput>();
    in->useVertical = true;
    in->vertical = 1;  // a character without the player's tag keeps what it is given
    return cc;
  }
};

TEST(Footsteps, OneEveryStepLengthWalkedSoonerWhenRunningAndOnlyForThePlayerSide) {
  struct Case {
    const char* tag;
    bool run;
    size_t steps;  ///< in 3 s
  };
  // 3 s at 1.5 m/s is 4.5 m: ten steps of 0.45 m; running at 4.5 m/s, thirty.
  const Case cases[] = {{"CompanionAI", false, 10}, {"CompanionAI", true, 30}, {"Enemy", false, 0}, {"Enemy", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << (c.run ? " running" : " walking"));
    Stage s;
    CharacterController* cc = s.Walker(c.tag);
    cc->GetComponent<MeleeInput>()->sprint = c.run;
    s.w.RunSeconds(3.0 + 1e-6);
    EXPECT_EQ(s.Count("step_floor"), c.steps);
  }
}

TEST(Footsteps, ABodyHeldByAWallStopsStepping) {
  // A wall whose face (grown by the body's radius) is 1.5 m ahead: four steps of 0.45 m walked
  // (1.8 m would be the fourth; the third lands at 1.35 m), then the feet stand still.
  Stage s;
  auto& wall = s.w.CreateObject("Wall");
  wall.SetPosition({0, 1, 2.3f});
  auto* box = wall.AddComponent<BoxCollider>();
  box->size = {10, 2, 1};  // face at z 1.8, a body's centre stops at 1.5
  box->isStatic = true;
  wall.SetActive(false);  // the shape is taken as the collider is switched on
  wall.SetActive(true);
  s.Walker("CompanionAI");
  s.w.RunSeconds(3.0 + 1e-6);
  EXPECT_EQ(s.Count("step_floor"), 3u);
  ASSERT_NE(s.w.Find("CompanionAI"), nullptr);
  EXPECT_NEAR(s.w.Find("CompanionAI")->position().z, 1.5f, 1e-3f);
}

TEST(Footsteps, SoundLikeWhatIsUnderfootWhereTheyFall) {
  Stage s;
  auto& grass = s.w.CreateObject("Lawn");
  grass.SetPosition({0, 0, 5});
  auto* g = grass.AddComponent<SoundSurface>();
  g->surface = "grass";
  g->size = {10, 0, 4};  // z from 3 to 7
  auto& road = s.w.CreateObject("Road");
  road.SetPosition({0, 0, 9});
  auto* r = road.AddComponent<SoundSurface>();
  r->surface = "asphalt";
  r->size = {10, 0, 4};  // z from 7 to 11
  s.Walker("CompanionAI");
  s.w.RunSeconds(8);  // 12 m along +z
  ASSERT_FALSE(s.heard.empty());
  for (const auto& [clip, at] : s.heard) {
    const char* want = at.z <= 3 ? "step_floor" : at.z <= 7 ? "step_grass" : at.z <= 11 ? "step_asphalt" : "step_floor";
    EXPECT_EQ(clip, want) << "at z " << at.z;
  }
  EXPECT_GT(s.Count("step_grass"), 5u);
  EXPECT_GT(s.Count("step_asphalt"), 5u);
}

TEST(FightSounds, ASwingWhooshesAHitLandsOnTheOneHitAndTheBeatenFall) {
  Stage s;
  auto fighter = [&](const char* name, const char* tag, Vec3 at) {
    auto& o = s.w.CreateObject(name);
    o.SetTag(tag);
    o.SetPosition(at);
    auto* cc = o.AddComponent<CharacterController>();
    cc->maxHealth = 20;
    cc->currentHealth = 20;
    auto* mm = o.AddComponent<MeleeManager>();
    mm->damage = 10;
    mm->reach = 2;
    mm->attackCooldown = 0.5f;
    return mm;
  };
  MeleeManager* player = fighter("Hero", "Player", {0, 0, 0});
  fighter("Bully", "Enemy", {0, 0, 1.5f});
  s.w.Frame();

  player->PerformAttack();  // in reach: a swing, a hit at the bully, no fall yet
  ASSERT_EQ(s.heard.size(), 2u);
  EXPECT_EQ(s.heard[0].first, "whoosh");
  EXPECT_EQ(s.heard[0].second, (Vec3{0, 0, 0})) << "the swing is heard where the attacker stands";
  EXPECT_EQ(s.heard[1].first, "hit");
  EXPECT_EQ(s.heard[1].second, (Vec3{0, 0, 1.5f})) << "the blow lands on the one hit";

  player->PerformAttack();  // within the cooldown: nothing at all
  EXPECT_EQ(s.heard.size(), 2u);

  s.w.RunSeconds(0.6);
  player->PerformAttack();  // the second blow beats the bully
  EXPECT_EQ(s.Count("fall"), 1u);
  s.w.RunSeconds(0.6);
  player->PerformAttack();  // a swing at the fallen: air only, and no second fall
  EXPECT_EQ(s.Count("whoosh"), 3u);
  EXPECT_EQ(s.Count("hit"), 2u);
  EXPECT_EQ(s.Count("fall"), 1u);
}

}  // namespace
}  // namespace recess::test
