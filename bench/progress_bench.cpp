// Saving and loading a progress file of 10,000 levels: our MS-NRBF writer and reader, and
// beside them (where Mono is installed) .NET's BinaryFormatter on the same data.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/nrbf/level_data_file.h"

namespace recess {
namespace {

constexpr int kLevels = 10000;

nrbf::LevelDataRecord MakeRecord() {
  nrbf::LevelDataRecord r;
  r.Stars = std::vector<int32_t>(kLevels);
  r.Levels = std::vector<bool>(kLevels);
  for (int i = 0; i < kLevels; ++i) {
    (*r.Stars)[static_cast<size_t>(i)] = i % 4;
    (*r.Levels)[static_cast<size_t>(i)] = i % 3 != 0;
  }
  return r;
}

void BM_SaveOurs(benchmark::State& state) {
  auto r = MakeRecord();
  for (auto _ : state) {
    std::string bytes = nrbf::WriteLevelData(r);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_SaveOurs)->Unit(benchmark::kMicrosecond);

void BM_LoadOurs(benchmark::State& state) {
  std::string bytes = nrbf::WriteLevelData(MakeRecord());
  for (auto _ : state) {
    auto result = nrbf::ReadLevelData(bytes);
    if (!result) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result.record);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadOurs)->Unit(benchmark::kMicrosecond);

std::optional<std::string> Run(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  std::array<char, 256> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  return pclose(p) == 0 ? std::optional(out) : std::nullopt;
}

template <class F>
double MeanMicros(int rounds, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / rounds;
}

// The batch means of `batches` batches of `rounds` calls each, sorted.
template <class F>
std::vector<double> BatchMeans(int batches, int rounds, F&& f) {
  std::vector<double> means;
  for (int b = 0; b < batches; ++b) means.push_back(MeanMicros(rounds, f));
  std::sort(means.begin(), means.end());
  return means;
}

double Median(const std::vector<double>& sorted) {
  const size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// One run of Mono's formatter beside ours, as counters. Both sides are timed the same way, each
// after a warm-up: the median over kBatches batches of the mean of a batch's calls, so that one
// slow batch (a neighbour taking the core) moves neither figure.
void BM_OursBesideMono(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(__FILE__).parent_path() / "mono" / "LevelDataTiming.cs";
  // Named as the game's own assembly, so that Mono writes the same library name into the file
  // as the game does and the two files can be held side by side.
  const fs::path dir = fs::temp_directory_path() / ("recess-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path exe = dir / "Assembly-CSharp.exe";
  if (!Run("command -v mcs >/dev/null && command -v mono >/dev/null")) {
    fs::remove_all(dir);
    state.SkipWithError("mcs or mono not installed");
    for (auto _ : state) {
    }
    return;
  }
  if (!Run("mcs -nologo -out:'" + exe.string() + "' '" + src.string() + "' 2>&1")) {
    fs::remove_all(dir);
    state.SkipWithError("mcs failed");
    for (auto _ : state) {
    }
    return;
  }
  // A batch of Mono's loads is long enough to hold its share of collections (each load leaves
  // 50 kB of garbage, most of it in the large-object space that only a major collection frees),
  // so the median batch still pays for them; ours are a millisecond or more each.
  constexpr int kBatches = 9;
  constexpr int kMonoRounds = 300;
  constexpr int kOurRounds = 2000;
  double monoSave = 0, monoLoad = 0, monoBytes = 0;
  for (auto _ : state) {
    auto out = Run("mono '" + exe.string() + "' " + std::to_string(kLevels) + " " + std::to_string(kMonoRounds) +
                   " " + std::to_string(kBatches));
    if (!out || std::sscanf(out->c_str(), "%lf %lf %lf", &monoSave, &monoLoad, &monoBytes) != 3) {
      state.SkipWithError("mono run failed");
      break;
    }
  }
  fs::remove_all(dir);
  auto r = MakeRecord();
  std::string bytes = nrbf::WriteLevelData(r);
  // Warmed up the same way as Mono's side: three of each before timing.
  for (int i = 0; i < 3; ++i) {
    benchmark::DoNotOptimize(nrbf::WriteLevelData(r));
    benchmark::DoNotOptimize(nrbf::ReadLevelData(bytes));
  }
  const auto saves = BatchMeans(kBatches, kOurRounds, [&] { benchmark::DoNotOptimize(nrbf::WriteLevelData(r)); });
  const auto loads = BatchMeans(kBatches, kOurRounds, [&] { benchmark::DoNotOptimize(nrbf::ReadLevelData(bytes)); });
  // The floor for a load: copying the file's bytes once into memory already allocated.
  std::vector<char> copy(bytes.size());
  const auto copies = BatchMeans(kBatches, kOurRounds, [&] {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
  const double oursSave = Median(saves), oursLoad = Median(loads), memcpyUs = Median(copies);
  state.counters["mono_save_us"] = monoSave;
  state.counters["mono_load_us"] = monoLoad;
  state.counters["ours_save_us"] = oursSave;
  state.counters["ours_load_us"] = oursLoad;
  // The spread of our load's batches, fastest and slowest.
  state.counters["ours_load_min_us"] = loads.front();
  state.counters["ours_load_max_us"] = loads.back();
  state.counters["save_speedup"] = monoSave / oursSave;
  state.counters["load_speedup"] = monoLoad / oursLoad;
  state.counters["memcpy_us"] = memcpyUs;
  // The same record in the same format: the files must be the same size (and are compared
  // byte for byte in the tests).
  state.counters["ours_bytes"] = static_cast<double>(bytes.size());
  state.counters["mono_bytes"] = monoBytes;
  state.counters["load_vs_memcpy"] = oursLoad / memcpyUs;
}
BENCHMARK(BM_OursBesideMono)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace recess

BENCHMARK_MAIN();
