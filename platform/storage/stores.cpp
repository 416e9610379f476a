#include "platform/storage/stores.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/storage/data_dir.h"

namespace recess {

Stores::Stores(World& world) : world_(world), dir_(world.options().dataDir) {
  if (dir_.empty()) {
    // Tests and tools that name no folder still get real files, in a folder of their own.
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    dir_ = std::filesystem::temp_directory_path(ec) /
           ("recess-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    scratch_ = true;
  }
  EnsureDataDir(dir_, world.log());
  // Before anything reads the folder or sweeps temporary files: a save cut short by a crash
  // is finished first.
  std::string replay;
  ReplayCommitRecord(dir_, &replay);
  if (!replay.empty()) world.log().Write(replay);
  // Whatever temporary file is left now belongs to no save: leftovers of a write cut short.
  if (size_t stale = RemoveAllStaleTempFiles(dir_); stale > 0)
    world.log().Write("storage: removed " + std::to_string(stale) + " unfinished write(s) in " + dir_.string());
  prefs_ = std::make_unique<PrefsStore>(dir_, world.log(), Ops());
  currency_ = std::make_unique<CurrencyStore>(dir_, CurrencyStore::DefaultCurrencies(), world.log(), Ops());
}

Stores::~Stores() {
  prefs_.reset();
  currency_.reset();
  if (scratch_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

FileOps Stores::Ops() const {
  // Read at each call, so a test can break the disk after the stores exist.
  const FileOps* hooks = &fileOps_;
  FileOps ops;
  ops.open = [hooks](const char* p, int f, mode_t m) { return hooks->open ? hooks->open(p, f, m) : ::open(p, f, m); };
  ops.write = [hooks](int fd, const void* d, size_t n) { return hooks->write ? hooks->write(fd, d, n) : ::write(fd, d, n); };
  ops.fsync = [hooks](int fd) { return hooks->fsync ? hooks->fsync(fd) : ::fsync(fd); };
  ops.close = [hooks](int fd) { return hooks->close ? hooks->close(fd) : ::close(fd); };
  ops.rename = [hooks](const char* a, const char* b) { return hooks->rename ? hooks->rename(a, b) : ::rename(a, b); };
  ops.unlink = [hooks](const char* p) { return hooks->unlink ? hooks->unlink(p) : ::unlink(p); };
  return ops;
}

void Stores::SaveFile(const std::string& name, std::string bytes) {
  PendingFile& p = pending_[name];
  p.bytes = std::move(bytes);
  p.retry.Now();  // a new change is tried at once, whatever the wait
  if (held_ || unit_ == name) {
    held_ = false;
    unit_ = name;
    SaveUnit(name, true);
  } else {
    WriteAlone(name, p);
  }
}

std::optional<std::string> Stores::ReadFile(const std::string& name, size_t limit, std::string& error) const {
  error.clear();
  if (auto it = pending_.find(name); it != pending_.end()) return it->second.bytes;
  const auto path = dir_ / name;
  std::error_code ec;
  (void)std::filesystem::symlink_status(path, ec);
  if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
  return recess::ReadFile(path, &error, limit);
}

bool Stores::WriteAlone(const std::string& name, PendingFile& p) {
  const auto path = dir_ / name;
  StorageResult result = WriteFileAtomic(path, p.bytes, Ops());
  if (result) {
    if (!p.lastFailure.empty()) world_.log().Write("storage: saved " + path.string() + " again");
    pending_.erase(name);
    return true;
  }
  p.retry.Failed(world_.time().frameCount());
  if (result.kind != p.lastFailure) {
    p.lastFailure = result.kind;
    world_.log().Write("storage: " + name + " couldn't be saved: " + result.error);
  }
  return false;
}

void Stores::SaveUnit(const std::string& name, bool force) {
  PendingFile& p = pending_[name];
  if (!force && !p.retry.Due(world_.time().frameCount())) return;
  std::vector<FileContent> files;
  const unsigned long changes = currency_->file().changes();
  if (currency_->Dirty()) {
    auto bytes = currency_->Serialize();
    if (!bytes) {
      // The currency cannot be saved at all (an unreadable file in its way): the file still can.
      unit_.reset();
      WriteAlone(name, p);
      return;
    }
    files.push_back({CurrencyStore::kFileName, std::move(*bytes)});
  }
  files.push_back({name, p.bytes});
  StorageResult result = WriteFilesTogether(dir_, files, Ops());
  if (files.size() > 1) currency_->file().Saved(changes, result);
  if (result) {
    if (!p.lastFailure.empty()) world_.log().Write("storage: saved " + (dir_ / name).string() + " again");
    pending_.erase(name);
    unit_.reset();
    currencyRetry_.Succeeded();
    return;
  }
  p.retry.Failed(world_.time().frameCount());
  if (result.kind != p.lastFailure) {
    p.lastFailure = result.kind;
    world_.log().Write("storage: " + name + " couldn't be saved: " + result.error);
  }
}

void Stores::SaveStore(JsonFile& file, const std::function<std::optional<std::string>()>& serialize, Retry& retry,
                       unsigned long& changesAtFailure, bool force) {
  if (!file.Dirty()) return;
  const uint64_t frame = world_.time().frameCount();
  // A failing save waits its turn, unless something changed since it failed.
  if (!force && retry.wait > 0 && file.changes() == changesAtFailure && !retry.Due(frame)) return;
  const unsigned long changes = file.changes();
  auto bytes = serialize();
  StorageResult result = bytes ? WriteFileAtomic(file.Path(), *bytes, Ops()) : StorageResult::Failure("blocked");
  if (bytes) file.Saved(changes, result);
  if (result) {
    retry.Succeeded();
  } else {
    retry.Failed(frame);
    changesAtFailure = changes;
  }
}

void Stores::Flush(bool force) {
  SaveStore(prefs_->file(), [this] { return prefs_->Serialize(); }, prefsRetry_, prefsChangesAtFailure_, force);
  if (unit_) {
    SaveUnit(*unit_, force);
  } else if (!held_) {
    SaveStore(currency_->file(), [this] { return currency_->Serialize(); }, currencyRetry_,
              currencyChangesAtFailure_, force);
  }
  std::vector<std::string> names;
  for (const auto& [name, p] : pending_)
    if (unit_ != name && (force || p.retry.Due(world_.time().frameCount()))) names.push_back(name);
  for (const auto& name : names) WriteAlone(name, pending_[name]);
}

void Stores::FrameEnd() { Flush(false); }

void Stores::WorldEnding() {
  // A level that was never recorded does not hold the player's coins back any longer.
  held_ = false;
  Flush(true);
  // What is still unsaved now is lost, which is worth a line of its own.
  for (const auto* store : {&prefs_->file(), &currency_->file()})
    if (store->Dirty()) world_.log().Write("storage: " + store->Path().string() + " is not saved; its last changes are lost");
  for (const auto& [name, p] : pending_)
    world_.log().Write("storage: " + (dir_ / name).string() + " is not saved; its last changes are lost");
}

}  // namespace recess
