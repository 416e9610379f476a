#include "app/window/audio_out.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/render/render.h"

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
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &AudioOut::Callback;
  want.userdata = this;
  // No allowed changes: SDL converts to whatever the hardware takes, so the mixer stays simple.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    why = SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::LoadSounds(const std::string& folder) {
  if (!device_) return;  // nothing would hear them
  std::vector<std::string> problems;
  size_t n = bank_.Load(folder, kRate, problems);
  for (const std::string& p : problems) std::fprintf(stderr, "recess: sound %s\n", p.c_str());
  std::fprintf(stderr, "recess: %zu sound(s), %.1f MB in memory\n", n, static_cast<double>(bank_.bytes()) / 1e6);
}

void AudioOut::SetPaused(bool paused) {
  if (!device_ || paused == paused_) return;
  paused_ = paused;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

audio::Gains AudioOut::InWorld(float volume, Vec3 at, Vec3 ear, Vec3 right) {
  Vec3 to = at - ear;
  float d = to.Length();
  float gain = d <= kNear ? 1.0f : kNear / d;
  gain *= std::clamp((kFar - d) / (kFar * 0.25f), 0.0f, 1.0f);  // fades out over the last quarter
  // Never wholly in one ear: a sound just beside the player is still heard with both.
  float pan = d > 1e-3f ? 0.8f * Dot(to / d, right.Normalized()) : 0.0f;
  return audio::Gains::Balance(volume * gain, pan);
}

void AudioOut::Sync(World& world) {
  if (!device_) return;
  const AudioSystem& audio = world.Get<AudioSystem>();
  const double now = world.time().unscaledTime();
  Vec3 ear{}, right = Vec3::Right();
  if (const Camera* cam = Camera::Current(world)) {
    ear = cam->gameObject().position();
    right = cam->gameObject().right();
  }
  auto gainsOf = [&](const Tracked& t, float volume) {
    volume *= kMaster;
    Vec3 at;
    if (t.spatial && audio.PositionOf(t.voice, at)) return InWorld(volume, at, ear, right);
    return audio::Gains::Balance(volume, 0);
  };

  const auto& history = audio.history();
  if (history.size() < seen_) seen_ = 0;  // the history was cleared
  bool unknown = false;
  for (; seen_ < history.size(); ++seen_) {
    const AudioSystem::Played& p = history[seen_];
    if (!bank_.Has(p.clip)) {
      unknown = true;
      continue;
    }
    Tracked t{p.voice, p.loop, p.spatial, bank_.Streamed(p.clip), 0};
    const float volume = p.volume * kMaster;
    audio::Gains g = p.spatial ? InWorld(volume, p.position, ear, right) : audio::Gains::Balance(volume, 0);
    if (t.streamed) {
      mixer_.Play(p.voice, bank_.OpenStream(p.clip), g, p.loop, kMusicFade * kRate);
    } else {
      auto clip = bank_.Decoded(p.clip);
      t.endsAt = now + static_cast<double>(clip->frames()) / kRate;
      mixer_.Play(p.voice, std::move(clip), g, p.loop);
    }
    // A one-shot that ended in the game before this frame still plays out here.
    tracked_.push_back(t);
  }
  for (Tracked& t : tracked_) {
    if (audio.IsPlaying(t.voice)) {
      mixer_.Set(t.voice, gainsOf(t, audio.VolumeOf(t.voice)));
    } else if (t.loop || t.streamed) {
      mixer_.Stop(t.voice, t.streamed ? kMusicFade * kRate : 0.01 * kRate);
      t.endsAt = -1;
    }
  }
  std::erase_if(tracked_, [&](const Tracked& t) { return t.endsAt < 0 || (!t.loop && !t.streamed && now >= t.endsAt); });

  // Tones stand in for clips without a file; only then is the device locked.
  if (unknown || tones_.activeTones() > 0) {
    SDL_LockAudioDevice(device_);
    tones_.Sync(audio, [this](std::string_view clip) { return bank_.Has(clip); });
    SDL_UnlockAudioDevice(device_);
  }
}

void AudioOut::Callback(void* self, uint8_t* stream, int bytes) {
  auto* out = static_cast<AudioOut*>(self);
  auto* samples = reinterpret_cast<float*>(stream);
  const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  out->mixer_.Mix(samples, frames);
  if (out->tones_.activeTones() == 0) return;
  out->toneBlock_.resize(frames);
  out->tones_.Mix(out->toneBlock_.data(), frames);
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = std::clamp(samples[2 * i] + out->toneBlock_[i], -1.0f, 1.0f);
    samples[2 * i + 1] = std::clamp(samples[2 * i + 1] + out->toneBlock_[i], -1.0f, 1.0f);
  }
}

}  // namespace recess::window
