/*
 * Names the trouble in a log line by the first table entry whose text it contains, and lets a
 * watch collect the lines so named.
 */
#include "app/trouble_lines.h"

namespace recess {

std::string_view TroubleKindOf(std::string_view line) {
  for (const TroubleLine& t : kTroubleLines)
    if (line.find(t.text) != std::string_view::npos) return t.kind;
  if (line.find_first_not_of("0123456789") == std::string_view::npos) return "bare number";
  return {};
}

TroubleWatch::TroubleWatch(Log& log) {
  log.AddListener([lines = lines_](const std::string& line) {
    if (!TroubleKindOf(line).empty()) lines->push_back(line);
  });
}

}  // namespace recess
