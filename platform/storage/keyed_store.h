#pragma once
// What the preference and currency stores share: one JSON object file of named entries, held
// in memory as the truth, loaded entry by entry (one bad entry costs only itself) and saved
// whole through its JsonFile when something changed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/storage/file_io.h"
#include "platform/storage/json_file.h"

namespace recess {

template <class Value>
class KeyedStore {
 public:
  /// Saves if anything changed since the last successful save.
  bool Flush() {
    return file_.Flush([this] { return Document(); });
  }
  bool Dirty() const { return file_.Dirty(); }
  /// The file's lifecycle, for a caller that writes the bytes itself (with other files, or
  /// on another thread).
  JsonFile& file() { return file_; }
  std::optional<std::string> Serialize() {
    return file_.Serialize([this] { return Document(); });
  }
  const std::filesystem::path& Path() const { return file_.Path(); }

 protected:
  using Entries = std::map<std::string, Value, std::less<>>;
  /// One entry of the file as the store keeps it; nothing, with a line added to `dropped`,
  /// for an entry left out.
  using ReadEntry =
      std::function<std::optional<Value>(const std::string& key, const nlohmann::json& value,
                                         std::vector<std::string>& dropped)>;

  KeyedStore(std::filesystem::path file, Log& log, FileOps ops) : file_(std::move(file), log, std::move(ops)) {}

  /// Reads the file (see JsonFile::Load); a top level that is not an object is a bad file.
  void Load(const ReadEntry& read, bool sweepTemps) {
    file_.Load([&](const nlohmann::json& doc, std::string& why, std::vector<std::string>& dropped) {
      if (!doc.is_object()) {
        why = "top level is not an object";
        return false;
      }
      Entries loaded;
      for (const auto& [key, value] : doc.items())
        if (auto kept = read(key, value, dropped)) loaded.emplace(key, std::move(*kept));
      entries_ = std::move(loaded);
      return true;
    }, sweepTemps);
  }

  /// Stores `value` under `key`. Setting what is there already changes nothing: games often
  /// set the same value every frame, and that must not rewrite the file.
  void Put(std::string_view key, Value value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
      if (it->second == value) return;
      it->second = std::move(value);
    } else {
      entries_.emplace(std::string(key), std::move(value));
    }
    file_.MarkDirty();
  }

  Entries entries_;
  JsonFile file_;

 private:
  static nlohmann::json ToJson(const std::int64_t& v) { return v; }
  template <class... Alternatives>
  static nlohmann::json ToJson(const std::variant<Alternatives...>& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
  }
  nlohmann::json Document() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : entries_) doc[key] = ToJson(value);
    return doc;
  }
};

}  // namespace recess
