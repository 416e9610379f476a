/*
 * Hands each log line to stderr if echoing, to the listeners, then to a bounded in-memory list
 * that the text searches scan.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace recess {

void Log::Write(std::string_view source, std::string line) {
  if (echo_) {
    if (source.empty()) std::fprintf(stderr, "%s\n", line.c_str());
    else std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(source.size()), source.data(), line.c_str());
  }
  for (auto& l : listeners_) l(line);
  // Dropping the older half at once keeps each write amortised constant.
  if (lines_.size() >= 2 * kKeptLines) lines_.erase(lines_.begin(), lines_.end() - kKeptLines);
  // Moved only after the listeners have read it; a list of 8192 was just cut to 4096, so this
  // makes 4097.
  lines_.push_back(std::move(line));
  ++written_;
}

bool Log::Contains(std::string_view text) const { return Count(text) > 0; }

// A line with several matches counts once, and dropped lines no longer count.
size_t Log::Count(std::string_view text) const {
  size_t n = 0;
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace recess
