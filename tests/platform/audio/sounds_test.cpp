// What the game hears of its sounds: the sound events a trace records, where a sound in the
// world is, what a footstep lands on, a stone coming down, and the music object's choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/music.h"
#include "platform/physics/rigidbody.h"

namespace recess::test {
namespace {

// The listener captures this, so a Heard has to stay at one address for as long as its world can
// still start sounds.
struct Heard {
  std::vector<std::string> sounds;
  explicit Heard(World& w) {
    w.AddEventListener([this](const EngineEvent& e) {
      if (e.kind == EventKind::Sound) sounds.push_back(e.text);
    });
  }
};

// Step has two clips, so playing it means choosing one; Tick has a single clip, so its sound is
// known beforehand.
struct Player {
  World w;
  SoundPlayer* player = nullptr;
  Player() {
    // The batch holds back waking until EndBatch, so the sound list is filled in before the
    // component wakes.
    w.BeginBatch();
    player = w.CreateObject("Sounds").AddComponent<SoundPlayer>();
    player->sounds = {{"Step", 1, 0, false, {"step_a", "step_b"}}, {"Tick", 1, 0, false, {"tick"}}};
    w.EndBatch();
  }
  // A destructor's body runs before the members are destroyed, so the static slot is emptied while
  // the world and its component still exist. Without this a later test could find a player left
  // over from this one.
  ~Player() { SoundPlayer::ins = Ref<SoundPlayer>(); }
};

TEST(SoundEvents, EveryVoiceStartedIsToldWithItsClipInOrder) {
  World w;
  Heard heard(w);
  auto& o = w.CreateObject("Radio");
  auto* src = o.AddComponent<AudioSource>();
  src->clip = "song";
  src->Play();
  // This goes to the audio system directly, with no AudioSource, and must be told like the others.
  w.Get<AudioSystem>().Play("beep", 1, false, "x");
  src->Play();  // again: a new voice, told again
  src->clip.clear();
  src->Play();  // no clip: nothing starts, nothing told
  EXPECT_EQ(heard.sounds, (std::vector<std::string>{"song", "beep", "song"}));
}

TEST(SoundEvents, TheHooksPickClipsWithoutMovingTheGamesRandomNumbers) {
  // The game's next draw is the same whether or not the engine's hooks played sounds in
  // between; the game's own PlayEffect calls keep drawing from it, as they always have.
  struct Case {
    const char* what;
    int hooks, ownCalls;
    bool sameDraw;
  };
  // The undisturbed row has to stay first: its draw is the one the later rows are compared with.
  const Case cases[] = {{"nothing", 0, 0, true}, {"hooks", 25, 0, true}, {"own calls", 0, 3, false}};
  uint32_t undisturbed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case starts the random sequence afresh; otherwise the draws could not
    // be compared.
    Player p;
    Heard heard(p.w);
    for (int i = 0; i < c.hooks; ++i) SoundPlayer::EffectAt("Step", {1, 0, 2});
    for (int i = 0; i < c.ownCalls; ++i) p.player->PlayEffect("Step");
    // Checks that the sounds really played. An unchanged draw would prove nothing if the hooks had
    // stayed silent.
    EXPECT_EQ(heard.sounds.size(), static_cast<size_t>(c.hooks + c.ownCalls));
    uint32_t draw = p.w.random().Next();
    if (c.hooks == 0 && c.ownCalls == 0) undisturbed = draw;
    else EXPECT_EQ(draw == undisturbed, c.sameDraw);
  }
}

TEST(SoundEvents, HooksWithoutASoundPlayerAreSilentAndHarmless) {
  World w;
  Heard heard(w);
  SoundPlayer::Effect("Coin");
  SoundPlayer::EffectAt("Coin", {0, 0, 0});
  EXPECT_TRUE(heard.sounds.empty());
}

TEST(SoundPlace, APointStaysWhereItWasAndAnObjectsVoiceFollowsIt) {
  Player p;
  AudioSystem& audio = p.w.Get<AudioSystem>();
  SoundPlayer::EffectAt("Tick", {4, 0, -2});
  auto& car = p.w.CreateObject("Car");
  auto* engine = car.AddComponent<AudioSource>();
  engine->clip = "engine";
  engine->loop = true;
  engine->spatial = true;
  engine->Play();
  auto& radio = p.w.CreateObject("Radio");
  auto* music = radio.AddComponent<AudioSource>();
  music->clip = "song";
  music->loop = true;
  music->Play();

  // Voices are listed in the order they started: 0 is the tick, 1 the engine, 2 the song. The size
  // is asserted because the indexes below rely on it.
  const auto& h = audio.history();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_TRUE(h[0].spatial);
  EXPECT_EQ(h[0].position, (Vec3{4, 0, -2}));
  // No frame runs between the move and the question, so the voice's place has to be current at
  // once, not only after the next update.
  car.SetPosition({10, 0, 3});
  Vec3 at;
  ASSERT_TRUE(audio.PositionOf(h[1].voice, at));
  EXPECT_EQ(at, (Vec3{10, 0, 3})) << "the engine moves with the car";
  EXPECT_FALSE(audio.PositionOf(h[2].voice, at)) << "music is not in the world";
  engine->Stop();
  EXPECT_FALSE(audio.PositionOf(h[1].voice, at)) << "a stopped voice is nowhere";
}

TEST(SoundPlace, TheSmallestSurfaceUnderFootDecidesAndFloorIsTheRest) {
  World w;
  // The size is the full width and depth around the object's position, not half of it. The object
  // is returned so that a test can hide or destroy it later.
  auto area = [&](const char* name, const char* surface, Vec3 at, Vec3 size) {
    auto& o = w.CreateObject(name);
    o.SetPosition(at);
    auto* s = o.AddComponent<SoundSurface>();
    s->surface = surface;
    s->size = size;
    return &o;
  };
  area("Ground", "grass", {0, 0, 0}, {90, 0, 90});
  // The yard covers x from -15 to 15 and z from -29 to -7, lying wholly inside the ground, which
  // reaches 45 each way. So (15, -7) is the yard's very corner, x 15.1 falls back to grass, and x
  // -45.5 is off both and gives floor.
  SceneObject* yard = area("Yard", "asphalt", {0, 0, -18}, {30, 0, 22});
  struct Case {
    Vec3 at;
    const char* surface;
  };
  const Case cases[] = {
      {{0, 0, 0}, "grass"},     {{0, 5, -18}, "asphalt"},  // height does not matter
      {{14.9f, 0, -8}, "asphalt"}, {{15, 0, -7}, "asphalt"} /* the edge belongs to it */, {{15.1f, 0, -8}, "grass"}, {{100, 0, 0}, "floor"}, {{-45.5f, 0, 0}, "floor"},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundSurface::At(w, c.at), c.surface) << c.at.x << " " << c.at.z;
  yard->SetActive(false);
  EXPECT_EQ(SoundSurface::At(w, {0, 0, -18}), "grass") << "a hidden surface is not under anyone's feet";
  // Destruction waits for the frame's end, hence the Frame before asking again; the lookup must
  // then manage without the yard altogether.
  w.Destroy(yard);
  w.Frame();
  EXPECT_EQ(SoundSurface::At(w, {0, 0, -18}), "grass");
}

TEST(SoundPlace, AStoneSoundsOnceWhenItComesDownToTheGround) {
  struct Case {
    const char* what;
    float startY;
    Vec3 velocity;
    size_t thuds;
  };
  const Case cases[] = {
      {"thrown from the hand", 1.2f, {0, 2, 5}, 1},
      {"already below the ground", -0.5f, {0, -1, 0}, 0},  // never came down from above
      {"thrown up high", 1.2f, {0, 12, 0}, 1},             // still once, however long it falls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p;
    p.player->sounds.push_back({"Thud", 1, 0, false, {"thud"}});
    Heard heard(p.w);
    auto& stone = p.w.CreateObject("Stone");
    stone.SetPosition({0, c.startY, 0});
    // Velocity and sound name are set inside the batch, so both are in place when the components
    // wake.
    p.w.BeginBatch();
    auto* body = stone.AddComponent<Rigidbody>();
    body->velocity = c.velocity;
    stone.AddComponent<ImpactSound>()->sound = "Thud";
    p.w.EndBatch();
    // With gravity near 9.8 the highest throw, 12 up from 1.2, lands after about 2.5 seconds. Four
    // seconds therefore cover each landing and leave time for a wrong second thud to show.
    p.w.RunSeconds(4);
    EXPECT_EQ(std::count(heard.sounds.begin(), heard.sounds.end(), "thud"), static_cast<long>(c.thuds));
  }
}

// --- the music object ---------------------------------------------------------------------

struct Music {
  World w;
  MusicChoice want;
  float playerVolume = 0.8f;
  SceneObject* object = nullptr;
  AudioSource* source = nullptr;
  // Declared after w, which it needs, and built before the constructor's body runs, so it also
  // hears the first piece start.
  Heard heard{w};
  Music() {
    // Both rules read the fixture's fields when called, so a test changes want or playerVolume and
    // runs a frame to see the effect.
    MusicRules& rules = MusicDirector::Rules(w);
    rules.choose = [this] { return want; };
    rules.volume = [this] { return playerVolume; };
    want = {"menu", ObjectId{}};
    w.BeginBatch();
    object = &w.CreateObject("Music");
    source = object->AddComponent<AudioSource>();
    auto* d = object->AddComponent<MusicDirector>();
    // Two moods share menu_theme, so a change of mood can be told apart from a change of clip.
    d->pieces = {{"menu", "menu_theme"}, {"fight", "fight"}, {"race", "race"}, {"shop", "menu_theme"}};
    d->volume = 0.5f;
    w.EndBatch();
    w.Frame();
  }
  // Makes an id with no object behind it: the same n is the same run, another n a new one.
  ObjectId Run(uint32_t n) { return ObjectId{n, 1}; }
};

TEST(MusicDirector, SwitchesPieceWhenTheMoodChangesAndKeepsItWhenNot) {
  Music m;
  EXPECT_EQ(m.heard.sounds, (std::vector<std::string>{"menu_theme"}));
  EXPECT_TRUE(m.source->isPlaying());
  EXPECT_TRUE(m.source->loop);
  m.w.RunFrames(5);
  EXPECT_EQ(m.heard.sounds.size(), 1u) << "the same mood does not start the piece again";
  m.want = {"fight", m.Run(1)};
  m.w.Frame();
  m.want = {"shop", m.Run(1)};  // another mood, the same piece: it goes on
  m.w.Frame();
  m.want = {"nothing here", m.Run(1)};
  m.w.Frame();
  EXPECT_EQ(m.heard.sounds, (std::vector<std::string>{"menu_theme", "fight", "menu_theme"}));
  EXPECT_FALSE(m.source->isPlaying()) << "a mood without a piece is silence";
  // The run is still 1, yet the music returns: silence for want of a piece does not count as the
  // game stopping it.
  m.want = {"race", m.Run(1)};
  m.w.Frame();
  EXPECT_EQ(m.heard.sounds.back(), "race");
}

TEST(MusicDirector, MusicTheGameStoppedStaysStoppedUntilANewRun) {
  Music m;
  m.want = {"fight", m.Run(1)};
  m.w.Frame();
  m.source->Stop();  // the level is won
  m.w.Frame();
  m.want = {"race", m.Run(1)};  // the mood moves on within the same level
  // Still run 1, so neither the new mood nor further frames may bring the music back.
  m.w.RunFrames(3);
  EXPECT_FALSE(m.source->isPlaying());
  EXPECT_EQ(m.heard.sounds, (std::vector<std::string>{"menu_theme", "fight"}));
  m.want = {"menu", ObjectId{}};  // back in the menu: a new run
  m.w.Frame();
  EXPECT_TRUE(m.source->isPlaying());
  EXPECT_EQ(m.heard.sounds.back(), "menu_theme");
}

TEST(MusicDirector, TheVolumeIsThePiecesOwnTimesThePlayersEveryFrame) {
  Music m;
  AudioSystem& audio = m.w.Get<AudioSystem>();
  // Looks up the newest voice at each call, so it would follow a change of piece.
  const auto voice = [&] { return audio.history().back().voice; };
  EXPECT_FLOAT_EQ(audio.VolumeOf(voice()), 0.5f * 0.8f);
  struct Case {
    float player, heard;
  };
  // The piece's own volume is 0.5, so 0.2 gives 0.1. A slider at 7 counts as 1 and gives 0.5,
  // while NAN counts as 0.
  for (const Case& c : {Case{0.2f, 0.1f}, Case{0, 0}, Case{1, 0.5f}, Case{7, 0.5f}, Case{NAN, 0}}) {
    m.playerVolume = c.player;
    m.w.Frame();
    EXPECT_FLOAT_EQ(audio.VolumeOf(voice()), c.heard) << "slider at " << c.player;
  }
  m.playerVolume = 0.6f;
  m.want = {"fight", m.Run(2)};
  m.w.Frame();
  // The history entry holds the volume the voice started with, here 0.5 * 0.6, so a start at
  // another volume corrected later in the frame would still show.
  EXPECT_FLOAT_EQ(audio.history().back().volume, 0.3f) << "a new piece starts at the volume already set";
}

}  // namespace
}  // namespace recess::test
