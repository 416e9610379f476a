#pragma once
// One background thread that puts saves on disk, so that no frame waits for the disk. Saves
// are written crash-safely (WriteFileAtomic, or WriteFilesTogether for files that must land
// together) and in the order they were handed over, so the disk only ever goes through states
// the game had. A save handed over while an older save of the same key still waits its turn
// takes that one's place when nothing waits behind it: the older bytes would be replaced at
// once anyway.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/file_io.h"

namespace recess {

class FileWriter {
 public:
  struct Job {
    std::string key;  ///< saves of one key may replace each other while they wait
    uint64_t tag = 0;  ///< handed back with the outcome
    std::filesystem::path dir;
    std::vector<FileContent> files;  ///< one file, or several that land together or not at all
  };
  struct Done {
    uint64_t tag = 0;
    bool replaced = false;  ///< never written: a newer save of its key took its place
    StorageResult result;
  };

  /// Above this many waiting saves, a save also takes the place of an older one of its key with
  /// others behind it, as long as none of those touches its files: memory stays bounded when
  /// the disk stalls, and no file ever goes back to older bytes.
  static constexpr size_t kLongQueue = 16;

  /// `ops` is called on the writer's thread.
  explicit FileWriter(FileOps ops);
  /// Writes whatever was handed over, then stops.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Submit(Job job);
  /// Outcomes since the last call, in the order they came about. Never waits for the disk.
  std::vector<Done> TakeDone();
  /// Waits until every save handed over is written, or until `deadline`; true when it is.
  bool WaitIdle(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
  /// Writes whatever was handed over and ends the thread; later saves start it again.
  void Finish();
  /// Starts the thread ahead of the first save, so that no frame pays for making it.
  void Start();

 private:
  void Run();
  void StartLocked();

  FileOps ops_;
  std::mutex mutex_;
  std::condition_variable work_, idle_;
  std::deque<Job> queue_;
  bool busy_ = false;  ///< a save is being written
  bool stop_ = false;
  std::vector<Done> done_;
  std::thread thread_;  ///< started by Start() or the first save after Finish()
};

}  // namespace recess
