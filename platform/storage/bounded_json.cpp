/*
 * Checks JSON text against limits by streaming it through a SAX handler that keeps a stack of open
 * brackets and a running count, not a tree. Each callback returns true to go on or false to end
 * the parse. A limit or a refused repeated key first records its reason in the result, which
 * WalkJson hands back.
 */
#include "platform/storage/bounded_json.h"

#include <algorithm>
#include <unordered_set>

namespace recess {
namespace {

class Walker final : public nlohmann::json_sax<nlohmann::json> {
 public:
  Walker(const JsonLimits& limits, RepeatedKeys keys) : limits_(limits), keys_(keys) {}
  JsonWalk result;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool key(string_t& k) override {
    // Keys count as well: {"a":1} costs three, for the bracket, the key and the number.
    if (!Count()) return false;
    Frame& top = frames_.back();
    // Stored before the repeat check, so that a stop there points at the repeated key itself.
    top.key = k;
    if (top.keys.insert(k).second) return true;
    if (keys_ == RepeatedKeys::Stop) return StopHere(JsonWalk::Stop::RepeatedKey);
    if (std::find(result.repeated.begin(), result.repeated.end(), k) == result.repeated.end())
      result.repeated.push_back(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    bool object = false;
    size_t index = 0;  ///< an array's next element
    std::string key;   ///< an object's latest key
    std::unordered_set<std::string> keys;
  };
  bool Value() { return Next() && Count(); }
  // An array element moves the array's index on, whatever it is.
  bool Next() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  bool Count() {
    if (++values_ <= limits_.maxValues) return true;
    return StopHere(JsonWalk::Stop::TooMany);
  }
  bool Open(bool object) {
    // Checked before the frame is added: with maxDepth 2, {"a":[5,{}]} stops at the third bracket
    // with two frames open, and the pointer reads "/a/1".
    if (frames_.size() >= limits_.maxDepth) return StopHere(JsonWalk::Stop::TooDeep);
    if (!Count()) return false;
    frames_.emplace_back().object = object;
    return true;
  }
  bool Close() {
    // The frame must go first, so that Next moves the index of the enclosing array and not of the
    // one just closed.
    frames_.pop_back();
    return Next();  // counted as it opened
  }
  bool StopHere(JsonWalk::Stop why) {
    result.stop = why;
    // Outermost frame first, each adding one step to the pointer.
    for (const Frame& f : frames_)
      result.where = f.object ? JsonPointerAt(result.where, f.key) : JsonPointerAt(result.where, f.index);
    return false;
  }

  JsonLimits limits_;
  RepeatedKeys keys_;
  std::vector<Frame> frames_;
  size_t values_ = 0;
};

}  // namespace

JsonWalk WalkJson(std::string_view text, const JsonLimits& limits, RepeatedKeys keys) {
  Walker walker(limits, keys);
  nlohmann::json::sax_parse(text.begin(), text.end(), &walker);
  return std::move(walker.result);
}

// Call it only for a walk stopped at a limit: anything but TooDeep is worded as too many values.
std::string DescribeLimit(const JsonWalk& walk, const JsonLimits& limits) {
  if (walk.stop == JsonWalk::Stop::TooDeep) return "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
  return "more than " + std::to_string(limits.maxValues) + " values";
}

std::string JsonPointerAt(const std::string& ptr, std::string_view key) {
  std::string out = ptr + "/";
  // Escaped in one pass, so the "~" of a fresh "~1" is not escaped again: "a/b~c" becomes
  // "a~1b~0c".
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string JsonPointerAt(const std::string& ptr, size_t index) { return ptr + "/" + std::to_string(index); }

}  // namespace recess
