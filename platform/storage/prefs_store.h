#pragma once
// Player preferences (settings, small flags) by key, saved as prefs.json in
// the data folder. Each key holds either an integer or a text.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/log.h"
#include "platform/storage/file_io.h"
#include "platform/storage/keyed_store.h"

namespace recess {

class PrefsStore : public KeyedStore<std::variant<std::int64_t, std::string>> {
 public:
  static constexpr const char* kFileName = "prefs.json";

  /// Loads `data_dir`/prefs.json; a bad file is moved aside and logged.
  /// `log` must outlive the store. `ops` is for tests that break the disk.
  PrefsStore(const std::filesystem::path& data_dir, Log& log, FileOps ops = {});

  /// 0 when the key is missing or holds a text.
  std::int64_t GetInt(std::string_view key) const;
  /// Empty when the key is missing or holds an integer.
  std::string GetText(std::string_view key) const;
  /// Replaces whatever the key held, integer or text.
  void SetInt(std::string_view key, std::int64_t value);
  void SetText(std::string_view key, std::string value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

 private:
  using Value = std::variant<std::int64_t, std::string>;
};

}  // namespace recess
