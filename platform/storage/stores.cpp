#include "platform/storage/stores.h"

#include <unistd.h>

#include <atomic>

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
  prefs_ = std::make_unique<PrefsStore>(dir_, world.log());
  currency_ = std::make_unique<CurrencyStore>(dir_, CurrencyStore::DefaultCurrencies(), world.log());
}

void Stores::WorldEnding() {
  FrameEnd();
  // The last chance: what is still unsaved now is lost, which is worth a line of its own.
  for (auto* file : {&prefs_->Path(), &currency_->Path()}) {
    bool lost = file == &prefs_->Path() ? prefs_->Dirty() : currency_->Dirty();
    if (lost) world_.log().Write("storage: " + file->string() + " is not saved; its last changes are lost");
  }
}

Stores::~Stores() {
  prefs_.reset();
  currency_.reset();
  if (scratch_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

void Stores::FrameEnd() {
  if (prefs_->Dirty()) prefs_->Flush();
  if (currency_->Dirty()) currency_->Flush();
}

}  // namespace recess
