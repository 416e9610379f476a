#pragma once
// Outcome of a storage operation that can fail: success, or a reason fit for the log.

#include <string>

namespace recess {

struct StorageResult {
  bool ok = false;
  std::string error;  // empty when ok
  // What failed without the names that change from try to try (temporary files), so
  // that a failure repeated on every retry can be logged once.
  std::string kind;
  // The file of the folder whose write failed, when one did: a save of several files
  // names the one that stopped it.
  std::string file;

  static StorageResult Success() { return {true, {}, {}, {}}; }
  static StorageResult Failure(std::string why, std::string kind = {}) {
    if (kind.empty()) kind = why;
    return {false, std::move(why), std::move(kind), {}};
  }
  explicit operator bool() const { return ok; }
};

}  // namespace recess
