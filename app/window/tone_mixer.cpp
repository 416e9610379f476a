/*
 * Turns recorded plays into decaying or humming sine tones. Sync reads the part of the history it
 * has not seen and marks loops that ended; Mix adds up the tones, advances them and drops the
 * finished ones. Both change the same list, so they must not run at the same time.
 */
#include "app/window/tone_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace recess::window {

namespace {
constexpr size_t kMaxTones = 32;    // a burst of plays must not swamp the mixer
constexpr float kMasterGain = 0.2f;  // several tones together stay below clipping
constexpr double kAttackSeconds = 0.005, kFadeSeconds = 0.02;
}  // namespace

float ToneFrequency(std::string_view clip) {
  // FNV-1a: the same name gives the same pitch in every run.
  uint32_t h = 2166136261u;
  for (char c : clip) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  static constexpr int kScale[5] = {0, 2, 4, 7, 9};  // pentatonic: any two tones sound well together
  // A remainder of 7 is octave 1, note 2: 12 + 4 = 16 semitones, about 554 Hz. The highest, 14,
  // gives 33 semitones, about 1480 Hz.
  int degree = static_cast<int>(h % 15);             // three octaves of five notes
  int semitones = (degree / 5) * 12 + kScale[degree % 5];
  return 220.0f * std::pow(2.0f, semitones / 12.0f);
}

void ToneMixer::Sync(const AudioSystem& audio, const std::function<bool(std::string_view)>& skip) {
  const auto& history = audio.history();
  if (history.size() < seen_) seen_ = 0;  // the history was cleared
  for (; seen_ < history.size(); ++seen_) {
    const auto& p = history[seen_];
    // The position moves on all the same, so a play skipped here or over the limit is dropped, not
    // started later.
    if (tones_.size() >= kMaxTones || (skip && skip(p.clip))) continue;
    tones_.push_back({p.voice, ToneFrequency(p.clip), std::clamp(p.volume, 0.0f, 1.0f), p.loop});
  }
  for (auto& t : tones_) {
    if (!t.loop || t.stopping) continue;
    if (audio.IsPlaying(t.voice)) {
      t.volume = std::clamp(audio.VolumeOf(t.voice), 0.0f, 1.0f);
    } else {
      // Mix fades the loop out, over 960 samples at 48000 Hz, because cutting a sine mid-wave
      // clicks.
      t.stopping = true;
      t.fadeLeft = static_cast<int64_t>(kFadeSeconds * rate_);
    }
  }
}

void ToneMixer::Mix(float* out, size_t count) {
  std::fill(out, out + count, 0.0f);
  const int64_t oneShot = static_cast<int64_t>(kOneShotSeconds * rate_);
  const double attack = kAttackSeconds * rate_, fade = kFadeSeconds * rate_;
  for (auto& t : tones_) {
    const double step = 2 * std::numbers::pi * t.frequency / rate_;
    for (size_t i = 0; i < count; ++i) {
      // At 48000 Hz the rise takes 240 samples and a one-shot 8640: sample 120 has 0.5 times
      // 0.986, about 0.49.
      double env = std::min(1.0, t.played / attack);
      if (!t.loop) {
        if (t.played >= oneShot) break;
        env *= 1.0 - static_cast<double>(t.played) / oneShot;
      } else if (t.stopping) {
        if (t.fadeLeft <= 0) break;
        env *= t.fadeLeft / fade;
        --t.fadeLeft;
      }
      out[i] += static_cast<float>(std::sin(t.phase) * env * t.volume * kMasterGain);
      // Wrapping keeps the phase small, so a long hum loses no precision; kept in the tone, it
      // runs on smoothly into the next buffer.
      t.phase = std::fmod(t.phase + step, 2 * std::numbers::pi);
      ++t.played;
    }
  }
  std::erase_if(tones_, [&](const Tone& t) {
    return (!t.loop && t.played >= oneShot) || (t.loop && t.stopping && t.fadeLeft <= 0);
  });
  // Thirty-two tones at gain 0.2 could reach 6.4.
  for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace recess::window
