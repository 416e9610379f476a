/*
 * Measures what each frame costs and sums the run up for printing. BeginFrame and EndFrame bracket
 * one frame's game logic and must be called in that order, since EndFrame subtracts the readings
 * BeginFrame stored. Between the two, a listener on the world's events collects the notes that
 * later explain a slow frame. Presented works apart from that pair and measures from one shown
 * frame to the next. The samples pile up in vectors for the whole run, and Summarise reads them
 * without changing them.
 */
#include "app/frame_stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/core/world.h"

namespace recess {
namespace {

// The steady clock does not jump when the system time is set. Only differences between two
// readings mean something.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The calling thread's own CPU time, in seconds.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times the system took the calling thread off its core unasked.
long InvoluntarySwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

// What the frame's notes say, or that nothing was noted.
std::string Said(const std::vector<std::string>& notes) {
  std::string what;
  for (const std::string& n : notes) what += (what.empty() ? "" : "; ") + n;
  return what.empty() ? "nothing special" : what;
}

// User plus system time of all the process's threads together, so it can grow faster than the wall
// clock.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Seconds since this process started, from the kernel's record (ticks of 1/100 s or so).
double SinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  auto close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return -1;
  // Skips the bracket and the blank after it, so the first word read is field 3 of the record.
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  for (int i = 3; i <= 22 && fields >> f; ++i) {
    if (i != 22) continue;
    // Field 22 is the start time in clock ticks since boot. At 100 ticks a second, 250 ticks are
    // 2.5 s; with the boot clock at 10 s the process is 7.5 s old.
    double ticks = std::stod(f) / double(sysconf(_SC_CLK_TCK));
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9 - ticks;
  }
  return -1;
}

// Picks the sample at the nearest rank, without interpolating. Ten values at p = 0.5 give 0.5 * 9
// + 0.5 = 5, so index 5, the sixth smallest. The vector is taken by value because nth_element
// reorders it.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + long(i), v.end());
  return v[i];
}

}  // namespace

FrameStats::FrameStats(World& world) : world_(world), shared_(std::make_shared<Shared>()) {
  wallStart_ = Now();
  cpuStart_ = CpuSeconds();
  // The listener holds its own share of the notes instead of `this`, so an event that arrives
  // after this object is gone still writes to live memory.
  world.AddEventListener([s = shared_](const EngineEvent& e) {
    switch (e.kind) {
      case EventKind::SceneSwitch: s->notes.push_back("scene switch to " + e.text); break;
      case EventKind::LevelOutcome:
        s->notes.push_back("level " + std::to_string(e.value) + (e.outcome == LevelOutcome::Up ? " won" : " failed"));
        break;
      case EventKind::StoreWrite: s->notes.push_back("save of " + e.text); break;
      default: break;
    }
  });
}

void FrameStats::BeginFrame() {
  shared_->notes.clear();
  switchesAtStart_ = InvoluntarySwitches();
  threadCpuStart_ = ThreadCpuSeconds();
  // Read last, so the cost of the two readings above stays out of the wall time.
  frameStart_ = Now();
}

void FrameStats::EndFrame() {
  double ms = (Now() - frameStart_) * 1000;
  const double cpuMs = (ThreadCpuSeconds() - threadCpuStart_) * 1000;
  const bool switched = InvoluntarySwitches() != switchesAtStart_;
  logic_.push_back(ms);
  // slowest_ starts at -1, so the first frame is taken whatever it cost; a later tie keeps the
  // earlier frame.
  if (ms > slowest_) {
    slowest_ = ms;
    slowestFrame_ = world_.time().frameCount();
    slowestWhat_ = Said(shared_->notes);
    if (switched) slowestWhat_ += " (the core was taken away during it)";
  }
  if (switched) {
    // The frame stays in the wall clock figures above, but its CPU time is left out of threadCpu_
    // and cannot become the slowest by CPU.
    ++switchedFrames_;
    return;
  }
  threadCpu_.push_back(cpuMs);
  if (cpuMs > cpuSlowest_) {
    cpuSlowest_ = cpuMs;
    cpuSlowestFrame_ = world_.time().frameCount();
    cpuSlowestWhat_ = Said(shared_->notes);
  }
}

void FrameStats::Presented() {
  double now = Now(), cpu = CpuSeconds();
  // The first call has no earlier frame to measure from, so it only notes how long the start took.
  if (lastPresent_ >= 0) {
    intervals_.push_back((now - lastPresent_) * 1000);
    cpuPerShown_.push_back((cpu - lastPresentCpu_) * 1000);
  } else {
    firstShown_ = SinceProcessStart();
  }
  lastPresent_ = now;
  lastPresentCpu_ = cpu;
}

FrameStats::Summary FrameStats::Summarise() const {
  Summary s;
  s.frames = logic_.size();
  s.logicP50 = Percentile(logic_, 0.5);
  s.logicP99 = Percentile(logic_, 0.99);
  s.logicMax = logic_.empty() ? 0 : *std::max_element(logic_.begin(), logic_.end());
  s.slowestFrame = slowestFrame_;
  s.slowestWhat = slowestWhat_;
  s.cpuP50 = Percentile(threadCpu_, 0.5);
  s.cpuMax = threadCpu_.empty() ? 0 : *std::max_element(threadCpu_.begin(), threadCpu_.end());
  s.cpuSlowestFrame = cpuSlowestFrame_;
  s.cpuSlowestWhat = cpuSlowestWhat_;
  s.switchedFrames = switchedFrames_;
  // The first frame shown adds no interval, so 4 frames leave 3 intervals and the count adds it
  // back.
  s.presented = intervals_.size() + (lastPresent_ >= 0 ? 1 : 0);
  s.intervalP50 = Percentile(intervals_, 0.5);
  s.intervalP99 = Percentile(intervals_, 0.99);
  double sum = 0;
  for (double v : intervals_) sum += v;
  s.intervalMean = intervals_.empty() ? 0 : sum / double(intervals_.size());
  s.cpuPerShownP50 = Percentile(cpuPerShown_, 0.5);
  double wall = Now() - wallStart_;
  // Goes above 1 when several threads are busy at once.
  s.cpuPerWall = wall > 0 ? (CpuSeconds() - cpuStart_) / wall : 0;
  s.firstShownMs = firstShown_ >= 0 ? firstShown_ * 1000 : -1;
  return s;
}

void FrameStats::Print(std::FILE* out) const {
  Summary s = Summarise();
  std::fprintf(out, "frame stats: %zu frames; game logic per frame p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", s.frames,
               s.logicP50, s.logicP99, s.logicMax);
  std::fprintf(out, "frame stats: slowest frame %llu (%.3f ms): %s\n", static_cast<unsigned long long>(s.slowestFrame),
               s.logicMax, s.slowestWhat.c_str());
  std::fprintf(out,
               "frame stats: main thread CPU per frame p50 %.3f ms, max %.3f ms in frame %llu: %s; %zu frames in which "
               "the core was taken away set apart\n",
               s.cpuP50, s.cpuMax, static_cast<unsigned long long>(s.cpuSlowestFrame), s.cpuSlowestWhat.c_str(),
               s.switchedFrames);
  // A run that showed no frame has no intervals to report, so these figures are left out.
  if (s.presented > 0) {
    std::fprintf(out,
                 "frame stats: %zu frames shown; interval p50 %.2f ms, p99 %.2f ms, mean %.2f ms; CPU / wall %.2f; "
                 "first frame on screen %.0f ms after start; CPU per frame shown p50 %.2f ms\n",
                 s.presented, s.intervalP50, s.intervalP99, s.intervalMean, s.cpuPerWall, s.firstShownMs,
                 s.cpuPerShownP50);
  }
}

}  // namespace recess
