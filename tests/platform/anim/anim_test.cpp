/*
 * Steps a World frame by frame and reads back what the Animator and Animation components made of
 * it. The Animator tests share one object, configured inside a batch so that it wakes with its
 * default state, parameters and transitions in place. They set a parameter, run a frame and then
 * check the state, because transitions are taken during frames. The Animation tests build their
 * own worlds and check clips against their lengths.
 */
#include <gtest/gtest.h>

#include "platform/anim/anim.h"

namespace recess::test {
namespace {

using States = std::vector<std::string>;

struct AnimatorTest : ::testing::Test {
  World w;
  Animator* anim = nullptr;
  void SetUp() override {
    w.BeginBatch();
    anim = w.CreateObject("hero").AddComponent<Animator>();
    anim->defaultState = "Idle";
    anim->parameters = {{"running", AnimParamKind::Bool, false, 0, 0},
                        {"speed", AnimParamKind::Float, false, 0.5f, 0},
                        {"jump", AnimParamKind::Trigger, false, 0, 0}};
    // Each row gives the state to leave, the state to enter, the parameter and the value it must
    // have. The empty first name matches whatever state is current, which is how Run reaches Jump
    // below.
    anim->transitions = {{"Idle", "Run", "running", true},
                         {"Run", "Idle", "running", false},
                         {"", "Jump", "jump", true}};
    w.EndBatch();
  }
};

TEST_F(AnimatorTest, ParametersReadBackWhatWasSet) {
  EXPECT_FALSE(anim->GetBool("running"));
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 0.5f) << "authored default";
  anim->SetBool("running", true);
  anim->SetFloat("speed", 2);
  // The fixture does not declare 'lives', yet 3 is read back: the write is kept as well as
  // reported.
  anim->SetInteger("lives", 3);
  EXPECT_TRUE(anim->GetBool("running"));
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 2);
  EXPECT_EQ(anim->GetInteger("lives"), 3);
  EXPECT_TRUE(w.log().Contains("no parameter 'lives'")) << "a name the controller lacks is reported";
  EXPECT_FALSE(anim->GetBool("missing"));
  EXPECT_EQ(anim->GetInteger("missing"), 0);
}

TEST_F(AnimatorTest, StatesFollowPlayAndTransitions) {
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->SetBool("running", true);
  w.Frame();
  EXPECT_EQ(anim->currentState(), "Run");
  w.Frame();
  EXPECT_EQ(anim->currentState(), "Run") << "no transition while the condition holds in the new state";

  anim->SetTrigger("jump");
  EXPECT_TRUE(anim->GetTrigger("jump"));
  w.Frame();
  EXPECT_EQ(anim->currentState(), "Jump");
  EXPECT_FALSE(anim->GetTrigger("jump")) << "the transition used the trigger up";
  w.Frame();
  EXPECT_EQ(anim->currentState(), "Jump");

  ASSERT_TRUE(TypeOf<Animator>().Call(*anim, "Play", OpArg{std::string("Idle")}));
  // Cleared before the frame runs, or the Idle to Run row would fire and leave Idle at once.
  anim->SetBool("running", false);
  w.Frame();
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_EQ(anim->stateHistory(), (States{"Idle", "Run", "Jump", "Idle"}));
}

TEST_F(AnimatorTest, StateTimeRunsWithGameTimeAndSpeed) {
  w.RunFrames(60);
  EXPECT_NEAR(anim->stateTime(), 1.0, 1e-4);
  anim->Play("Wave");
  anim->speed = 2;
  // The factors cancel: 60 frames are 1 s unscaled, 0.5 s of game time, and 1 s of state time at
  // speed 2. Play must also have restarted the clock, which already stood at 1 s.
  w.time().SetTimeScale(0.5f);
  w.RunFrames(60);
  EXPECT_NEAR(anim->stateTime(), 1.0, 1e-4);
}

// --- Animation -----------------------------------------------------------------------------

TEST(Animation, PlaysClipsForTheirLength) {
  World w;
  w.BeginBatch();
  auto* a = w.CreateObject("door").AddComponent<Animation>();
  a->clip = "Open";
  a->clips = {{"Open", 0.5f, false}, {"Sway", 0.2f, true}};
  w.EndBatch();
  EXPECT_TRUE(a->IsPlaying("Open")) << "plays its default clip when shown";
  // 29 frames are about 0.483 s of the 0.5 s clip, and two more make about 0.517 s. Frame 30,
  // where rounding could decide, is stepped over.
  w.RunFrames(29);
  EXPECT_TRUE(a->isPlaying());
  w.RunFrames(2);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(a->currentClip(), "Open");

  EXPECT_TRUE(a->Play("Sway"));
  w.RunFrames(100);
  EXPECT_TRUE(a->IsPlaying("Sway")) << "a looping clip keeps playing";

  EXPECT_FALSE(a->Play("Slam"));
  EXPECT_TRUE(w.log().Contains("no clip 'Slam'"));
  EXPECT_TRUE(a->IsPlaying("Sway")) << "an unknown clip leaves the current one";

  a->Stop();
  EXPECT_FALSE(a->isPlaying());
  // Without a name, Play returns to the default clip, not to Sway, which played last.
  EXPECT_TRUE(a->Play());
  EXPECT_TRUE(a->IsPlaying("Open"));
}

TEST(Animation, WithoutADefaultClipNothingPlays) {
  World w;
  auto* a = w.CreateObject("prop").AddComponent<Animation>();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(a->Play());
}

}  // namespace
}  // namespace recess::test
