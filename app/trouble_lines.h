#pragma once
// The one list of log lines that no healthy run of the bundled game writes: an operation
// nothing takes, a reference that reads empty, an object a controller expected and did not
// find, a controller saying something false about its scene, a broken file, a failed save.
// The content tests and the monkey both judge runs by it; a new kind of such line goes here.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace recess {

struct TroubleLine {
  std::string_view kind;  ///< what went wrong, for the report
  std::string_view text;  ///< a part of the line that says so
};

inline constexpr TroubleLine kTroubleLines[] = {
    {"unknown operation", "' takes "},  // "no component of 'X' takes Op"
    {"unknown operation", "unknown sound"},
    {"unknown operation", "unknown currency"},
    {"null reference", " skipped: target gone"},
    {"null reference", " is missing"},
    {"null reference", "is not the instance"},
    {"missing object", "no object tagged"},
    {"missing object", "no player character"},
    {"missing object", "no Button for"},
    {"missing object", "no level manager"},
    {"missing object", "no enemy templates"},
    {"missing object", "has no NavAgent"},
    {"false claim", "no destroyer sphere"},
    {"false claim", "there is no active terrain"},
    {"broken content", ".json:"},
    {"broken content", "skipped"},
    {"failed save", "couldn't"},
    {"failed save", "could not save"},
};

/// The kind of trouble `line` reports, or empty when it is not a trouble line. A line of bare
/// digits or none (a number printed with no word of what it is) counts as "bare number".
std::string_view TroubleKindOf(std::string_view line);

/// Every trouble line a log gets from now on, kept or not by the log itself. The log may
/// outlive the watch (a log's listeners stay), so the lines are shared with its listener.
class TroubleWatch {
 public:
  explicit TroubleWatch(Log& log);
  const std::vector<std::string>& lines() const { return *lines_; }

 private:
  std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace recess
