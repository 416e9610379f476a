// UI placement, the tone mixer and key names of the window front-end, without a display.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "app/window/key_names.h"
#include "app/window/tone_mixer.h"
#include "platform/ui/layout.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"

namespace recess::window {
namespace {

// Checks rectangle placement, canvas scaling, text alignment, tone mixing and key names by calling
// the front-end's functions directly and comparing plain numbers. The layout cases feed a parent
// rectangle and anchors to ResolveRect; Anchored covers the fixed-size case, where both anchors
// and the pivot share one point. The audio cases play clips on a World's AudioSystem, let
// ToneMixer::Sync pick up the changes, then measure what Mix writes. A change to a voice has to be
// followed by Sync before the next Mix can show it.
Rect Anchored(const Rect& parent, Vec3 anchor, Vec3 pos, Vec3 size) {
  RectTransform rt;
  rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return ResolveRect(parent, rt);
}

TEST(WindowUi, CornerAnchorsKeepTheirOffsets) {
  Rect parent{0, 0, 1920, 1080};
  Rect topLeft = Anchored(parent, {0, 1, 0}, {40, -30, 0}, {900, 80, 0});
  EXPECT_FLOAT_EQ(topLeft.x, 40);
  // The pivot is the rectangle's own top edge: 30 below the parent's top at 1080, then 80 down to
  // the bottom edge that y stands for, gives 970.
  EXPECT_FLOAT_EQ(topLeft.y, 1080 - 30 - 80);
  EXPECT_FLOAT_EQ(topLeft.w, 900);
  EXPECT_FLOAT_EQ(topLeft.h, 80);
  Rect centre = Anchored(parent, {0.5f, 0.5f, 0}, {0, 0, 0}, {100, 50, 0});
  EXPECT_FLOAT_EQ(centre.x, 910);
  EXPECT_FLOAT_EQ(centre.y, 515);
}

TEST(WindowUi, StretchedAnchorsFollowTheParent) {
  RectTransform rt;
  rt.anchorMin = {0, 0, 0};
  rt.anchorMax = {1, 1, 0};
  // With the anchors at opposite corners, sizeDelta is added to the parent's size: 400 - 20 = 380
  // wide, and the 20 is shared by both sides, so x is 100 + 10.
  rt.sizeDelta = {-20, -20, 0};  // a 10-unit margin all round
  Rect r = ResolveRect({100, 200, 400, 300}, rt);
  EXPECT_FLOAT_EQ(r.x, 110);
  EXPECT_FLOAT_EQ(r.y, 210);
  EXPECT_FLOAT_EQ(r.w, 380);
  EXPECT_FLOAT_EQ(r.h, 280);
}

TEST(WindowUi, CanvasScalesToTheWindowAndFlipsToScreenRows) {
  float s = CanvasScale({1920, 1080, 0}, 1280, 720);
  EXPECT_NEAR(s, 2.0f / 3.0f, 1e-5);
  // The smaller ratio: the whole reference stays on screen, the canvas grows the other way.
  EXPECT_NEAR(CanvasScale({1920, 1080, 0}, 1920, 540), 0.5f, 1e-5);
  // The ratios are 2400/1280 = 1.875 and 1080/720 = 1.5; the smaller one wins.
  EXPECT_NEAR(CanvasScale({1280, 720, 0}, 2400, 1080), 1.5f, 1e-5) << "a 20:9 phone: more room at the sides";
  EXPECT_NEAR(CanvasScale({1280, 720, 0}, 2048, 1536), 1.6f, 1e-5) << "a 4:3 tablet: more room above and below";
  // A reference size of zero has no ratio to take, so the scale falls back to 1.
  EXPECT_EQ(CanvasScale({0, 0, 0}, 800, 600), 1);
  // The bottom-left canvas corner is the bottom of the screen.
  Rect screen = CanvasToScreen({0, 0, 300, 90}, s, 720);
  EXPECT_NEAR(screen.x, 0, 1e-4);
  // The 90-unit height becomes 60 pixels at scale 2/3, and y now names the top edge counted
  // downwards, hence 720 - 60.
  EXPECT_NEAR(screen.y, 720 - 60, 1e-3);
  EXPECT_NEAR(screen.w, 200, 1e-3);
}

TEST(WindowUi, TextsSitInTheirBoxByAnchor) {
  const Rect box{100, 50, 200, 40};
  struct Case {
    TextAnchor anchor;
    float x, y;
  };
  for (Case c : {Case{TextAnchor::UpperLeft, 100, 50}, Case{TextAnchor::UpperCenter, 170, 50},
                 Case{TextAnchor::MiddleLeft, 100, 60}, Case{TextAnchor::MiddleCenter, 170, 60}}) {
    // The text measures 60 by 20, so centring leaves (200 - 60) / 2 = 70 on the left and (40 - 20)
    // / 2 = 10 above.
    Vec3 p = AlignText(box, 60, 20, c.anchor);
    EXPECT_FLOAT_EQ(p.x, c.x) << static_cast<int>(c.anchor);
    EXPECT_FLOAT_EQ(p.y, c.y) << static_cast<int>(c.anchor);
  }
  // Plain centring would start at 100 + (200 - 500) / 2 = -50; the offset is held at zero instead,
  // on both axes.
  Vec3 wide = AlignText(box, 500, 90, TextAnchor::MiddleCenter);
  EXPECT_FLOAT_EQ(wide.x, 100) << "a text wider than its box starts at its edge";
  EXPECT_FLOAT_EQ(wide.y, 50);
}

TEST(WindowAudio, PitchIsStablePerClipAndVaries) {
  EXPECT_EQ(ToneFrequency("bell"), ToneFrequency("bell"));
  std::set<float> pitches;
  for (const char* clip : {"bell", "step", "whistle", "coin", "hit", "music", "door", "cheer"}) {
    float f = ToneFrequency(clip);
    EXPECT_GE(f, 220);
    EXPECT_LE(f, 1760);
    pitches.insert(f);
  }
  // Different clips may share a pitch; four distinct values among eight names are enough.
  EXPECT_GE(pitches.size(), 4u);
}

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

TEST(WindowAudio, OneShotSoundsAtItsVolumeThenEnds) {
  World world;
  auto& audio = world.Get<AudioSystem>();
  ToneMixer mixer(8000);
  // 400 samples at 8000 Hz are 50 ms of sound.
  std::vector<float> buf(400);
  mixer.Mix(buf.data(), buf.size());
  EXPECT_EQ(Peak(buf), 0) << "silence before anything plays";

  audio.Play("bell", 1.0f, false, "test");
  mixer.Sync(audio);
  mixer.Mix(buf.data(), buf.size());
  float loud = Peak(buf);
  EXPECT_GT(loud, 0.05f);

  ToneMixer quiet(8000);
  // The history is emptied before the second Play, so the new mixer's peak is compared for a
  // single play at a quarter of the volume.
  audio.ClearHistory();
  audio.Play("bell", 0.25f, false, "test");
  quiet.Sync(audio);
  quiet.Mix(buf.data(), buf.size());
  EXPECT_NEAR(Peak(buf), loud * 0.25f, loud * 0.05f);

  // After its short length it stops by itself, and is not started again by the next sync.
  std::vector<float> rest(size_t(ToneMixer::kOneShotSeconds * 8000));
  quiet.Mix(rest.data(), rest.size());
  quiet.Sync(audio);
  quiet.Mix(buf.data(), buf.size());
  EXPECT_EQ(Peak(buf), 0);
  EXPECT_EQ(quiet.activeTones(), 0u);
}

TEST(WindowAudio, LoopHumsWhilePlayingAndFollowsItsVolume) {
  World world;
  auto& audio = world.Get<AudioSystem>();
  ToneMixer mixer(8000);
  auto voice = audio.Play("music", 1.0f, true, "test");
  std::vector<float> buf(8000);  // a whole second: far beyond a one-shot
  mixer.Sync(audio);
  mixer.Mix(buf.data(), buf.size());
  // The last 50 ms of the second show that the loop is still sounding, clear of its start.
  std::vector<float> tail(buf.end() - 400, buf.end());
  float full = Peak(tail);
  EXPECT_GT(full, 0.05f);

  audio.SetVolume(voice, 0.5f);
  mixer.Sync(audio);
  mixer.Mix(buf.data(), 400);
  // Mix refilled just the first 400 samples; the rest still holds the louder sound and would spoil
  // the peak.
  buf.resize(400);
  EXPECT_NEAR(Peak(buf), full * 0.5f, full * 0.05f);

  audio.Stop(voice);
  mixer.Sync(audio);
  buf.assign(800, 0);
  mixer.Mix(buf.data(), buf.size());  // fades out within a few milliseconds
  // The second call must overwrite the buffer with silence; the first one may still hold the fade.
  mixer.Mix(buf.data(), buf.size());
  EXPECT_EQ(Peak(buf), 0);
  EXPECT_EQ(mixer.activeTones(), 0u);
}

TEST(WindowAudio, ManyTonesTogetherDoNotClip) {
  World world;
  auto& audio = world.Get<AudioSystem>();
  // The names differ, so these are a hundred separate clips at full volume, far above the 32 tones
  // the mixer may keep active.
  for (int i = 0; i < 100; ++i) audio.Play("hit" + std::to_string(i), 1, false, "test");
  ToneMixer mixer(8000);
  mixer.Sync(audio);
  EXPECT_LE(mixer.activeTones(), 32u);
  std::vector<float> buf(800);
  mixer.Mix(buf.data(), buf.size());
  EXPECT_LE(Peak(buf), 1.0f);
  EXPECT_GT(Peak(buf), 0);
}

TEST(WindowInput, KeysMapToTheEngineNames) {
  EXPECT_EQ(KeyNameFor(SDLK_LEFT), "left");
  EXPECT_EQ(KeyNameFor(SDLK_RIGHT), "right");
  EXPECT_EQ(KeyNameFor(SDLK_UP), "up");
  EXPECT_EQ(KeyNameFor(SDLK_DOWN), "down");
  EXPECT_EQ(KeyNameFor(SDLK_SPACE), "space");
  EXPECT_EQ(KeyNameFor(SDLK_ESCAPE), "escape");
  // The Android back button acts as escape.
  EXPECT_EQ(KeyNameFor(SDLK_AC_BACK), "escape");
  EXPECT_EQ(KeyNameFor(SDLK_RETURN), "return");
  EXPECT_EQ(KeyNameFor(SDLK_LSHIFT), "shift");
  EXPECT_EQ(KeyNameFor(SDLK_RSHIFT), "shift");
  EXPECT_EQ(KeyNameFor(SDLK_a), "a");
  EXPECT_EQ(KeyNameFor(SDLK_z), "z");
  EXPECT_EQ(KeyNameFor(SDLK_7), "7");
  // A key without an engine name gives an empty string.
  EXPECT_EQ(KeyNameFor(SDLK_F5), "");
}

}  // namespace
}  // namespace recess::window
