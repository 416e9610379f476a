#include "platform/storage/file_writer.h"

#include <sched.h>

#include <algorithm>
#include <utility>

namespace recess {

namespace {
bool ShareAFile(const FileWriter::Job& a, const FileWriter::Job& b) {
  for (const auto& f : a.files)
    for (const auto& g : b.files)
      if (f.name == g.name && a.dir == b.dir) return true;
  return false;
}
}  // namespace

FileWriter::FileWriter(FileOps ops) : ops_(std::move(ops)) {}

FileWriter::~FileWriter() { Finish(); }

void FileWriter::Submit(Job job) {
  std::lock_guard lock(mutex_);
  // The newest waiting save of this key, if any.
  auto same = std::find_if(queue_.rbegin(), queue_.rend(), [&](const Job& j) { return j.key == job.key; });
  if (same != queue_.rend()) {
    bool takesItsPlace = same == queue_.rbegin();
    if (!takesItsPlace && queue_.size() >= kLongQueue)
      takesItsPlace = std::none_of(queue_.rbegin(), same, [&](const Job& behind) { return ShareAFile(behind, job); });
    if (takesItsPlace) {
      done_.push_back({same->tag, true, StorageResult::Success()});
      *same = std::move(job);
      return;
    }
  }
  queue_.push_back(std::move(job));
  StartLocked();
  work_.notify_one();
}

void FileWriter::Start() {
  std::lock_guard lock(mutex_);
  StartLocked();
}

void FileWriter::StartLocked() {
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

std::vector<FileWriter::Done> FileWriter::TakeDone() {
  std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

bool FileWriter::WaitIdle(std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  auto idle = [this] { return queue_.empty() && !busy_; };
  if (!deadline) {
    idle_.wait(lock, idle);
    return true;
  }
  return idle_.wait_until(lock, *deadline, idle);
}

void FileWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stop_ = true;
  }
  work_.notify_one();
  thread_.join();
  thread_ = std::thread();
}

void FileWriter::Run() {
  // A batch thread: woken by a save handed over mid-frame, it does not take a core it shares
  // with the frame loop away from that frame, but waits for the loop to pause or for the next
  // scheduler tick. It keeps its full share of time, so saves still land while the loop runs.
  sched_param param{};
  (void)sched_setscheduler(0, SCHED_BATCH, &param);
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    StorageResult result = job.files.size() == 1 ? WriteFileAtomic(job.dir / job.files[0].name, job.files[0].bytes, ops_)
                                                 : WriteFilesTogether(job.dir, job.files, ops_);
    lock.lock();
    busy_ = false;
    done_.push_back({job.tag, false, std::move(result)});
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace recess
