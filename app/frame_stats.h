#pragma once
// `--frame-stats`: what each frame cost, printed to standard error when the run ends. Game
// logic is timed around World::Frame, by the wall clock and by the main thread's own CPU time;
// a frame in which the system took the core away (an involuntary context switch) is set apart
// from the CPU figures, since it also paid for refilling the caches after whoever ran. The
// window adds the interval between frames shown and the process's CPU time against the wall
// clock (every thread: the renderer's too).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/window/frontend.h"

namespace recess {

class World;

class FrameStats : public window::FrameObserver {
 public:
  /// Starts the clocks and listens to the world's events (scene switches, level outcomes,
  /// saves handed to the writer) to say what happened in the slowest frame.
  explicit FrameStats(World& world);

  void BeginFrame() override;
  void EndFrame() override;
  /// A frame reached the screen (after the buffer swap).
  void Presented() override;

  struct Summary {
    size_t frames = 0;
    double logicP50 = 0, logicP99 = 0, logicMax = 0;  ///< milliseconds
    uint64_t slowestFrame = 0;
    std::string slowestWhat;  ///< "scene switch to Menu; save of currency.json + LevelData.dat", or "nothing special"
    /// The main thread's CPU time per frame (milliseconds) over the frames it kept its core.
    double cpuP50 = 0, cpuMax = 0;
    uint64_t cpuSlowestFrame = 0;
    std::string cpuSlowestWhat;
    size_t switchedFrames = 0;  ///< frames with an involuntary context switch, set apart
    size_t presented = 0;
    double intervalP50 = 0, intervalP99 = 0, intervalMean = 0;  ///< milliseconds
    double cpuPerWall = 0;
    double firstShownMs = -1;  ///< from process start to the first frame on screen
    /// The process's CPU time (every thread) from one frame shown to the next: what a frame
    /// costs whatever else the machine runs, where the wall clock says more about the load.
    double cpuPerShownP50 = 0;
  };
  Summary Summarise() const;
  void Print(std::FILE* out) const;

 private:
  struct Shared {
    std::vector<std::string> notes;  ///< of the frame being run
  };
  World& world_;
  std::shared_ptr<Shared> shared_;
  std::vector<double> logic_, intervals_, cpuPerShown_, threadCpu_;
  double threadCpuStart_ = 0;
  long switchesAtStart_ = 0;
  size_t switchedFrames_ = 0;
  double cpuSlowest_ = -1;
  uint64_t cpuSlowestFrame_ = 0;
  std::string cpuSlowestWhat_;
  double frameStart_ = 0, lastPresent_ = -1, lastPresentCpu_ = 0, wallStart_ = 0, cpuStart_ = 0, firstShown_ = -1;
  double slowest_ = -1;
  uint64_t slowestFrame_ = 0;
  std::string slowestWhat_;
};

}  // namespace recess
