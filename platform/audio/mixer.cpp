/*
 * Turns queued play, gain and stop commands into one interleaved stereo block. Play, Set and Stop
 * only append to pending_ under the mutex; Mix begins with Take, which swaps that list out and
 * applies it to voices_ in the order sent. Mix then has Render fetch a voice's raw frames, scales
 * them by gliding gains and a fade envelope, adds them to the output and finally limits the sum.
 * voices_ and the work buffers are touched without the lock, so Mix must stay on a single thread.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace recess::audio {

namespace {
constexpr float kMinFadeFrames = 64;  // about 1.5 ms: a cut shorter than this clicks
}

// Pan only turns down the opposite ear: volume 0.8 at pan 0.5 gives left 0.8 * 0.5 = 0.4 and right
// 0.8. The negated test also sends a NaN volume to silence.
Gains Gains::Balance(float volume, float pan) {
  if (!(volume > 0)) return {0, 0};
  pan = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
  return {volume * std::min(1.0f, 1 - pan), volume * std::min(1.0f, 1 + pan)};
}

float SoftLimit(float x) {
  constexpr float knee = 0.9f, room = 1 - knee;
  float a = std::fabs(x);
  // NaN fails the comparison and becomes 0. Above the knee the curve starts at slope 1 and
  // flattens towards 1, so 1.0 comes out as 0.9 + 0.1 * tanh(1), about 0.976.
  if (!(a > knee)) return std::isfinite(x) ? x : 0.0f;
  float y = knee + room * std::tanh((a - knee) / room);
  return x < 0 ? -y : y;
}

void Mixer::Send(Command c) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(c));
}

void Mixer::Play(uint32_t id, std::shared_ptr<const Clip> clip, Gains g, bool loop, double fadeInFrames) {
  // Render relies on this: a looping clip without frames would wrap for ever and never fill the
  // block.
  if (!clip || clip->channels < 1 || clip->frames() == 0) return;
  Send({Op::PlayClip, id, std::move(clip), nullptr, g, loop, fadeInFrames});
}

void Mixer::Play(uint32_t id, std::unique_ptr<Stream> stream, Gains g, bool loop, double fadeInFrames) {
  if (!stream || stream->channels() < 1) return;
  Send({Op::PlayStream, id, nullptr, std::move(stream), g, loop, fadeInFrames});
}

void Mixer::Set(uint32_t id, Gains g) { Send({Op::Set, id, nullptr, nullptr, g}); }

void Mixer::Stop(uint32_t id, double fadeFrames) { Send({Op::Stop, id, nullptr, nullptr, {}, false, fadeFrames}); }

void Mixer::Take() {
  {
    // Only a swap under the lock: the game thread never waits on decoding or mixing.
    std::lock_guard lock(mutex_);
    std::swap(pending_, taking_);
  }
  for (Command& c : taking_) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == c.id; });
    switch (c.op) {
      case Op::PlayClip:
      case Op::PlayStream: {
        // An id still held by a voice, even one fading out, keeps that voice, and the new sound is
        // dropped.
        if (it != voices_.end() || voices_.size() >= kMaxVoices) break;
        Voice v;
        v.id = c.id;
        v.clip = std::move(c.clip);
        v.stream = std::move(c.stream);
        v.loop = c.loop;
        v.now = v.target = c.gains;
        if (c.fade > 0) {
          v.fade = 0;
          v.fadeStep = static_cast<float>(1 / c.fade);
        }
        voices_.push_back(std::move(v));
        break;
      }
      case Op::Set:
        if (it != voices_.end()) it->target = c.gains;
        break;
      case Op::Stop:
        // The step scales with the current envelope, so a voice only half faded in (0.5) and
        // stopped over 100 frames falls 0.005 a frame and still takes 100. The 1e-3 floor keeps
        // the step negative at envelope 0; with a step of 0 the voice would stay silent in the
        // list and never end.
        if (it != voices_.end())
          it->fadeStep = -static_cast<float>(1 / std::max<double>(c.fade, kMinFadeFrames)) * std::max(it->fade, 1e-3f);
        break;
    }
  }
  // The streams and clips of dropped voices go here, off the game thread's path.
  taking_.clear();
}

// Mono or stereo source frames into `out` (stereo), as raw samples before gains; returns the
// frames written, fewer than asked when a one-shot ends.
size_t Mixer::Render(Voice& v, float* out, size_t frames) {
  const int ch = v.clip ? v.clip->channels : v.stream->channels();
  size_t done = 0;
  if (v.clip) {
    const float* src = v.clip->samples.data();
    const size_t total = v.clip->frames();
    while (done < frames) {
      if (v.at >= total) {
        if (!v.loop) break;
        v.at = 0;
      }
      size_t n = std::min(frames - done, total - v.at);
      for (size_t i = 0; i < n; ++i) {
        const float* f = src + (v.at + i) * static_cast<size_t>(ch);
        out[2 * (done + i)] = f[0];
        out[2 * (done + i) + 1] = ch > 1 ? f[1] : f[0];
      }
      v.at += n;
      done += n;
    }
    return done;
  }
  scratch_.resize(frames * static_cast<size_t>(ch));
  bool rewound = false;
  while (done < frames) {
    size_t n = v.stream->Read(scratch_.data(), frames - done);
    if (n == 0) {
      // A stream that gives nothing right after a rewind is broken: stop rather than spin.
      if (!v.loop || rewound || !v.stream->Rewind()) break;
      rewound = true;
      continue;
    }
    rewound = false;
    for (size_t i = 0; i < n; ++i) {
      const float* f = scratch_.data() + i * static_cast<size_t>(ch);
      out[2 * (done + i)] = f[0];
      out[2 * (done + i) + 1] = ch > 1 ? f[1] : f[0];
    }
    done += n;
  }
  return done;
}

void Mixer::Mix(float* out, size_t frames) {
  Take();
  std::fill(out, out + 2 * frames, 0.0f);
  std::vector<float>& block = block_;
  block.resize(2 * frames);
  for (Voice& v : voices_) {
    size_t n = Render(v, block.data(), frames);
    if (n < frames) v.ended = true;
    // At least 1: a one-shot that finished exactly on the last block's edge renders nothing now,
    // and would divide by zero.
    const float steps = static_cast<float>(std::max<size_t>(n, 1));
    const float dl = (v.target.left - v.now.left) / steps, dr = (v.target.right - v.now.right) / steps;
    for (size_t i = 0; i < n; ++i) {
      v.now.left += dl;
      v.now.right += dr;
      v.fade = std::clamp(v.fade + v.fadeStep, 0.0f, 1.0f);
      out[2 * i] += block[2 * i] * v.now.left * v.fade;
      out[2 * i + 1] += block[2 * i + 1] * v.now.right * v.fade;
      if (v.fadeStep < 0 && v.fade <= 0) {
        v.ended = true;
        break;
      }
    }
    if (v.fadeStep > 0 && v.fade >= 1) v.fadeStep = 0;
    // Lands exactly on the target, dropping the rounding error the per-frame steps add up.
    v.now = v.target;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.ended; });
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = SoftLimit(out[i]);
}

}  // namespace recess::audio
