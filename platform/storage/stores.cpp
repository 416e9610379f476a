#include "platform/storage/stores.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/storage/data_dir.h"

namespace recess {

Stores::Stores(World& world) : world_(world), dir_(world.options().dataDir), writer_(Ops()) {
  fileOps_ = openingOps.get();  // before the writer starts or anything is read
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
  CommitReplay replay = FinishCommit(dir_, Ops());
  if (!replay.report.empty()) world.log().Write(replay.report);
  if (replay.unfinished) {
    // The record's files are still to go into place, and the files they replace are older
    // than each other's partners: none of them is saved over until a later start finishes it.
    unreadable_.emplace(kCommitRecordName, replay.report);
  } else {
    // Whatever temporary file is left now belongs to no save: leftovers of a write cut short.
    const size_t stale = replay.removedTemps + RemoveAllStaleTempFiles(dir_);
    if (stale > 0)
      world.log().Write("storage: removed " + std::to_string(stale) + " unfinished write(s) in " + dir_.string());
  }
  prefs_ = std::make_unique<PrefsStore>(dir_, world.log(), Ops());
  currency_ = std::make_unique<CurrencyStore>(dir_, CurrencyStore::DefaultCurrencies(), world.log(), Ops(),
                                              !replay.unfinished);
  writer_.Start();
}

Stores::~Stores() {
  writer_.Finish();  // before the folder may go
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
  ops.read = [hooks](int fd, void* d, size_t n) { return hooks->read ? hooks->read(fd, d, n) : ::read(fd, d, n); };
  return ops;
}

void Stores::SaveFile(const std::string& name, std::string bytes) {
  RECESS_ASSERT(!closed_, "SaveFile after the stores' last save: the file would never reach the disk");
  group_.insert(name);
  // What changed earlier in the frame goes first, so the disk follows the game's order.
  SaveStore(prefs_->file(), [this] { return prefs_->Serialize(); }, prefsSaves_, Sent::What::Prefs, false);
  if (!held_ && !unit_ && !GroupBlocked())
    SaveStore(currency_->file(), [this] { return currency_->Serialize(); }, currencySaves_, Sent::What::Currency,
              false);
  PendingFile& p = pending_[name];
  p.bytes = std::move(bytes);
  ++p.generation;
  p.retry.Now();  // a new change is tried at once, whatever the wait
  if (GroupBlocked()) {
    // Kept in memory, where reads find it; on disk it would pair with a partner that is not.
    NoteGroupBlocked(name);
    return;
  }
  if (held_ || unit_ == name) {
    held_ = false;
    unit_ = name;
    SaveUnit(name, true);
  } else {
    SendAlone(name, p);
  }
}

std::optional<std::string> Stores::ReadFile(const std::string& name, size_t limit, std::string& error) {
  error.clear();
  if (auto it = pending_.find(name); it != pending_.end()) return it->second.bytes;
  const auto path = dir_ / name;
  std::error_code ec;
  (void)std::filesystem::symlink_status(path, ec);
  if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
  FileRead read = ReadWholeFile(path, limit, Ops());
  if (read.failure == ReadFailure::Io) {
    group_.insert(name);
    if (unreadable_.emplace(name, read.error).second)
      world_.log().Write("storage: cannot read " + path.string() + " (" + read.error +
                         "); left in place, playing on without it and not saving over it");
  }
  error = std::move(read.error);
  return std::move(read.bytes);
}

bool Stores::Unreadable(const std::string& name) const { return unreadable_.count(name) > 0; }

bool Stores::GroupBlocked() const {
  if (currency_->file().SavesBlocked()) return true;
  for (const auto& [name, why] : unreadable_)
    if (name == kCommitRecordName || group_.count(name)) return true;
  return false;
}

void Stores::NoteGroupBlocked(const std::string& name) {
  if (!groupBlockLogged_.insert(name).second) return;
  if (unreadable_.count(name)) {
    world_.log().Write("storage: not saving " + name + ": it could not be read, and saving would replace what it holds");
    return;
  }
  std::string because;
  if (currency_->file().SavesBlocked()) because = CurrencyStore::kFileName;
  for (const auto& [file, why] : unreadable_)
    if (file != name && (file == kCommitRecordName || group_.count(file)))
      because += (because.empty() ? "" : ", ") + file;
  world_.log().Write("storage: not saving " + name + ": it is saved together with what could not be read (" + because +
                     "), and one without the other would be a state the game never had");
}

std::vector<std::filesystem::path> Stores::UnsavedFiles() const {
  std::vector<std::filesystem::path> files;
  if (prefs_->file().Dirty()) files.push_back(prefs_->Path());
  if (currency_->file().Dirty()) files.push_back(currency_->Path());
  for (const auto& [name, p] : pending_) files.push_back(dir_ / name);
  return files;
}

uint64_t Stores::Send(const std::string& key, std::vector<FileContent> files, Sent sent) {
  const uint64_t tag = ++lastTag_;
  std::string names;
  for (const auto& f : files) names += (names.empty() ? "" : " + ") + f.name;
  sent_.emplace(tag, std::move(sent));
  writer_.Submit({key, tag, dir_, std::move(files)});
  world_.Emit({EventKind::StoreWrite, std::move(names)});
  return tag;
}

void Stores::SendAlone(const std::string& name, PendingFile& p) {
  p.sentGeneration = p.generation;
  p.onItsWay = Send(name, {{name, p.bytes}}, {Sent::What::File, name, 0, p.generation});
}

void Stores::SaveUnit(const std::string& name, bool force) {
  PendingFile& p = pending_[name];
  if (p.generation == p.sentGeneration) {
    if (p.onItsWay) return;  // its outcome decides what comes next
    if (!force && !p.retry.Due(world_.time().frameCount())) return;
  }
  std::vector<FileContent> files;
  const unsigned long changes = currency_->file().changes();
  const bool withCurrency = currency_->Dirty();
  if (withCurrency) {
    auto bytes = currency_->Serialize();
    if (!bytes) {
      // Never alone: the level and its reward land together or not at all. Tried again later.
      p.retry.Failed(world_.time().frameCount());
      return;
    }
    files.push_back({CurrencyStore::kFileName, std::move(*bytes)});
  }
  files.push_back({name, p.bytes});
  p.sentGeneration = p.generation;
  p.onItsWay = Send(name, std::move(files), {Sent::What::Unit, name, changes, p.generation, withCurrency});
}

void Stores::SaveStore(JsonFile& file, const std::function<std::optional<std::string>()>& serialize,
                       StoreSaves& saves, Sent::What what, bool force) {
  if (!file.Dirty()) return;
  const unsigned long changes = file.changes();
  if (changes == saves.sentChanges) {
    if (saves.onItsWay) return;
    // It failed: it waits its turn, unless something changed since.
    if (!force && !saves.retry.Due(world_.time().frameCount())) return;
  }
  saves.sentChanges = changes;
  auto bytes = serialize();
  if (!bytes) {
    saves.retry.Failed(world_.time().frameCount());  // Serialize logged why
    return;
  }
  saves.onItsWay = Send(file.Path().filename().string(), {{file.Path().filename().string(), std::move(*bytes)}},
                        {what, {}, changes});
}

void Stores::TakeInFile(const Sent& sent, uint64_t tag, const StorageResult& result) {
  auto it = pending_.find(sent.name);
  if (it == pending_.end()) return;
  PendingFile& p = it->second;
  const bool latest = p.onItsWay == tag;
  if (latest) p.onItsWay = 0;
  if (sent.what == Sent::What::Unit && sent.withCurrency) currency_->file().Saved(sent.changes, result);
  if (result) {
    if (!p.lastFailure.empty()) world_.log().Write("storage: saved " + (dir_ / sent.name).string() + " again");
    p.lastFailure.clear();
    if (sent.what == Sent::What::Unit) {
      currencySaves_.retry.Succeeded();
      if (latest) unit_.reset();
    }
    if (sent.generation == p.generation) pending_.erase(it);  // else newer bytes are still to land
    return;
  }
  p.retry.Failed(world_.time().frameCount());
  if (result.kind != p.lastFailure) {
    p.lastFailure = result.kind;
    // A save of several files names the one that stopped it, and the one it went with.
    const std::string& failed = result.file.empty() ? sent.name : result.file;
    std::string with;
    if (sent.what == Sent::What::Unit && sent.withCurrency)
      with = failed == sent.name ? CurrencyStore::kFileName : sent.name;
    world_.log().Write("storage: " + failed + " couldn't be saved" +
                       (with.empty() ? "" : " (saved together with " + with + ")") + ": " + result.error);
  }
}

void Stores::TakeIn() {
  for (const FileWriter::Done& done : writer_.TakeDone()) {
    auto it = sent_.find(done.tag);
    if (it == sent_.end()) continue;
    const Sent sent = std::move(it->second);
    sent_.erase(it);
    if (done.replaced) continue;  // the save that took its place reports for it
    switch (sent.what) {
      case Sent::What::Prefs:
      case Sent::What::Currency: {
        const bool prefs = sent.what == Sent::What::Prefs;
        StoreSaves& saves = prefs ? prefsSaves_ : currencySaves_;
        (prefs ? prefs_->file() : currency_->file()).Saved(sent.changes, done.result);
        if (saves.onItsWay == done.tag) saves.onItsWay = 0;
        if (done.result) saves.retry.Succeeded();
        else saves.retry.Failed(world_.time().frameCount());
        break;
      }
      case Sent::What::File:
      case Sent::What::Unit: TakeInFile(sent, done.tag, done.result); break;
    }
  }
}

void Stores::Flush(bool force) {
  SaveStore(prefs_->file(), [this] { return prefs_->Serialize(); }, prefsSaves_, Sent::What::Prefs, force);
  if (GroupBlocked()) {
    if (currency_->file().Dirty()) NoteGroupBlocked(CurrencyStore::kFileName);
    return;  // every other file the stores save is in the group
  }
  if (unit_) {
    SaveUnit(*unit_, force);
  } else if (!held_) {
    SaveStore(currency_->file(), [this] { return currency_->Serialize(); }, currencySaves_, Sent::What::Currency,
              force);
  }
  const uint64_t frame = world_.time().frameCount();
  for (auto& [name, p] : pending_) {
    if (unit_ == name) continue;
    if (p.generation != p.sentGeneration || (!p.onItsWay && (force || p.retry.Due(frame)))) SendAlone(name, p);
  }
}

size_t Stores::savesOnTheirWay() const {
  size_t n = (prefsSaves_.onItsWay ? 1 : 0) + (currencySaves_.onItsWay ? 1 : 0);
  for (const auto& [name, p] : pending_) n += p.onItsWay ? 1 : 0;
  return n;
}

void Stores::WaitForWrites() {
  writer_.WaitIdle();
  TakeIn();
}

bool Stores::SaveEverythingNow(std::chrono::milliseconds bound) {
  TakeIn();
  Flush(true);
  const bool idle = writer_.WaitIdle(std::chrono::steady_clock::now() + bound);
  TakeIn();
  if (!idle)
    world_.log().Write("storage: " + std::to_string(savesOnTheirWay()) + " save(s) still on their way after " +
                       std::to_string(bound.count()) + " ms");
  return savesOnTheirWay() == 0;
}

void Stores::FrameStart() { TakeIn(); }

void Stores::FrameEnd() { Flush(false); }

void Stores::WorldEnding() {
  // A level that was never recorded does not hold the player's coins back any longer.
  held_ = false;
  WaitForWrites();
  Flush(true);
  WaitForWrites();
  closed_ = true;
  prefs_->file().Close();
  currency_->file().Close();
  // What is still unsaved now is lost, which is worth a line of its own.
  for (const auto* store : {&prefs_->file(), &currency_->file()})
    if (store->Dirty()) world_.log().Write("storage: " + store->Path().string() + " is not saved; its last changes are lost");
  for (const auto& [name, p] : pending_)
    world_.log().Write("storage: " + (dir_ / name).string() + " is not saved; its last changes are lost");
}

}  // namespace recess
