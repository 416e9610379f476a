#pragma once
// The player's currencies as whole amounts, saved as currency.json in the
// data folder. Only names given at construction are accepted; names from the file this build
// does not know are kept all the same, so that a newer build's currencies survive a round trip
// through an older one.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/file_io.h"
#include "platform/storage/keyed_store.h"

namespace recess {

class CurrencyStore : public KeyedStore<std::int64_t> {
 public:
  static constexpr const char* kFileName = "currency.json";

  /// The game's currencies: "coins" and "diamonds".
  static std::vector<std::string> DefaultCurrencies();

  /// Loads `data_dir`/currency.json; a bad file is moved aside and logged.
  /// `log` must outlive the store. `ops` is for tests that break the disk.
  /// `sweepTemps` false leaves temporary files of earlier writes where they are (a commit
  /// record that could not be finished still needs them).
  CurrencyStore(const std::filesystem::path& data_dir, std::vector<std::string> known, Log& log, FileOps ops = {},
                bool sweepTemps = true);

  /// The largest amount of a known currency: the game's amounts are 32-bit. A file holding
  /// more is taken at this, with a log line.
  static constexpr std::int64_t kMaxAmount = 2147483647;

  bool IsKnown(std::string_view name) const;
  /// 0 for an amount never written; an unknown name is logged and reads 0.
  std::int64_t Get(std::string_view name) const;
  /// An unknown name is logged and the set ignored.
  void Set(std::string_view name, std::int64_t amount);

 private:
  std::vector<std::string> known_;
};

}  // namespace recess
