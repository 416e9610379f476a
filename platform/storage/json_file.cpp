#include "platform/storage/json_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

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
struct TooDeep {};
}  // namespace

JsonFile::JsonFile(fs::path file, Log& log, FileOps ops) : file_(std::move(file)), log_(log), ops_(std::move(ops)) {}

void JsonFile::Load(const Accept& accept) {
  try {
    if (size_t stale = RemoveStaleTempFiles(file_); stale > 0)
      log_.Write("storage: removed " + std::to_string(stale) + " unfinished write(s) of " + file_.string());

    std::error_code ec;
    (void)fs::symlink_status(file_, ec);
    if (ec == std::errc::no_such_file_or_directory) return;

    std::string why;
    std::string read_error;
    auto text = ReadFile(file_, &read_error, kStoreFileLimit);
    if (!text) {
      why = read_error;
    } else {
      nlohmann::json doc;
      try {
        // Stop at the nesting limit while parsing, before a deep tree is built.
        doc = nlohmann::json::parse(*text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          if (depth > kMaxDepth) throw TooDeep{};
          return true;
        });
      } catch (const TooDeep&) {
        why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        doc = nlohmann::json(nlohmann::json::value_t::discarded);
      } catch (const nlohmann::json::parse_error& e) {
        why = "not valid JSON near " + TextPlace(*text, e.byte);
        doc = nlohmann::json(nlohmann::json::value_t::discarded);
      } catch (const nlohmann::json::exception& e) {
        // Valid JSON the store cannot hold, such as a number out of range (1e400).
        why = std::string("not a value a store can hold: ") + e.what();
        doc = nlohmann::json(nlohmann::json::value_t::discarded);
      }
      if (!doc.is_discarded() && accept(doc, why)) return;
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
