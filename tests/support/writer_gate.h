#pragma once
// A disk that is slow at the test's command: the background writer stops before each flush
// until the test opens the gate, so a test can look at the game while saves are on their way.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/storage/file_io.h"

namespace recess::testing {

class Gate {
 public:
  /// On the writer's thread: waits until the gate opens. After ten seconds it gives up and
  /// says so, so a frame that wrongly waits for the disk makes its test fail instead of hanging,
  /// and a test that fails after it reads why.
  void Pass() {
    std::unique_lock lock(mutex_);
    ++arrivals_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; }))
      std::fprintf(stderr, "writer gate: not opened within 10 s; the writer goes on (is a frame waiting for the disk?)\n");
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  /// Until the writer has come to the gate `n` times in all.
  void WaitForArrivals(int n = 1) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrivals_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int arrivals_ = 0;
};

/// File calls that stop at `gate` before every flush, on top of `ops`.
inline FileOps HeldAt(std::shared_ptr<Gate> gate, FileOps ops = {}) {
  ops.fsync = [gate](int fd) {
    gate->Pass();
    return ::fsync(fd);
  };
  return ops;
}

}  // namespace recess::testing
