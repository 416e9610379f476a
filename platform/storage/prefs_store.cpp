#include "platform/storage/prefs_store.h"

#include <limits>

namespace recess {
namespace fs = std::filesystem;
using nlohmann::json;

PrefsStore::PrefsStore(const fs::path& data_dir, Log& log, FileOps ops)
    : file_(data_dir / kFileName, log, std::move(ops)) {
  file_.Load([this](const json& doc, std::string& why, std::vector<std::string>& dropped) {
    if (!doc.is_object()) {
      why = "top level is not an object";
      return false;
    }
    // One wrong entry costs only itself: the purchases beside it are the player's.
    std::map<std::string, Value, std::less<>> loaded;
    for (const auto& [key, value] : doc.items()) {
      if (auto whole = WholeNumber(value)) {
        loaded.emplace(key, *whole);
      } else if (value.is_string()) {
        loaded.emplace(key, value.get<std::string>());
      } else {
        dropped.push_back("dropped key " + QuotedKey(key) + ": " + DescribeValue(value) +
                          " is neither a whole number nor a text");
      }
    }
    values_ = std::move(loaded);
    return true;
  });
}

std::int64_t PrefsStore::GetInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const auto* v = std::get_if<std::int64_t>(&it->second);
  return v ? *v : 0;
}

std::string PrefsStore::GetText(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string();
}

void PrefsStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Games often set the same value every frame; don't rewrite the file for it.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  file_.MarkDirty();
}

void PrefsStore::SetInt(std::string_view key, std::int64_t value) { Set(key, Value(value)); }
void PrefsStore::SetText(std::string_view key, std::string value) { Set(key, Value(std::move(value))); }

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  file_.MarkDirty();
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  file_.MarkDirty();
}

json PrefsStore::Document() const {
  json doc = json::object();
  for (const auto& [key, value] : values_)
    std::visit([&, &k = key](const auto& v) { doc[k] = v; }, value);
  return doc;
}

bool PrefsStore::Flush() {
  return file_.Flush([this] { return Document(); });
}

std::optional<std::string> PrefsStore::Serialize() {
  return file_.Serialize([this] { return Document(); });
}

}  // namespace recess
