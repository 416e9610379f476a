#pragma once
// A load failure's log line, written once per kind of failure. The game asks the networks
// again and again (the rewarded preload every 5 s, every show attempt, every close), and a
// network that has no ad for us answers each time the same way: one line says so, the next is
// written when the failure changes or after a load has succeeded in between.

#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace recess {

class FailureLine {
 public:
  /// Writes `prefix + message` as a line of `source` unless it is the failure written last.
  void Failed(Log& log, std::string_view source, const std::string& prefix, const std::string& message) {
    std::string line = prefix + message;
    if (line == last_) return;
    log.Write(source, line);
    last_ = std::move(line);
  }
  /// A load succeeded: the next failure is news again.
  void Succeeded() { last_.clear(); }

 private:
  std::string last_;
};

}  // namespace recess
