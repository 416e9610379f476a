// The audio thread's mixer, driven the way the device drives it: blocks of frames pulled one
// after another, commands sent in between.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace recess::audio {
namespace {

// Frame i holds 0.01 * (i + 1), so each frame can be told from its neighbours and the first from
// silence. Samples are interleaved and the second channel is negated: Ramp(3, 2) is 0.01, -0.01,
// 0.02, -0.02, 0.03, -0.03.
std::shared_ptr<const Clip> Ramp(size_t frames, int channels = 1) {
  auto c = std::make_shared<Clip>();
  c->channels = channels;
  for (size_t i = 0; i < frames; ++i)
    for (int ch = 0; ch < channels; ++ch) c->samples.push_back(0.01f * static_cast<float>(i + 1) * (ch ? -1.0f : 1.0f));
  return c;
}

// The channel count is left at the Clip default; a flat signal makes every change in the output
// the work of gains, fades or the limiter.
std::shared_ptr<const Clip> Constant(size_t frames, float value) {
  auto c = std::make_shared<Clip>();
  c->samples.assign(frames, value);
  return c;
}

// One call is one Mix block, which matters where a change is spread over a block. The result is
// interleaved stereo: frame i is at [2 * i] on the left and [2 * i + 1] on the right.
std::vector<float> Pull(Mixer& m, size_t frames) {
  std::vector<float> out(2 * frames, 99.0f);  // garbage: Mix must overwrite every sample
  m.Mix(out.data(), frames);
  return out;
}

// A stream of 0.1, 0.2, ... per frame over `length` frames, counting its rewinds.
class CountingStream : public Stream {
 public:
  // The mixer takes ownership of the stream, so the count is kept in the test's own variable,
  // which must be declared before the Mixer to outlive it.
  CountingStream(size_t length, int* rewinds) : length_(length), rewinds_(rewinds) {}
  int channels() const override { return 1; }
  // Gives fewer frames than asked for at the end, then 0. With a length of 4, a request for 10
  // writes 0.1 to 0.4 and returns 4, leaving the rest of the buffer alone.
  size_t Read(float* out, size_t frames) override {
    size_t n = std::min(frames, length_ - at_);
    for (size_t i = 0; i < n; ++i) out[i] = 0.1f * static_cast<float>(at_ + i + 1);
    at_ += n;
    return n;
  }
  // False tells the mixer that there is nothing to start again, which is so only for a stream of
  // length 0.
  bool Rewind() override {
    ++*rewinds_;
    at_ = 0;
    return length_ > 0;
  }

 private:
  // at_ never passes length_, so the unsigned subtraction in Read can't wrap.
  size_t length_, at_ = 0;
  int* rewinds_;
};

TEST(Mixer, AOneShotPlaysItsSamplesAtItsGainsThenLeaves) {
  Mixer m;
  m.Play(1, Ramp(4), {0.5f, 1.0f}, false);
  std::vector<float> out = Pull(m, 6);
  // Left is half of the ramp and right the whole of it, four frames long; the two frames pulled
  // beyond the clip's end are silent.
  const float want[12] = {0.005f, 0.01f, 0.01f, 0.02f, 0.015f, 0.03f, 0.02f, 0.04f, 0, 0, 0, 0};
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(out[i], want[i], 1e-6f) << i;
  EXPECT_EQ(m.voiceCount(), 0u) << "ended with its clip";
}

TEST(Mixer, StereoClipsKeepTheirSidesAndLoopsWrapWithoutAGap) {
  Mixer m;
  m.Play(1, Ramp(3, 2), {1, 1}, true);
  std::vector<float> out = Pull(m, 7);
  // Frames 1 2 3 1 2 3 1: left positive, right negative, back to the start with no silence.
  const int frame[7] = {1, 2, 3, 1, 2, 3, 1};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(out[2 * i], 0.01f * frame[i], 1e-6f) << i;
    EXPECT_NEAR(out[2 * i + 1], -0.01f * frame[i], 1e-6f) << i;
  }
  EXPECT_EQ(m.voiceCount(), 1u);
}

TEST(Mixer, FadesInFromSilenceAndOutToSilenceThenDropsTheVoice) {
  Mixer m;
  m.Play(7, Constant(100000, 0.5f), {1, 1}, true, /*fadeInFrames=*/100);
  std::vector<float> in = Pull(m, 200);
  // The first frame already has one hundredth of the gain, 0.005, not zero.
  EXPECT_NEAR(in[0], 0.5f / 100, 1e-4f) << "starts near silence";
  for (size_t i = 1; i < 100; ++i) EXPECT_GT(in[2 * i], in[2 * (i - 1)]) << "rises steadily, frame " << i;
  EXPECT_NEAR(in[2 * 150], 0.5f, 1e-6f) << "then holds";

  m.Stop(7, 100);
  std::vector<float> out = Pull(m, 200);
  EXPECT_NEAR(out[0], 0.5f, 0.01f) << "no jump when the fade starts";
  for (size_t i = 1; i < 100; ++i) EXPECT_LE(out[2 * i], out[2 * (i - 1)]);
  // Frame 150 lies past the 100-frame fade, so it must be exactly zero, and the voice is gone
  // although it was set to loop.
  EXPECT_EQ(out[2 * 150], 0.0f);
  EXPECT_EQ(m.voiceCount(), 0u);
}

// A cut from 0.8 straight to 0 would be a step of 0.8. Steps below 0.02 mean that the fade takes
// more than 40 frames even when 0 are asked for, and the voice count shows it is over within the
// 200 pulled.
TEST(Mixer, AStopAsksForAtLeastAShortFadeSoItNeverClicks) {
  Mixer m;
  m.Play(1, Constant(100000, 0.8f), {1, 1}, true);
  Pull(m, 10);
  m.Stop(1, 0);
  std::vector<float> out = Pull(m, 200);
  float biggestStep = 0;
  for (size_t i = 1; i < 200; ++i) biggestStep = std::max(biggestStep, std::fabs(out[2 * i] - out[2 * (i - 1)]));
  EXPECT_LT(biggestStep, 0.02f);
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(Mixer, AVolumeChangeGlidesOverOneBlock) {
  Mixer m;
  m.Play(1, Constant(100000, 1.0f), {0, 0}, true);
  // Lets the voice play one block at zero gain, so that the Set below is a change to a sounding
  // voice and not its starting level.
  Pull(m, 8);
  m.Set(1, {0.8f, 0.4f});
  std::vector<float> out = Pull(m, 8);
  for (size_t i = 0; i < 8; ++i) {
    // The ramp is as long as the block: with 8 frames the left goes 0.1, 0.2 and so on, reaching
    // 0.8 on the last one, where the next block holds it.
    EXPECT_NEAR(out[2 * i], 0.8f * static_cast<float>(i + 1) / 8, 1e-5f) << i;
    EXPECT_NEAR(out[2 * i + 1], 0.4f * static_cast<float>(i + 1) / 8, 1e-5f) << i;
  }
  std::vector<float> held = Pull(m, 4);
  EXPECT_NEAR(held[0], 0.8f, 1e-5f);
}

// Ten frames from a stream of four are read as 4 + 4 + 2, so looping takes two rewinds inside a
// single block. Without looping the voice ends after the fourth frame and Rewind is never called.
TEST(Mixer, StreamsRewindWhenTheyLoopAndEndWhenTheyDoNot) {
  struct Case {
    bool loop;
    size_t expectVoices;
    int expectRewinds;
  };
  for (const Case& c : {Case{true, 1, 2}, Case{false, 0, 0}}) {
    SCOPED_TRACE(c.loop);
    int rewinds = 0;
    Mixer m;
    m.Play(3, std::make_unique<CountingStream>(4, &rewinds), {1, 1}, c.loop);
    std::vector<float> out = Pull(m, 10);
    EXPECT_NEAR(out[2 * 3], 0.4f, 1e-6f);
    EXPECT_NEAR(out[2 * 4], c.loop ? 0.1f : 0.0f, 1e-6f) << "the fifth frame starts the stream again";
    EXPECT_EQ(rewinds, c.expectRewinds);
    EXPECT_EQ(m.voiceCount(), c.expectVoices);
  }
}

// Read gives 0 and Rewind gives false here. The mixer has to drop such a voice after one try at
// most, as a loop that waited for the block to fill would never return.
TEST(Mixer, AStreamThatGivesNothingAfterARewindEndsInsteadOfSpinning) {
  int rewinds = 0;
  Mixer m;
  m.Play(3, std::make_unique<CountingStream>(0, &rewinds), {1, 1}, true);
  Pull(m, 16);
  EXPECT_EQ(m.voiceCount(), 0u);
  EXPECT_LE(rewinds, 1);
}

TEST(Mixer, VoicesAddUpAndTheSumIsKeptInsideFullScale) {
  Mixer m;
  for (uint32_t id = 1; id <= 8; ++id) m.Play(id, Constant(1000, 0.3f), {1, 1}, false);
  m.Play(1, Constant(1000, 0.3f), {1, 1}, false);  // the same id twice is one voice
  std::vector<float> out = Pull(m, 16);
  EXPECT_EQ(m.voiceCount(), 8u);
  for (float s : out) {
    EXPECT_LE(std::fabs(s), 1.0f);
    // The plain sum is 8 * 0.3 = 2.4; the limiter brings it just under full scale.
    EXPECT_GT(s, 0.95f) << "eight voices at 0.3 are far above full scale, softly limited";
  }
  Mixer quiet;
  quiet.Play(1, Constant(1000, 0.2f), {1, 1}, false);
  quiet.Play(2, Constant(1000, 0.3f), {1, 1}, false);
  EXPECT_NEAR(Pull(quiet, 4)[0], 0.5f, 1e-6f) << "below the knee nothing is touched";
}

TEST(Mixer, ANewVoiceBeyondTheLimitIsDropped) {
  Mixer m;
  // The clips are far longer than the 4 frames pulled, so no voice ends by itself and the count
  // shows the limit alone.
  for (uint32_t id = 1; id <= Mixer::kMaxVoices + 5; ++id) m.Play(id, Constant(1000, 0.0f), {1, 1}, false);
  Pull(m, 4);
  EXPECT_EQ(m.voiceCount(), Mixer::kMaxVoices);
}

// Pan only turns down the side it moves away from: at 0.5 the left drops to 0.5 and the right
// stays at 1. A NaN volume is silence and a NaN pan is the centre. The limiter leaves values up to
// 0.9 as they are, bends 0.95 to somewhere between 0.9 and 0.95, and turns NaN into 0.
TEST(MixerGains, BalanceAndTheSoftLimit) {
  struct Case {
    float volume, pan, left, right;
  };
  const Case cases[] = {
      {1, 0, 1, 1}, {0.5f, 0, 0.5f, 0.5f}, {1, -1, 1, 0}, {1, 1, 0, 1}, {1, 0.5f, 0.5f, 1},
      {1, -3, 1, 0},  // clamped
      {-1, 0, 0, 0}, {NAN, 0, 0, 0}, {1, NAN, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    Gains g = Gains::Balance(c.volume, c.pan);
    EXPECT_FLOAT_EQ(g.left, c.left);
    EXPECT_FLOAT_EQ(g.right, c.right);
  }
  EXPECT_FLOAT_EQ(SoftLimit(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(SoftLimit(-0.9f), -0.9f);
  EXPECT_GT(SoftLimit(0.95f), 0.9f);
  EXPECT_LT(SoftLimit(0.95f), 0.95f);
  EXPECT_LE(SoftLimit(40.0f), 1.0f);
  EXPECT_GE(SoftLimit(-40.0f), -1.0f);
  EXPECT_EQ(SoftLimit(NAN), 0.0f);
}

TEST(Mixer, TheGameThreadSendsWhileTheAudioThreadMixes) {
  // As in the window: commands from one thread, Mix on another, neither waiting long.
  Mixer m;
  // One clip shared by all 2000 voices, shorter than a block, so a voice can end while commands
  // for its id are still being sent.
  auto clip = Constant(64, 0.1f);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    while (!done.load()) m.Mix(out.data(), 256);
    // One more block after the flag is seen, for commands sent since the last Mix in the loop.
    m.Mix(out.data(), 256);
  });
  for (uint32_t id = 1; id <= 2000; ++id) {
    m.Play(id, clip, {0.5f, 0.5f}, false);
    m.Set(id, {0.2f, 0.3f});
    if (id % 3 == 0) m.Stop(id, 0);
  }
  done = true;
  // Joined before the Mix below, so that two threads never mix at once.
  audio.join();
  std::vector<float> out(2 * 256);
  m.Mix(out.data(), 256);  // whatever was still on its way has played out: 64 frames each
  EXPECT_EQ(m.voiceCount(), 0u);
}

}  // namespace
}  // namespace recess::audio
