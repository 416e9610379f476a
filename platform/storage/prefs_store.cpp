/*
 * Fills an in-memory map of integers and texts from one JSON object at construction, then answers
 * each lookup from that map alone. Changes only mark the file dirty; nothing reaches the disk
 * until the owner flushes or serializes the store.
 */
#include "platform/storage/prefs_store.h"

#include <limits>

namespace recess {
namespace fs = std::filesystem;
using nlohmann::json;

PrefsStore::PrefsStore(const fs::path& data_dir, Log& log, FileOps ops)
    : KeyedStore(data_dir / kFileName, log, std::move(ops)) {
  // One wrong entry costs only itself: the purchases beside it are the player's.
  Load([](const std::string& key, const json& value, std::vector<std::string>& dropped) -> std::optional<Value> {
    // 3.0 is kept as the integer 3, while 2.5, true or a list fits neither test and is dropped.
    if (auto whole = WholeNumber(value)) return Value(*whole);
    if (value.is_string()) return Value(value.get<std::string>());
    dropped.push_back("dropped key " + QuotedKey(key) + ": " + DescribeValue(value) +
                      " is neither a whole number nor a text");
    return std::nullopt;
  }, true);
}

std::int64_t PrefsStore::GetInt(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return 0;
  const auto* v = std::get_if<std::int64_t>(&it->second);
  return v ? *v : 0;
}

std::string PrefsStore::GetText(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string();
}

// The variant's type counts in Put's comparison, so setting 5 over the text "5" is a change and
// marks the file dirty.
void PrefsStore::SetInt(std::string_view key, std::int64_t value) { Put(key, Value(value)); }
void PrefsStore::SetText(std::string_view key, std::string value) { Put(key, Value(std::move(value))); }

bool PrefsStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  entries_.erase(it);
  file_.MarkDirty();
}

void PrefsStore::DeleteAll() {
  // An already empty store stays clean; otherwise the next save writes an empty object, which Load
  // accepts.
  if (entries_.empty()) return;
  entries_.clear();
  file_.MarkDirty();
}

}  // namespace recess
