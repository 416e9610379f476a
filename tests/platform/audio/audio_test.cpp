/*
 * Checks how SoundPlayer turns named sounds into plays on the world's AudioSystem, and how an
 * AudioSource follows its clip and its object's active state. The tests call the component, step
 * the world and read the play history, where a dropped request shows as an entry that was not
 * added. Seeds, frame lengths and clip lengths are set wherever a result depends on them.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/audio/audio.h"

namespace recess::test {
namespace {

WorldOptions Options(uint64_t seed, double frameTime = 1.0 / 60) {
  WorldOptions o;
  o.seed = seed;
  o.frameTime = frameTime;
  return o;
}

struct SoundFixture : ::testing::Test {
  World w{Options(7, 0.05)};
  SoundPlayer* player = nullptr;
  SoundSettings settings;

  void SetUp() override {
    w.BeginBatch();
    player = w.CreateObject("Sounds").AddComponent<SoundPlayer>();
    // Each row holds the name, volume, minimum interval in seconds, whether it loops, and the
    // clips to pick from.
    player->sounds = {
        {"step", 0.8f, 0.25f, false, {"step_a", "step_b", "step_c"}},
        {"click", 1.0f, 0.0f, false, {"click"}},
        {"alarm", 0.5f, 0.0f, true, {"alarm_loop"}},
    };
    // The player goes on reading this object, so a test can change the volume later without
    // handing it over again.
    player->UseSettings(settings);
    w.EndBatch();
  }
  AudioSystem& audio() { return w.Get<AudioSystem>(); }
};

TEST_F(SoundFixture, MinimumIntervalDropsPlaysThatComeTooSoon) {
  struct Step {
    double after;  ///< seconds of frames run before the call
    bool plays;
  };
  // 0.05 s frames: the interval is 0.25 s.
  const Step steps[] = {{0, true}, {0, false}, {0.2, false}, {0.05, true}, {0.1, false}, {0.5, true}};
  // The interval counts from the last sound that played, not from the last call. By time since the
  // start: 0 s plays, 0 s and 0.2 s are dropped, 0.25 s plays, 0.35 s is dropped and 0.85 s plays.
  size_t expected = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.after);
    w.RunSeconds(s.after);
    player->PlayEffect("step");
    if (s.plays) ++expected;
    EXPECT_EQ(audio().history().size(), expected);
  }
  // Other items keep their own clocks.
  player->PlayEffect("click");
  // An interval of 0 lets both clicks through in the same frame.
  player->PlayEffect("click");
  EXPECT_EQ(audio().history().size(), expected + 2);
}

TEST_F(SoundFixture, IntervalRunsOnUnscaledTime) {
  w.time().SetTimeScale(0);  // paused
  player->PlayEffect("step");
  player->PlayEffect("step");
  // Game time stands still, but 0.3 s of unscaled time is past the 0.25 s interval. The first and
  // third calls play and the second is dropped, which gives 2.
  w.RunSeconds(0.3);
  player->PlayEffect("step");
  EXPECT_EQ(audio().history().size(), 2u) << "a paused game still lets the sound come back";
}

TEST_F(SoundFixture, UnknownNameIsLoggedAndNothingPlays) {
  player->PlayEffect("kaboom");
  EXPECT_TRUE(audio().history().empty());
  EXPECT_TRUE(w.log().Contains("unknown sound 'kaboom'"));
  ASSERT_TRUE(TypeOf<SoundPlayer>().Call(*player, "PlayEffect", OpArg{std::string("click")}));
  EXPECT_EQ(audio().CountPlayed("click"), 1u);
}

TEST_F(SoundFixture, PicksClipsWithTheWorldsSeededRandom) {
  auto picks = [](uint64_t seed) {
    // Hides the fixture's world, so the picks depend on the seed passed in and not on earlier
    // draws.
    World w{Options(seed)};
    auto* p = w.CreateObject("Sounds").AddComponent<SoundPlayer>();
    // The interval is 0 so that all 30 plays pass without a frame between them.
    p->sounds = {{"step", 1, 0, false, {"a", "b", "c"}}};
    std::vector<std::string> out;
    for (int i = 0; i < 30; ++i) p->PlayEffect("step");
    for (auto& played : w.Get<AudioSystem>().history()) out.push_back(played.clip);
    // The slot outlives this world; left set, the fixture's world would read a dead one at its end.
    SoundPlayer::ins = Ref<SoundPlayer>();
    return out;
  };
  auto first = picks(3);
  EXPECT_EQ(first, picks(3));
  EXPECT_NE(first, picks(4));
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(SoundFixture, EffectsVolumeComesFromTheSettingsEveryFrame) {
  settings.effectsVolume = 0.5f;
  w.Frame();
  player->PlayEffect("step");
  player->PlayEffect("alarm");
  ASSERT_EQ(audio().history().size(), 2u);
  EXPECT_FLOAT_EQ(audio().history()[0].volume, 0.8f * 0.5f);
  EXPECT_TRUE(player->IsLooping("alarm"));

  settings.effectsVolume = 0.2f;
  w.Frame();
  ASSERT_EQ(audio().history()[1].clip, "alarm_loop");
  // The alarm started at 0.5 * 0.5 = 0.25 and must fall to 0.5 * 0.2 = 0.1 while it plays, so the
  // voice is asked for its volume now.
  EXPECT_FLOAT_EQ(audio().VolumeOf(audio().history()[1].voice), 0.5f * 0.2f)
      << "a looping sound follows the setting";
  player->PlayEffect("click");
  EXPECT_FLOAT_EQ(audio().history().back().volume, 0.2f);

  player->PlayEffect("alarm");
  EXPECT_EQ(audio().CountPlayed("alarm_loop"), 1u) << "a loop already playing is not started twice";
  player->StopEffect("alarm");
  EXPECT_FALSE(player->IsLooping("alarm"));
}

TEST(SoundPlayerInstance, FirstOneIsTheInstance) {
  World w;
  // Outside a batch the component wakes as it is added, so this one takes the slot before the
  // second exists.
  auto* a = w.CreateObject("a").AddComponent<SoundPlayer>();
  w.CreateObject("b").AddComponent<SoundPlayer>();
  EXPECT_EQ(SoundPlayer::ins.ptr(), a);
  EXPECT_TRUE(w.log().Contains("second SoundPlayer"));
}

// --- AudioSource ---------------------------------------------------------------------------

TEST(AudioSource, PlaysOnShowEndsWithItsClipAndStopsWhenHidden) {
  World w{Options(1, 0.1)};
  w.Get<AudioSystem>().SetClipLength("bell", 0.35);
  auto& o = w.CreateObject("bell");
  // Holds back waking until the clip and playOnAwake are set; otherwise the source would wake with
  // nothing to play.
  w.BeginBatch();
  auto* src = o.AddComponent<AudioSource>();
  src->clip = "bell";
  src->playOnAwake = true;
  src->SetVolume(3);  // clamped
  w.EndBatch();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(w.Get<AudioSystem>().history().back().volume, 1);
  w.RunFrames(3);
  EXPECT_TRUE(src->isPlaying()) << "0.3 s of a 0.35 s clip";
  // The fourth frame brings it to 0.4 s, past the clip's 0.35 s.
  w.Frame();
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->Play();
  w.RunFrames(10);
  EXPECT_TRUE(src->isPlaying()) << "a loop runs until stopped";
  o.SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  o.SetActive(true);
  EXPECT_TRUE(src->isPlaying()) << "shown again: plays again";
  // Counts the first showing, the explicit Play and the second showing. The loop's own repeats
  // during the ten frames add nothing.
  EXPECT_EQ(w.Get<AudioSystem>().CountPlayed("bell"), 3u);
  src->Stop();
  EXPECT_EQ(w.Get<AudioSystem>().playingCount(), 0u);
}

}  // namespace
}  // namespace recess::test
