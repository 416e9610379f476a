#pragma once
// Outcome of a storage operation that can fail: success, or a reason fit for the log.

#include <string>

namespace recess {

struct StorageResult {
  bool ok = false;
  std::string error;  // empty when ok

  static StorageResult Success() { return {true, {}}; }
  static StorageResult Failure(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace recess
