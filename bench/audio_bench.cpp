// The audio thread's work for one device buffer: the fight music streamed from Ogg Vorbis and
// eight effects in the world, mixed. The time per buffer over `buffer_ms` is the share of one
// core the audio thread needs (goal: at most 2 %).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/window/audio_out.h"
#include "app/window/sound_bank.h"

namespace {

using recess::window::AudioOut;

void BM_MixMusicAndEightEffects(benchmark::State& state) {
  recess::window::SoundBank bank;
  std::vector<std::string> problems;
  bank.Load(std::string(RECESS_CONTENT_DIR) + "/sounds", AudioOut::kRate, problems);
  recess::audio::Mixer mixer;
  mixer.Play(1, bank.OpenStream("fight"), {0.4f, 0.4f}, true);
  const char* effects[8] = {"engine", "step_asphalt", "whoosh", "hit", "cheer", "bell", "fall", "coin"};
  for (uint32_t i = 0; i < 8; ++i) mixer.Play(10 + i, bank.Decoded(effects[i]), {0.7f, 0.3f}, true);
  std::vector<float> block(2 * AudioOut::kBufferFrames);
  for (auto _ : state) {
    mixer.Set(12, {0.5f, 0.6f});  // a volume or a place that changes every buffer
    mixer.Mix(block.data(), AudioOut::kBufferFrames);
    benchmark::DoNotOptimize(block.data());
  }
  if (mixer.voiceCount() != 9) state.SkipWithError("a voice ended");
  const double bufferSeconds = double(AudioOut::kBufferFrames) / AudioOut::kRate;
  state.counters["buffer_ms"] = bufferSeconds * 1000;
}
BENCHMARK(BM_MixMusicAndEightEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
