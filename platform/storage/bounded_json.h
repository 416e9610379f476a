#pragma once
// The one reader of JSON text from outside: a streaming walk that stops at a nesting depth and
// a value count before any tree is built (a value takes many times the bytes of its text, so a
// deep or vast document must never be built to be refused), then the parse of what passed.
// The store files, the settings file and the scene files all read through it, each with its
// own limits and its own words for what stopped it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace recess {

struct JsonLimits {
  size_t maxDepth = 0;   ///< most brackets open at once
  size_t maxValues = 0;  ///< most keys, numbers, texts, literals and opening brackets
};

/// What to do with a key given twice in one object, which a parsed tree keeps only once.
enum class RepeatedKeys {
  Note,  ///< read on (the last one counts), naming each such key once
  Stop,  ///< refuse the document at the second one
};

/// Where and why a walk stopped short of the parse.
struct JsonWalk {
  enum class Stop { None, TooDeep, TooMany, RepeatedKey };
  Stop stop = Stop::None;
  /// JSON pointer of the value it stopped at (Stop::None: empty).
  std::string where;
  /// With RepeatedKeys::Note: the keys given twice in one object, each once, as first repeated.
  std::vector<std::string> repeated;
};

/// Walks `text` within `limits` without building anything. A malformed text ends the walk
/// with Stop::None: the parse that follows reports it with its place.
JsonWalk WalkJson(std::string_view text, const JsonLimits& limits, RepeatedKeys keys);

/// "nested deeper than N levels" or "more than N values", for a walk stopped at a limit.
std::string DescribeLimit(const JsonWalk& walk, const JsonLimits& limits);

/// A JSON pointer one step further: a key (with '~' and '/' escaped), or an array index.
std::string JsonPointerAt(const std::string& ptr, std::string_view key);
std::string JsonPointerAt(const std::string& ptr, size_t index);

/// Walks `text` as WalkJson does and, when nothing stopped it, parses it as a `Json`. Nothing
/// (with `walk` saying why) when the walk stopped; a malformed text throws the parser's
/// exceptions (parse_error with its byte, out_of_range for a number past a double).
template <class Json>
std::optional<Json> ParseBoundedJson(std::string_view text, const JsonLimits& limits, RepeatedKeys keys,
                                     JsonWalk& walk) {
  walk = WalkJson(text, limits, keys);
  if (walk.stop != JsonWalk::Stop::None) return std::nullopt;
  return Json::parse(text.begin(), text.end());
}

}  // namespace recess
