#pragma once
// Stand-in sound for a clip without a file: every such play in the AudioSystem's history
// becomes a short synthesized tone, its pitch picked from the clip name, at the recorded
// volume. Looping voices hum for as long as the AudioSystem keeps them playing.
// Pure: the SDL device only pulls samples from Mix().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"

namespace recess::window {

/// A stable pitch for a clip name, in hertz, on a pentatonic scale between 220 and 1760 Hz.
float ToneFrequency(std::string_view clip);

class ToneMixer {
 public:
  explicit ToneMixer(int sampleRate = 48000) : rate_(sampleRate) {}

  /// Starts tones for plays not seen before and follows the volume and end of looping ones.
  /// Call from the game thread (with the device locked).
  /// Plays whose clip `skip` accepts are left to someone else.
  void Sync(const AudioSystem& audio, const std::function<bool(std::string_view)>& skip = nullptr);
  /// Writes `count` mono samples in -1..1 (silence when no tone sounds). Audio thread.
  void Mix(float* out, size_t count);

  size_t activeTones() const { return tones_.size(); }
  static constexpr double kOneShotSeconds = 0.18;

 private:
  struct Tone {
    AudioSystem::VoiceId voice;
    float frequency;
    float volume;
    bool loop;
    double phase = 0;
    int64_t played = 0;  ///< samples so far
    bool stopping = false;
    int64_t fadeLeft = 0;
  };
  int rate_;
  size_t seen_ = 0;
  std::vector<Tone> tones_;
};

}  // namespace recess::window
