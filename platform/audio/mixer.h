#pragma once
// The mixer the audio thread runs: voices of decoded clips (effects, decoded once at load) or
// of streams (music, decoded as it plays), each with its own volume and left/right balance,
// looping, and fades in and out. The game thread sends commands; the audio thread takes them
// at the start of each Mix, so neither waits on the other longer than a swap of two lists.
// Volume changes glide over one block, so a slider or a passing car does not crackle.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace recess::audio {

/// Decoded samples, interleaved, -1..1.
struct Clip {
  std::vector<float> samples;
  int channels = 1;
  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

/// Samples decoded on demand (the audio thread calls Read).
class Stream {
 public:
  virtual ~Stream() = default;
  virtual int channels() const = 0;
  /// Up to `frames` frames, interleaved; fewer only at the end.
  virtual size_t Read(float* out, size_t frames) = 0;
  /// Back to the first sample; false when the stream cannot.
  virtual bool Rewind() = 0;
};

/// How loud a voice is in each ear.
struct Gains {
  float left = 1, right = 1;
  /// A mono-compatible balance: 0 keeps both ears at `volume`, -1 silences the right one.
  static Gains Balance(float volume, float pan);
};

class Mixer {
 public:
  static constexpr size_t kMaxVoices = 48;  ///< beyond this a new one-shot is dropped

  // --- game thread ---
  void Play(uint32_t id, std::shared_ptr<const Clip> clip, Gains g, bool loop, double fadeInFrames = 0);
  void Play(uint32_t id, std::unique_ptr<Stream> stream, Gains g, bool loop, double fadeInFrames = 0);
  void Set(uint32_t id, Gains g);
  /// Fades the voice out over `fadeFrames` (at least a few, so it never clicks) and drops it.
  void Stop(uint32_t id, double fadeFrames);

  // --- audio thread ---
  /// Writes `frames` stereo frames (interleaved) into `out`, replacing what was there.
  void Mix(float* out, size_t frames);
  size_t voiceCount() const { return voices_.size(); }

 private:
  enum class Op { PlayClip, PlayStream, Set, Stop };
  struct Command {
    Op op;
    uint32_t id;
    std::shared_ptr<const Clip> clip;
    std::unique_ptr<Stream> stream;
    Gains gains;
    bool loop = false;
    double fade = 0;
  };
  struct Voice {
    uint32_t id = 0;
    std::shared_ptr<const Clip> clip;
    std::unique_ptr<Stream> stream;
    bool loop = false;
    size_t at = 0;  ///< next frame of a clip
    Gains now, target;
    float fade = 1, fadeStep = 0;  ///< envelope and its change per frame (negative: going)
    bool ended = false;
  };
  void Send(Command c);
  void Take();
  size_t Render(Voice& v, float* out, size_t frames);

  std::mutex mutex_;
  std::vector<Command> pending_, taking_;
  std::vector<Voice> voices_;
  std::vector<float> scratch_, block_;
};

/// Keeps a mixed sample inside -1..1 without a hard edge: below 0.9 it is untouched.
float SoftLimit(float x);

}  // namespace recess::audio
