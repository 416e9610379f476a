#pragma once
// The SDL audio device, fed by a ToneMixer. Without a device (a headless X server, no sound
// card) it stays silent and everything else runs as usual.

#include <cstdint>
#include <string>

#include "app/window/tone_mixer.h"

namespace recess::window {

class AudioOut {
 public:
  AudioOut() = default;
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  /// Opens the default device; false (with the reason in `why`) means silence.
  bool Open(std::string& why);
  /// Picks up what the game played this frame.
  void Sync(const AudioSystem& audio);
  bool open() const { return device_ != 0; }
  /// Stops and restarts the device's playback (the app in the background).
  void SetPaused(bool paused);

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);
  uint32_t device_ = 0;
  bool subsystem_ = false;
  bool paused_ = false;
  ToneMixer mixer_;
};

}  // namespace recess::window
