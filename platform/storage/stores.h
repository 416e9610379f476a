#pragma once
// The world's saved data: the preference and currency stores and whole files handed over by
// the game (the progress file). What changed is saved at the end of the frame; a save that
// fails is retried after a wait counted in frames (so runs stay repeatable), at once when
// something changes again, and once more when the world ends.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/class_state.h"
#include "platform/core/world.h"
#include "platform/storage/currency_store.h"
#include "platform/storage/file_io.h"
#include "platform/storage/prefs_store.h"

namespace recess {

class Stores : public Subsystem {
 public:
  explicit Stores(World& world);
  ~Stores() override;

  /// Longest wait between two tries of a failing save, in frames.
  static constexpr uint64_t kMaxRetryFrames = 600;

  PrefsStore& prefs() { return *prefs_; }
  CurrencyStore& currency() { return *currency_; }
  /// The persistent-data folder in use.
  const std::filesystem::path& dataDir() const { return dir_; }
  /// The system calls every save of the folder goes through, read at each call; tests break
  /// one to act out a full disk.
  FileOps& fileOps() { return fileOps_; }

  /// Replaces the file `name` of the data folder with `bytes`, now. A failure is logged once
  /// per kind and retried; reads see `bytes` meanwhile.
  void SaveFile(const std::string& name, std::string bytes);
  /// The content of `name`: the bytes last handed over while they are not on disk yet, else
  /// the file (a regular file within `limit` bytes). nullopt when missing, with `error` empty,
  /// or unreadable, with the reason in `error`.
  std::optional<std::string> ReadFile(const std::string& name, size_t limit, std::string& error) const;

  /// Keeps the currency store's changes off the disk until the next SaveFile, which lands them
  /// with that file or not at all: a level's reward and the level it pays for, so a crash
  /// between the two can never pay a level twice.
  void HoldCurrencyForNextSave() { held_ = true; }
  /// Lets held currency changes be saved on their own again (the level was not recorded).
  void ReleaseHeldCurrency() { held_ = false; }
  bool currencyHeld() const { return held_; }

  void FrameEnd() override;
  /// The last try of whatever is unsaved, whatever the wait.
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
  struct PendingFile {
    std::string bytes;
    Retry retry;
    std::string lastFailure;  ///< kind, so one line per kind
  };
  void SaveStore(JsonFile& file, const std::function<std::optional<std::string>()>& serialize, Retry& retry,
                 unsigned long& changesAtFailure, bool force);
  void SaveUnit(const std::string& name, bool force);
  bool WriteAlone(const std::string& name, PendingFile& p);
  void Flush(bool force);
  FileOps Ops() const;

  World& world_;
  std::filesystem::path dir_;
  bool scratch_ = false;  ///< no folder configured: a private temporary one, removed at the end
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<CurrencyStore> currency_;
  Retry prefsRetry_, currencyRetry_;
  unsigned long prefsChangesAtFailure_ = 0, currencyChangesAtFailure_ = 0;
  std::map<std::string, PendingFile> pending_;  ///< handed over, not yet on disk
  bool held_ = false;
  /// A file whose save carries the currency with it and has not landed yet: until it does,
  /// neither is saved alone, or a commit record from the failed try could undo the newer file.
  std::optional<std::string> unit_;
  FileOps fileOps_;
};

/// Shorthands used by game code.
inline PrefsStore& Prefs(World& w) { return w.Get<Stores>().prefs(); }
inline CurrencyStore& Currency(World& w) { return w.Get<Stores>().currency(); }

}  // namespace recess
