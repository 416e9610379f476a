#pragma once
// The load/flush cycle the stores share: one JSON file, a dirty flag, and the
// rule that a file we cannot understand is moved aside instead of overwritten.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/storage/file_io.h"

namespace recess {

class JsonFile {
 public:
  /// Takes the parsed document; fills the store with every entry that reads and returns
  /// true, adding a line to `dropped` for each entry it left out, or leaves the store
  /// untouched and returns false with the reason in `why`.
  using Accept =
      std::function<bool(const nlohmann::json& doc, std::string& why, std::vector<std::string>& dropped)>;

  JsonFile(std::filesystem::path file, Log& log, FileOps ops);

  /// Reads the file. Missing is fine (nothing loaded). A file the system could not read (an
  /// I/O error) stays where it is, and the store plays on without saving over it. Content read
  /// whole and rejected is renamed to the first free "<file>.bad", "<file>.bad.1", ...; when
  /// only some entries are dropped, the rest load and a copy of the file is kept under that
  /// name. `sweepTemps`: remove temporary files left by writes of this file first.
  void Load(const Accept& accept, bool sweepTemps = true);

  /// The file was there but could not be read: nothing of it is known, so it is never saved over.
  bool Unreadable() const { return unreadable_; }
  /// Saves of this file are refused for good: unreadable, or a bad file could not be moved aside.
  bool SavesBlocked() const { return unreadable_ || blocked_; }

  void MarkDirty() {
    RECESS_ASSERT(!closed_, "a store changed after its last save: the change would never reach the disk");
    dirty_ = true;
    ++changes_;
  }
  /// The last save has been made (the world is ending): a change from here on is a misuse.
  void Close() { closed_ = true; }
  bool Dirty() const { return dirty_; }

  /// Writes `build()` if dirty. True when nothing was pending or the write
  /// succeeded; a failure keeps the store dirty and is logged once per kind of
  /// failure (a disk that stays full is one line, not one per retry).
  bool Flush(const std::function<nlohmann::json()>& build);

  /// The bytes a save would write now; nothing when the file must not be saved (logged).
  std::optional<std::string> Serialize(const std::function<nlohmann::json()>& build);
  /// The outcome of writing bytes that Serialize gave when changes() was `changesWritten`.
  void Saved(unsigned long changesWritten, const StorageResult& result);

  /// Counts changes, so a caller that backs off after a failure can retry at once on a new one.
  unsigned long changes() const { return changes_; }

  /// Deepest nesting a store file may have; deeper documents are refused while parsing.
  static constexpr int kMaxDepth = 32;
  /// Most values (keys, numbers, texts, brackets) a store file may hold: thousands of times
  /// what a profile needs, a few megabytes once parsed.
  static constexpr size_t kMaxValues = size_t{1} << 16;

  const std::filesystem::path& Path() const { return file_; }
  Log& log() const { return log_; }

 private:
  void LogFailure(const std::string& kind, const std::string& line);

  std::filesystem::path file_;
  Log& log_;
  FileOps ops_;
  bool dirty_ = false;
  // Set when a bad file could not be moved aside: saving would destroy it.
  bool blocked_ = false;
  bool unreadable_ = false;
  bool loaded_ = false;  ///< Load ran: a file is read once, into an empty store
  bool closed_ = false;
  unsigned long changes_ = 0;
  std::string lastFailure_;  ///< kind of the last failed save; empty after a success
};

/// Parses `text` within the store limits (JsonFile::kMaxDepth, JsonFile::kMaxValues); nothing,
/// with the reason in `why`, for text that is not JSON, goes past a limit or holds a value the
/// library cannot take. Any other settings file read whole is parsed this way too. A key given
/// twice in one object keeps its last value; `duplicates`, when given, gets each such key once.
std::optional<nlohmann::json> ParseLimitedJson(const std::string& text, std::string& why,
                                               std::vector<std::string>* duplicates = nullptr);

/// `key` in quotes, cut short when it is long, for a log line.
std::string QuotedKey(const std::string& key);

/// A short name of `value` for a log line: a number, true, false or null as written; a text,
/// a list or an object by its kind only.
std::string DescribeValue(const nlohmann::json& value);

/// A JSON number that is a whole number within 64 bits (1.0 included), as an integer.
std::optional<std::int64_t> WholeNumber(const nlohmann::json& value);

}  // namespace recess
