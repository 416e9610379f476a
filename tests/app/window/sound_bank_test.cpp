// The window's sounds: the bundled files as the device will hear them, decoded by stb_vorbis
// and mixed; a broken file beside them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/window/audio_out.h"
#include "app/window/sound_bank.h"
#include "tests/support/temp_dir.h"

namespace recess::window {
namespace {

const std::string kSounds = std::string(RECESS_CONTENT_DIR) + "/sounds";

TEST(SoundBank, EffectsAreDecodedAtLoadMusicIsStreamedAndAllFitTheBudget) {
  SoundBank bank;
  std::vector<std::string> problems;
  size_t n = bank.Load(kSounds, AudioOut::kRate, problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(n, 30u);
  for (const char* music : {"menu_theme", "school_calm", "fight", "race", "finale"}) {
    SCOPED_TRACE(music);
    EXPECT_TRUE(bank.Streamed(music));
    EXPECT_EQ(bank.Decoded(music), nullptr);
    EXPECT_NE(bank.OpenStream(music), nullptr);
  }
  for (const char* effect : {"click", "hit", "engine", "cheer", "bell"}) {
    SCOPED_TRACE(effect);
    EXPECT_FALSE(bank.Streamed(effect));
    ASSERT_NE(bank.Decoded(effect), nullptr);
    EXPECT_EQ(bank.Decoded(effect)->channels, 1) << "mono, so the world can pan it";
  }
  EXPECT_NEAR(bank.Decoded("cheer")->frames() / double(AudioOut::kRate), 2.2, 0.01);
  EXPECT_LT(bank.bytes(), 10u << 20) << "all audio in memory, decoded effects and compressed music";
}

TEST(SoundBank, ABrokenOrForeignFileIsNamedAndLeftOut) {
  testing::TempDir dir;
  std::filesystem::copy_file(kSounds + "/click.ogg", dir.path() / "click.ogg");
  std::ofstream(dir.path() / "junk.ogg") << "not a sound at all";
  {
    std::ifstream in(kSounds + "/coin.ogg", std::ios::binary);
    std::vector<char> half((std::istreambuf_iterator<char>(in)), {});
    half.resize(half.size() / 8);
    std::ofstream(dir.path() / "cut.ogg", std::ios::binary).write(half.data(), static_cast<long>(half.size()));
  }
  SoundBank bank;
  std::vector<std::string> problems;
  bank.Load(dir.path().string(), AudioOut::kRate, problems);
  EXPECT_TRUE(bank.Has("click"));
  EXPECT_FALSE(bank.Has("junk"));
  auto named = [&](const char* file) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(file) != p.npos; });
  };
  EXPECT_TRUE(named("junk.ogg"));
  EXPECT_FALSE(named("click.ogg"));
  // A file cut short still gives what it has, or is left out: never a crash.
  if (bank.Has("cut")) {
    EXPECT_NE(bank.Decoded("cut"), nullptr);
  }

  SoundBank wrongRate;
  problems.clear();
  wrongRate.Load(kSounds, 48000, problems);
  EXPECT_FALSE(wrongRate.Has("click")) << "no resampler: a file at another rate is not played too fast";
  EXPECT_NE(problems.front().find("44100 Hz"), std::string::npos);
}

// Music looping in the mixer as the device pulls it, across the piece's own loop point: the
// join must not step where the music was not already going.
TEST(SoundBank, EachPieceLoopsInTheMixerWithoutAJumpOrAGap) {
  SoundBank bank;
  std::vector<std::string> problems;
  bank.Load(kSounds, AudioOut::kRate, problems);
  for (const char* music : {"menu_theme", "school_calm", "fight", "race", "finale"}) {
    SCOPED_TRACE(music);
    // The piece's length, from a decoder of its own.
    auto probe = bank.OpenStream(music);
    std::vector<float> scratch(2 * 4096);
    size_t length = 0;
    for (size_t n; (n = probe->Read(scratch.data(), 4096)) > 0;) length += n;
    ASSERT_GT(length, size_t(60 * AudioOut::kRate)) << "at least a minute before it loops";

    audio::Mixer m;
    m.Play(1, bank.OpenStream(music), {1, 1}, true);
    std::vector<float> block(2 * AudioOut::kBufferFrames);
    std::vector<float> around;  // stereo frames from 64 before the join to 64 after
    for (size_t at = 0; at < length + 64; at += AudioOut::kBufferFrames) {
      m.Mix(block.data(), AudioOut::kBufferFrames);
      for (size_t i = 0; i < AudioOut::kBufferFrames; ++i)
        if (at + i + 64 >= length && at + i < length + 64) around.insert(around.end(), {block[2 * i], block[2 * i + 1]});
    }
    ASSERT_EQ(around.size(), 2u * 128);
    float worst = 0, after = 0;
    for (size_t i = 2; i < 128; ++i)
      for (size_t c = 0; c < 2; ++c) {
        float step = std::fabs(around[2 * i + c] - (2 * around[2 * (i - 1) + c] - around[2 * (i - 2) + c]));
        if (i == 64 || i == 65) worst = std::max(worst, step);  // the first two frames after the join
      }
    for (size_t i = 64; i < 128; ++i) after += std::fabs(around[2 * i]) + std::fabs(around[2 * i + 1]);
    EXPECT_LT(worst, 0.02f) << "a click at the loop";
    EXPECT_EQ(m.voiceCount(), 1u) << "still playing after the join";
    EXPECT_GT(after / 128, 0.001f) << "no silence after the join";
  }
}

TEST(AudioOutPlace, DistanceAndSideFromTheListener) {
  const Vec3 ear{0, 0, 0}, right{1, 0, 0};
  struct Case {
    Vec3 at;
    float left, right;
  };
  const Case cases[] = {
      {{0, 0, 5}, 1, 1},                       // in front, near: full in both ears
      {{AudioOut::kNear, 0, 0}, 0.2f, 1},      // to the right at the near edge: balanced 0.8 right
      {{-4, 0, 0}, 1, 0.2f},                   // to the left
      {{0, 0, 16}, 0.5f, 0.5f},                // twice the near distance: half
      {{0, 0, AudioOut::kFar}, 0, 0},          // silent from the far distance on
      {{0, 0, 200}, 0, 0},
      {{0, 0, 0}, 1, 1},                       // on the listener: no side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << " " << c.at.z);
    audio::Gains g = AudioOut::InWorld(1, c.at, ear, right);
    EXPECT_NEAR(g.left, c.left, 1e-5f);
    EXPECT_NEAR(g.right, c.right, 1e-5f);
  }
  // The listener elsewhere, turned: what counts is where the sound is from the listener.
  audio::Gains moved = AudioOut::InWorld(1, {30, 0, 36}, {30, 0, 20}, {0, 0, -1});
  EXPECT_NEAR(moved.left, 0.5f, 1e-5f) << "16 m off, on the listener's left: half, and the left ear";
  EXPECT_NEAR(moved.right, 0.2f * 0.5f, 1e-5f);
  audio::Gains far = AudioOut::InWorld(1, {0, 0, 50}, ear, right);
  EXPECT_GT(far.left, 0) << "fading over the last quarter, not cut";
  EXPECT_LT(far.left, AudioOut::kNear / 50.0f);
}

// The device fed through SDL's disk driver, as the CI's minute of the yard fight is: an effect
// with a file and a clip without one (a tone) both come out.
TEST(AudioOutDevice, WhatTheGamePlaysReachesTheDevice) {
  testing::TempDir dir;
  const std::string raw = (dir.path() / "out.raw").string();
  struct Env {
    Env(const char* k, const char* v) : key(k) { setenv(k, v, 1); }
    ~Env() { unsetenv(key); }
    const char* key;
  } driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", raw.c_str());
  struct Case {
    const char* clip;
    float loudest;  ///< at least
  };
  std::vector<float> peaks;
  for (const Case& c : {Case{"hit", 0.1f}, Case{"no_such_clip", 0.05f}, Case{nullptr, 0}}) {
    SCOPED_TRACE(c.clip ? c.clip : "nothing");
    {
      AudioOut out;
      std::string why;
      if (!out.Open(why)) GTEST_SKIP() << "no disk audio: " << why;
      out.LoadSounds(kSounds);
      World w;
      if (c.clip) w.Get<AudioSystem>().Play(c.clip, 1, false, "test");
      out.Sync(w);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4u * 2 * AudioOut::kBufferFrames) << "the device was fed";
    const float* s = reinterpret_cast<const float*>(bytes.data());
    float peak = 0;
    for (size_t i = 0; i < bytes.size() / 4; ++i) peak = std::max(peak, std::fabs(s[i]));
    if (c.clip) EXPECT_GT(peak, c.loudest);
    else EXPECT_EQ(peak, 0.0f) << "silence when nothing plays";
    EXPECT_LE(peak, 1.0f);
  }
}

}  // namespace
}  // namespace recess::window
