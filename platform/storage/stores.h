#pragma once
// The world's preference and currency stores, flushed at the end of every frame in which
// they changed, and once more when the world ends.

#include <filesystem>
#include <memory>

#include "platform/core/world.h"
#include "platform/storage/currency_store.h"
#include "platform/storage/file_io.h"
#include "platform/storage/prefs_store.h"

namespace recess {

class Stores : public Subsystem {
 public:
  explicit Stores(World& world);
  ~Stores() override;

  PrefsStore& prefs() { return *prefs_; }
  CurrencyStore& currency() { return *currency_; }
  /// The persistent-data folder in use.
  const std::filesystem::path& dataDir() const { return dir_; }
  /// The system calls that saves of other files of the folder (the level progress) go through;
  /// tests break one to act out a full disk. The two stores take theirs when they open.
  FileOps& fileOps() { return fileOps_; }

  void FrameEnd() override;
  /// The last save of whatever changed.
  void WorldEnding() override;

 private:
  World& world_;
  std::filesystem::path dir_;
  bool scratch_ = false;  ///< no folder configured: a private temporary one, removed at the end
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<CurrencyStore> currency_;
  FileOps fileOps_;
};

/// Shorthands used by game code.
inline PrefsStore& Prefs(World& w) { return w.Get<Stores>().prefs(); }
inline CurrencyStore& Currency(World& w) { return w.Get<Stores>().currency(); }

}  // namespace recess
