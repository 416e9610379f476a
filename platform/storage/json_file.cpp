#include "platform/storage/json_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdio>
#include <system_error>

#include "platform/storage/bounded_json.h"

namespace recess {
namespace fs = std::filesystem;

namespace {
// "line L, column C" of a 1-based byte position, as the JSON reader reports it.
std::string TextPlace(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
}  // namespace

std::optional<nlohmann::json> ParseLimitedJson(const std::string& text, std::string& why,
                                               std::vector<std::string>* duplicates) {
  try {
    constexpr JsonLimits limits{JsonFile::kMaxDepth, JsonFile::kMaxValues};
    JsonWalk walk;
    auto doc = ParseBoundedJson<nlohmann::json>(text, limits, RepeatedKeys::Note, walk);
    if (!doc) {
      why = DescribeLimit(walk, limits);
      return std::nullopt;
    }
    if (duplicates) *duplicates = std::move(walk.repeated);
    return doc;
  } catch (const nlohmann::json::parse_error& e) {
    why = "not valid JSON near " + TextPlace(text, e.byte);
  } catch (const nlohmann::json::exception& e) {
    // Valid JSON the store cannot hold, such as a number out of range (1e400).
    why = std::string("not a value a store can hold: ") + e.what();
  }
  return std::nullopt;
}

std::optional<std::int64_t> WholeNumber(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // -2^63 is exact in a double, 2^63 is the first value past the range.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
      return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::string QuotedKey(const std::string& key) {
  constexpr size_t kShown = 64;
  if (key.size() <= kShown) return "\"" + key + "\"";
  return "\"" + key.substr(0, kShown) + "...\" (" + std::to_string(key.size()) + " bytes)";
}

std::string DescribeValue(const nlohmann::json& value) {
  // A text or a list can be as long as the file: named by kind, never copied into a line.
  if (value.is_string()) return "a text";
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  if (value.is_binary()) return "binary data";
  return value.dump();
}

JsonFile::JsonFile(fs::path file, Log& log, FileOps ops) : file_(std::move(file)), log_(log), ops_(std::move(ops)) {}

void JsonFile::Load(const Accept& accept, bool sweepTemps) {
  RECESS_ASSERT(!loaded_, "a store file loaded twice: the second read would replace what the game changed");
  loaded_ = true;
  try {
    if (size_t stale = sweepTemps ? RemoveStaleTempFiles(file_) : 0; stale > 0)
      log_.Write("storage: removed " + std::to_string(stale) + " unfinished write(s) of " + file_.string());

    std::error_code ec;
    (void)fs::symlink_status(file_, ec);
    if (ec == std::errc::no_such_file_or_directory) return;

    std::string why;
    FileRead read = ReadWholeFile(file_, kStoreFileLimit, ops_);
    if (read.failure == ReadFailure::Missing) return;  // gone since the look above
    if (read.failure == ReadFailure::Io) {
      // Not a broken file: it may read whole next time. Whatever it holds stays as it is.
      unreadable_ = true;
      log_.Write("storage: cannot read " + file_.string() + " (" + read.error +
                 "); left in place, playing on without it and not saving over it");
      return;
    }
    if (!read.bytes) {
      why = read.error;
    } else {
      std::vector<std::string> duplicates;
      auto doc = ParseLimitedJson(*read.bytes, why, &duplicates);
      std::vector<std::string> dropped;
      if (doc && accept(*doc, why, dropped)) {
        for (const auto& key : duplicates)
          log_.Write("storage: " + file_.string() + ": key " + QuotedKey(key) + " is given more than once; the last one is used");
        if (dropped.empty()) return;
        for (const auto& line : dropped) log_.Write("storage: " + file_.string() + ": " + line);
        // The entries that read are in use; the file as it was is kept for a later look, and
        // the next save writes what was kept.
        std::string copyError;
        if (auto copy = CopyAside(file_, *read.bytes, copyError, ops_)) {
          log_.Write("storage: " + file_.string() + ": kept the file as it was as " + copy->string());
          MarkDirty();
        } else {
          blocked_ = true;
          log_.Write("storage: " + file_.string() + ": cannot keep a copy (" + copyError +
                     "); not saving over it");
        }
        return;
      }
    }

    std::string move_error;
    if (auto moved = MoveAside(file_, move_error, ops_)) {
      log_.Write("storage: cannot load " + file_.string() + " (" + why + "); kept it as " + moved->string() +
                 " and starting empty");
    } else {
      blocked_ = true;
      log_.Write("storage: cannot load " + file_.string() + " (" + why + ") and cannot move it aside (" + move_error +
                 "); starting empty and not saving over it");
    }
  } catch (const std::exception& e) {
    // Only allocation failures get here; keep the file untouched.
    blocked_ = true;
    log_.Write("storage: cannot load " + file_.string() + ": " + e.what() + "; not saving over it");
  }
}

std::optional<std::string> JsonFile::Serialize(const std::function<nlohmann::json()>& build) {
  if (unreadable_) {
    LogFailure("unreadable", "storage: not saving " + file_.string() + ": it could not be read, and saving would replace what it holds");
    return std::nullopt;
  }
  if (blocked_) {
    LogFailure("blocked", "storage: not saving " + file_.string() + ": an unreadable older file is still in the way");
    return std::nullopt;
  }
  try {
    // Replace invalid UTF-8 rather than throw: a mangled key beats a lost save.
    std::string bytes = build().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    bytes += '\n';
    return bytes;
  } catch (const std::exception& e) {
    LogFailure(e.what(), "storage: could not save " + file_.string() + ": " + e.what());
    return std::nullopt;
  }
}

void JsonFile::Saved(unsigned long changesWritten, const StorageResult& result) {
  RECESS_ASSERT(changesWritten <= changes_, "a save's outcome for changes the store never had");
  if (!result) {
    LogFailure(result.kind, "storage: could not save " + file_.string() + ": " + result.error);
    return;
  }
  if (!lastFailure_.empty()) log_.Write("storage: saved " + file_.string() + " again");
  lastFailure_.clear();
  // A change made while the bytes were on their way is still to be saved.
  if (changes_ == changesWritten) dirty_ = false;
}

bool JsonFile::Flush(const std::function<nlohmann::json()>& build) {
  if (!dirty_) return true;
  const unsigned long changes = changes_;
  auto bytes = Serialize(build);
  if (!bytes) return false;
  StorageResult result = WriteFileAtomic(file_, *bytes, ops_);
  Saved(changes, result);
  return result.ok;
}

void JsonFile::LogFailure(const std::string& kind, const std::string& line) {
  if (kind == lastFailure_) return;
  lastFailure_ = kind;
  log_.Write(line);
}

}  // namespace recess
