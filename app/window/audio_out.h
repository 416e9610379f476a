#pragma once
// The SDL audio device, fed by the mixer: what the game's AudioSystem plays, from the bundled
// sounds (effects decoded at load, music streamed), sounds in the world attenuated by distance
// from the camera and panned to its left or right. A clip with no file sounds as a tone.
// Without a device (a headless X server, no sound card) it stays silent and all else runs.
//
// The game thread hands over commands once a frame (Sync); the device's thread mixes. Neither
// waits on the other: the device is never locked while clip files are in use.

#include <cstdint>
#include <string>
#include <vector>

#include "app/window/sound_bank.h"
#include "app/window/tone_mixer.h"
#include "platform/audio/mixer.h"

namespace recess::window {

class AudioOut {
 public:
  static constexpr int kRate = 44100;
  /// Frames per device buffer: 1024 at 44.1 kHz is 23 ms, which bounds the delay from the
  /// frame that plays a sound to the speaker at about 40 ms (one frame plus one buffer).
  static constexpr int kBufferFrames = 1024;
  /// Sounds in the world: full volume up to this distance from the listener (metres)...
  static constexpr float kNear = 8;
  /// ...and silent from this one on.
  static constexpr float kFar = 60;
  /// Everything is mixed this much below full scale, so a fight's blows over the music seldom
  /// reach the limiter.
  static constexpr float kMaster = 0.8f;
  /// Seconds a piece of music takes to fade in or out (one piece into the next).
  static constexpr double kMusicFade = 0.5;

  AudioOut() = default;
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  /// Opens the default device; false (with the reason in `why`) means silence.
  bool Open(std::string& why);
  /// Loads the game's sounds (call after Open); problems go to standard error.
  void LoadSounds(const std::string& folder);
  /// Picks up what the game played this frame, and where the listener and the sounds are.
  void Sync(World& world);
  bool open() const { return device_ != 0; }
  /// Stops and restarts the device's playback (the app in the background).
  void SetPaused(bool paused);

  /// Volume and balance of a sound at `at` for a listener at `ear` whose right is `right`.
  static audio::Gains InWorld(float volume, Vec3 at, Vec3 ear, Vec3 right);

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);
  struct Tracked {
    AudioSystem::VoiceId voice;
    bool loop, spatial, streamed;
    double endsAt;  ///< one-shots: unscaled time when the clip has run out
  };
  uint32_t device_ = 0;
  bool subsystem_ = false;
  bool paused_ = false;
  SoundBank bank_;
  audio::Mixer mixer_;
  ToneMixer tones_{kRate};
  size_t seen_ = 0;
  std::vector<Tracked> tracked_;
  std::vector<float> toneBlock_;
};

}  // namespace recess::window
