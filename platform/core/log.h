#pragma once
// The engine log: plain lines to stderr and to an in-memory sink that tests read. A line may
// name its source (the class that wrote it): stderr then shows it before the text, as
// "[AdsSequence] Start", so that a short line reads as what it is. The text itself, which
// the kept lines, the listeners and the trace see, stays as written.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace recess {

class Log {
 public:
  using Listener = std::function<void(const std::string&)>;

  /// Writes one line. Lines are never shown to the player.
  void Write(std::string line) { Write({}, std::move(line)); }
  /// Writes one line of `source`; stderr shows "[source] line", everything else the line alone.
  void Write(std::string_view source, std::string line);

  /// Echo lines to stderr (on by default; tests usually turn it off).
  void SetEcho(bool echo) { echo_ = echo; }

  /// The most recent lines, at least the last kKeptLines of them: a game that logs a line a
  /// frame for hours must not grow without end. Listeners and the echo see every line.
  const std::vector<std::string>& Lines() const { return lines_; }
  static constexpr size_t kKeptLines = 4096;
  /// Lines written since the start or the last Clear, kept or not.
  size_t written() const { return written_; }
  /// True if any line contains `text`.
  bool Contains(std::string_view text) const;
  /// Number of lines containing `text`.
  size_t Count(std::string_view text) const;
  void Clear() {
    lines_.clear();
    written_ = 0;
  }

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

 private:
  std::vector<std::string> lines_;
  std::vector<Listener> listeners_;
  bool echo_ = true;
  size_t written_ = 0;
};

/// A line written the first time only: for a scene mistake that would otherwise be logged
/// every frame. Keep one per kind of mistake.
class LogOnce {
 public:
  void Write(Log& log, std::string line) { Write(log, {}, std::move(line)); }
  void Write(Log& log, std::string_view source, std::string line) {
    if (done_) return;
    done_ = true;
    log.Write(source, std::move(line));
  }
  bool done() const { return done_; }

 private:
  bool done_ = false;
};

}  // namespace recess
