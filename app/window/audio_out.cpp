#include "app/window/audio_out.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace recess::window {

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// Sound libraries (ALSA above all) print their own complaints to standard error when there is
// no sound device; the game says it once, in its own words. Standard error is pointed at
// /dev/null while the device opens and put back after.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool AudioOut::Open(std::string& why) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioOut::Callback;
  want.userdata = this;
  // No allowed changes: SDL converts to whatever the hardware takes, so the mixer stays simple.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    why = SDL_GetError();
    return false;
  }
  mixer_ = ToneMixer(have.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::SetPaused(bool paused) {
  if (!device_ || paused == paused_) return;
  paused_ = paused;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioOut::Sync(const AudioSystem& audio) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.Sync(audio);
  SDL_UnlockAudioDevice(device_);
}

void AudioOut::Callback(void* self, uint8_t* stream, int bytes) {
  auto* out = static_cast<AudioOut*>(self);
  out->mixer_.Mix(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}

}  // namespace recess::window
