#pragma once
// Engine events observed by the trace writer and by tests: typed, in the order they happen.

#include <cstdint>
#include <functional>
#include <string>

namespace recess {

enum class EventKind {
  Log,             ///< text: the line
  SceneSwitch,     ///< text: the new active scene
  Quit,            ///< the game asked to quit
  OpenUrl,         ///< text: the address
  WindowShown,     ///< text: the window's object name
  WindowHidden,    ///< text: the window's object name
  CurrencyChange,  ///< text: currency name, value: new amount
  LevelOutcome,    ///< outcome, value: level number
  AdShown,         ///< text: network and kind of ad
  AdClosed,        ///< text: network, kind of ad and how it ended
  AdRewarded,      ///< text: network and kind of ad
  /// text: the files handed to the background writer. Left out of traces: when a save goes
  /// out can depend on when the writer finished the one before.
  StoreWrite,
};

const char* ToString(EventKind k);

/// How a level ended: won ("up") or lost ("fail").
enum class LevelOutcome { Up, Fail };

/// "up" or "fail", as the trace writes it.
const char* ToString(LevelOutcome o);

struct EngineEvent {
  EventKind kind;
  std::string text;
  int64_t value = 0;
  LevelOutcome outcome = LevelOutcome::Up;  ///< LevelOutcome events only
};

using EventListener = std::function<void(const EngineEvent&)>;

}  // namespace recess
