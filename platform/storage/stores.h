#pragma once
// The world's saved data: the preference and currency stores and whole files handed over by
// the game (the progress file). What changed is handed to a background writer at the end of
// the frame (a file, at once), so no frame waits for the disk; the game's memory stays the
// truth meanwhile. Outcomes are taken in at the start of a frame, on the frame loop: a save
// that failed is logged there and retried after a wait counted in frames, at once when
// something changes again, and once more when the world ends, which waits for every write.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/class_state.h"
#include "platform/core/world.h"
#include "platform/storage/currency_store.h"
#include "platform/storage/file_io.h"
#include "platform/storage/file_writer.h"
#include "platform/storage/prefs_store.h"

namespace recess {

class Stores : public Subsystem {
 public:
  explicit Stores(World& world);
  ~Stores() override;

  /// Longest wait between two tries of a failing save, in frames.
  static constexpr uint64_t kMaxRetryFrames = 600;
  /// How long going to the background waits for the saves: a phone gives an app that leaves
  /// a few seconds before it may end it.
  static constexpr std::chrono::milliseconds kBackgroundWait{2000};

  /// The system calls the stores start with (the commit record, prefs.json, currency.json),
  /// kept as fileOps() afterwards: a test sets it once its world has started and before the
  /// stores are first used, to break the reads at start-up.
  static inline ClassWide<FileOps> openingOps{};

  PrefsStore& prefs() { return *prefs_; }
  CurrencyStore& currency() { return *currency_; }
  /// The persistent-data folder in use.
  const std::filesystem::path& dataDir() const { return dir_; }
  /// The system calls every save of the folder goes through, read at each call; tests break
  /// one to act out a full disk. Waits until the writer is idle, so the calls can be swapped.
  FileOps& fileOps() {
    writer_.WaitIdle();
    return fileOps_;
  }

  /// Replaces the file `name` of the data folder with `bytes`: handed to the writer now. A
  /// failure is logged once per kind and retried; reads see `bytes` until they are on disk.
  void SaveFile(const std::string& name, std::string bytes);
  /// The content of `name`: the bytes last handed over while they are not on disk yet, else
  /// the file (a regular file within `limit` bytes). nullopt when missing, with `error` empty,
  /// or unreadable, with the reason in `error`.
  /// A file that is there but could not be read (an I/O error that outlived the retries) is
  /// logged once and noted: from then on it is never saved over, nor anything saved with it.
  std::optional<std::string> ReadFile(const std::string& name, size_t limit, std::string& error);
  /// Whether `name` was there and could not be read.
  bool Unreadable(const std::string& name) const;

  /// Whether the files that land together (the currency and the files handed to SaveFile)
  /// are kept off the disk: one of them could not be read (or, for the currency, cannot be
  /// saved over), or a save cut short could not be finished at start. Saving the others alone
  /// would pair a new level with an old reward, or the other way round.
  bool GroupBlocked() const;

  /// The files whose latest changes are not on disk (so far: after the world ends, the files
  /// whose changes are lost). Empty when everything the game changed is saved.
  std::vector<std::filesystem::path> UnsavedFiles() const;

  /// Keeps the currency store's changes off the disk until the next SaveFile, which lands them
  /// with that file or not at all: a level's reward and the level it pays for, so a crash
  /// between the two can never pay a level twice.
  void HoldCurrencyForNextSave() { held_ = true; }
  /// Lets held currency changes be saved on their own again (the level was not recorded).
  void ReleaseHeldCurrency() { held_ = false; }
  bool currencyHeld() const { return held_; }

  /// Waits until every save handed over so far is written, and takes in the outcomes (a
  /// failure is logged). Hands nothing new over.
  void WaitForWrites();
  /// Hands over everything unsaved, a failing save too whatever its wait (a held reward
  /// stays held), and waits up to `bound` for it: the app is going to the background, where it
  /// may be ended at any moment. True when nothing is left on its way.
  bool SaveEverythingNow(std::chrono::milliseconds bound);
  /// Saves handed over whose outcome has not been taken in yet.
  size_t savesOnTheirWay() const;

  /// Takes in the outcomes of the writes that finished.
  void FrameStart() override;
  void FrameEnd() override;
  /// Waits for the writes on their way, then the last try of whatever is unsaved, whatever
  /// the wait, and waits for that too.
  void WorldEnding() override;

 private:
  /// When to try a failing save again.
  struct Retry {
    uint64_t notBefore = 0;
    uint64_t wait = 0;  ///< frames; 0 after a success
    void Failed(uint64_t frame) {
      wait = wait == 0 ? 1 : std::min(wait * 2, kMaxRetryFrames);
      notBefore = frame + wait;
    }
    void Succeeded() { wait = notBefore = 0; }
    void Now() { notBefore = 0; }
    bool Due(uint64_t frame) const { return frame >= notBefore; }
  };
  /// A store's saves: its changes count as handed over last, and the save on its way.
  struct StoreSaves {
    Retry retry;
    unsigned long sentChanges = ~0ul;  ///< none yet
    uint64_t onItsWay = 0;             ///< tag of the latest save handed over; 0 once taken in
  };
  struct PendingFile {
    std::string bytes;
    uint64_t generation = 0;      ///< counts SaveFile calls
    uint64_t sentGeneration = 0;  ///< the bytes handed over last
    uint64_t onItsWay = 0;
    Retry retry;
    std::string lastFailure;  ///< kind, so one line per kind
  };
  /// What a save on its way was, to take its outcome in.
  struct Sent {
    enum class What { Prefs, Currency, File, Unit } what;
    std::string name;             ///< File, Unit: the file
    unsigned long changes = 0;    ///< Prefs, Currency, Unit: the store's changes count handed over
    uint64_t generation = 0;      ///< File, Unit
    bool withCurrency = false;    ///< Unit: the currency went with the file
  };
  void SaveStore(JsonFile& file, const std::function<std::optional<std::string>()>& serialize, StoreSaves& saves,
                 Sent::What what, bool force);
  void SaveUnit(const std::string& name, bool force);
  void SendAlone(const std::string& name, PendingFile& p);
  uint64_t Send(const std::string& key, std::vector<FileContent> files, Sent sent);
  void TakeIn();
  void TakeInFile(const Sent& sent, uint64_t tag, const StorageResult& result);
  void Flush(bool force);
  FileOps Ops() const;
  /// One line per file kept off the disk because its group is blocked.
  void NoteGroupBlocked(const std::string& name);

  World& world_;
  std::filesystem::path dir_;
  bool scratch_ = false;  ///< no folder configured: a private temporary one, removed at the end
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<CurrencyStore> currency_;
  StoreSaves prefsSaves_, currencySaves_;
  std::map<std::string, PendingFile> pending_;  ///< handed over, not yet known to be on disk
  bool held_ = false;
  bool closed_ = false;  ///< the world's end made the last save
  /// A file whose save carries the currency with it and has not landed yet: until it does,
  /// neither is saved alone, or a commit record from a failed try could undo the newer file.
  std::optional<std::string> unit_;
  std::unordered_map<uint64_t, Sent> sent_;  ///< by tag
  /// Files there that could not be read, with the reason; the commit record too when a save
  /// cut short could not be finished.
  std::map<std::string, std::string> unreadable_;
  std::set<std::string> group_;  ///< files handed to SaveFile or read through ReadFile
  std::set<std::string> groupBlockLogged_;
  uint64_t lastTag_ = 0;
  FileOps fileOps_;
  FileWriter writer_;  ///< last: it calls fileOps_ until it stops
};

/// Shorthands used by game code.
inline PrefsStore& Prefs(World& w) { return w.Get<Stores>().prefs(); }
inline CurrencyStore& Currency(World& w) { return w.Get<Stores>().currency(); }

}  // namespace recess
