/*
 * Reads, stores, plays back and writes input scripts, in which each line gives a frame number and
 * a command. ParseInputScript turns text into InputCommands, a packed list whose iterator rebuilds
 * full commands one at a time. InputScriptPlayer walks that list and queues each command with the
 * input module just before its frame; this relies on Finish having put the list in frame order.
 * InputRecorder goes the other way, passing live events through FormatInputCommand to a file in
 * the form the parser accepts. A script that holds network states or answers also switches the
 * network modules to answering from the script.
 */
#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/net/reachability.h"
#include "platform/storage/file_io.h"

namespace recess {
namespace {

// The whole word must be one finite number: "1.5x" fails because text is left over, and "inf" and
// "nan" are read by from_chars but refused by isfinite.
bool ParseNumber(std::string_view s, float& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// A value too large for Int is an error instead of wrapping, and so is a minus sign when Int is
// unsigned. The caller checks the range beyond that.
template <class Int>
bool ParseInt(std::string_view s, Int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// The shortest text that reads back as the same float.
std::string Number(float f) {
  // The shortest form of a float, sign and exponent included, fits well within 32 characters, so
  // the error code needs no check.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and a short last group is filled up with '='. "Hi" gives the
// six-bit values 18, 6 and 36 and one '=', so "SGk=". The casts to uint8_t keep bytes above 127
// from being sign-extended into the neighbouring bits.
std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kBase64[(v >> shift) & 63];
  }
  if (const size_t left = bytes.size() - i; left > 0) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (left == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += left == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Strict: whole groups of four, padding only at the end, nothing outside the alphabet.
bool FromBase64(std::string_view text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  out.clear();
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int d;
      if (c == '=') {
        // Padding may stand only in the third and fourth place of the last group, since a group
        // needs two characters to make even one byte.
        if (i + 4 != text.size() || k < 2) return false;
        ++pad;
        d = 0;
      } else {
        if (pad > 0) return false;
        const char* at = std::strchr(kBase64, c);
        // strchr also finds the zero that ends the table, so a zero byte in the text has to be
        // refused by itself.
        if (c == 0 || !at) return false;
        d = static_cast<int>(at - kBase64);
      }
      v = v << 6 | uint32_t(d);
    }
    // A group gives three bytes less one for each '='. "SGk=" has one, so two bytes come out.
    out += char(v >> 16);
    if (pad < 2) out += char((v >> 8) & 0xff);
    if (pad < 1) out += char(v & 0xff);
  }
  return true;
}

// The text after the first `words` words of `line`, trimmed.
std::string_view RestAfter(std::string_view line, int words) {
  // Each round skips blanks and then one word. With 4 words, "7 failed ADDRESS 404 not found"
  // leaves "not found". A line that ends too early gives an empty text.
  size_t at = 0;
  for (int i = 0; i < words; ++i) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) return {};
    at = line.find_first_of(" \t\r", at);
    if (at == std::string_view::npos) return {};
  }
  return Trim(line.substr(at));
}

// One line of words, whatever a reason held.
std::string OneLine(std::string_view text) {
  std::string s(text);
  // A line break would split the command in two, and a '#' would cut off the rest as a comment
  // when the script is read back.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < ' ' || c == '#' || c == 0x7f) c = ' ';
  return std::string(Trim(s));
}

}  // namespace

void InputCommands::clear() {
  records_ = {};
  names_ = {};
  size_ = taps_ = 0;
}

// Packs a command into a small fixed record, with its text appended to the shared string names_
// and found again by offset and length. Expand is the reverse, so a change to the packing here
// must be made there too.
void InputCommands::push_back(const InputCommand& c) {
  using Kind = InputEvent::Kind;
  Record r;
  r.frame = static_cast<uint32_t>(c.frame);
  r.kind = static_cast<uint8_t>(c.kind);
  r.on = c.on ? 1 : 0;
  r.finger = static_cast<uint8_t>(c.finger);
  switch (c.kind) {
    case Kind::Press:
    case Kind::Release:
    case Kind::Click:
    case Kind::Network:
      r.name = {static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(c.name.size())};
      names_ += c.name;
      break;
    case Kind::Answer: {
      // Address, reason and body in one piece of names_; the address and the reason never
      // hold a line break. The status (0 to 999) takes the finger's byte and the spare one.
      const size_t offset = names_.size();
      names_ += c.name;
      names_ += '\n';
      names_ += c.error;
      names_ += '\n';
      names_ += c.body;
      r.name = {static_cast<uint32_t>(offset), static_cast<uint32_t>(names_.size() - offset)};
      // 404 is 0x194, so the finger's byte gets 0x94 and the spare one gets 1; Expand joins them
      // to 404 again.
      r.finger = static_cast<uint8_t>(c.status & 0xff);
      r.spare = static_cast<uint8_t>((c.status >> 8) & 0xff);
      break;
    }
    default: r.at = {c.position.x, c.position.y}; break;
  }
  // Counts commands, not records: both halves of a tap count, though they share one record.
  ++size_;
  // A pointer going up right after it went down, in the same frame, with the same finger and at
  // exactly the same position, is folded into the record before it. The two halves then also stay
  // together when Finish sorts.
  if (c.kind == Kind::Pointer && !c.on && !records_.empty()) {
    Record& last = records_.back();
    if (last.kind == static_cast<uint8_t>(Kind::Pointer) && last.on && last.frame == r.frame &&
        last.finger == r.finger && last.at.x == r.at.x && last.at.y == r.at.y) {
      last.kind = kTap;
      ++taps_;
      return;
    }
  }
  records_.push_back(r);
}

// Must run after the last push_back and before playback, which stops at the first command of a
// later frame. The sort is stable because commands of one frame have to keep their script order,
// such as a press before its release. Moving records leaves their offsets into names_ valid.
void InputCommands::Finish() {
  // A recorded script is in frame order already; sorting it anyway would take a second copy.
  auto byFrame = [](const Record& a, const Record& b) { return a.frame < b.frame; };
  if (!std::is_sorted(records_.begin(), records_.end(), byFrame))
    std::stable_sort(records_.begin(), records_.end(), byFrame);
  // Room left over goes back when it is worth a copy.
  if (records_.capacity() - records_.size() > records_.size() / 8) records_.shrink_to_fit();
  // The limit is an eighth of what is used: with 800 bytes in use, 100 spare ones stay and 101 ask
  // for a shrink.
  if (names_.capacity() - names_.size() > names_.size() / 8) names_.shrink_to_fit();
}

// `at` counts records, not commands. `second` matters only for a tap, where it chooses the up half
// instead of the down half.
InputCommand InputCommands::Expand(size_t at, bool second) const {
  using Kind = InputEvent::Kind;
  const Record& r = records_[at];
  InputCommand c;
  c.frame = r.frame;
  c.finger = r.finger;
  if (r.kind == kTap) {
    c.kind = Kind::Pointer;
    c.on = !second;
  } else {
    c.kind = static_cast<Kind>(r.kind);
    c.on = r.on != 0;
  }
  if (c.kind == Kind::Answer) {
    const std::string_view block = std::string_view(names_).substr(r.name.offset, r.name.length);
    // Only the first two line breaks divide the block, so the body may hold line breaks of its
    // own.
    const size_t a = block.find('\n'), b = block.find('\n', a + 1);
    c.name = std::string(block.substr(0, a));
    c.error = std::string(block.substr(a + 1, b - a - 1));
    c.body = std::string(block.substr(b + 1));
    c.status = long(r.finger) | long(r.spare) << 8;
    c.finger = 0;
    c.on = false;  // a script's answer is a recording's, whoever handed it over then
  } else if (c.kind == Kind::Press || c.kind == Kind::Release || c.kind == Kind::Click || c.kind == Kind::Network) {
    c.name.assign(names_, r.name.offset, r.name.length);
  } else {
    c.position = {r.at.x, r.at.y, 0};
  }
  return c;
}

// Adds to `answers` how many answers the script holds for each address. The result is also true
// for a script with only `network` commands, which leaves the map as it was.
bool InputCommands::NetworkAnswers(std::map<std::string, size_t, std::less<>>& answers) const {
  bool any = false;
  for (const Record& r : records_) {
    if (r.kind == static_cast<uint8_t>(InputEvent::Kind::Network)) any = true;
    if (r.kind != static_cast<uint8_t>(InputEvent::Kind::Answer)) continue;
    any = true;
    const std::string_view block = std::string_view(names_).substr(r.name.offset, r.name.length);
    const std::string_view address = block.substr(0, block.find('\n'));
    if (auto at = answers.find(address); at != answers.end()) ++at->second;
    else answers.emplace(std::string(address), 1);
  }
  return any;
}

// A tap is visited twice, first as down and then as up, before the iterator moves to the next
// record.
InputCommands::const_iterator& InputCommands::const_iterator::operator++() {
  if (owner_->records_[at_].kind == kTap && !second_) {
    second_ = true;
  } else {
    second_ = false;
    ++at_;
  }
  return *this;
}

// Without taps, command i is record i. One tap shifts the numbers of everything after it, so then
// the list is walked from its start; going through all commands is cheaper with the iterator.
InputCommand InputCommands::operator[](size_t i) const {
  if (taps_ == 0) return Expand(i, false);
  auto it = begin();
  for (; i > 0; --i) ++it;
  return *it;
}

// Stops at the first bad line and returns no commands at all, with an error of the form
// "file:line: what". Lines need not be in frame order, as Finish sorts them.
InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName) {
  using Kind = InputEvent::Kind;
  InputScriptResult result;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    result.commands.clear();
    result.error = std::string(fileName) + ":" + std::to_string(lineNo) + ": " + what;
    return result;
  };
  // At most one command a line (a tap is kept as one): room for all of them at once, so
  // the list never holds twice what it needs while it grows.
  result.commands.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  // Line by line over the text itself: a copy of a large script would double what it costs.
  for (size_t at = 0; at < text.size();) {
    // The last line may lack a line break: find then gives npos, min turns it into the text's
    // size, and the loop ends after this line.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line(text.substr(at, end - at));
    at = end + 1;
    ++lineNo;
    if (result.commands.size() >= kMaxInputCommands)
      return fail("more than " + std::to_string(kMaxInputCommands) + " commands in one script");
    // This comes before the line is split, so a '#' starts a comment anywhere, even inside a click
    // path or a failure's reason.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    InputCommand c;
    if (!ParseInt(w[0], c.frame) || c.frame == 0 || c.frame > kMaxScriptFrame)
      return fail("expected a frame number from 1 to " + std::to_string(kMaxScriptFrame) + ", got \"" + w[0] + "\"");
    if (w.size() < 2) return fail("expected a command after the frame number");
    const std::string& cmd = w[1];
    // The event is a part of the command, so what is filled in through `e` ends up in `c`.
    InputEvent& e = c;
    if (cmd == "press" || cmd == "release") {
      if (w.size() != 3) return fail("expected: FRAME " + cmd + " NAME");
      e.kind = cmd == "press" ? Kind::Press : Kind::Release;
      e.name = w[2];
      if (!Input::IsKeyName(e.name))
        return fail("unknown key \"" + e.name + "\" (letters, digits, left, right, up, down, space, escape, return, shift)");
    } else if (cmd == "click") {
      // An object path may hold blanks: it is the rest of the line.
      std::string_view rest = Trim(std::string_view(line).substr(line.find("click") + 5));
      // The text before the command is only a number, so the first "click" in the line is the
      // command, even if the path holds that word again.
      if (rest.empty()) return fail("expected: FRAME click OBJECT-PATH");
      e.kind = Kind::Click;
      e.name = std::string(rest);
    } else if (cmd == "pointer") {
      // FRAME pointer [FINGER] X Y down|up
      if (w.size() != 5 && w.size() != 6) return fail("expected: FRAME pointer [FINGER] X Y down|up");
      // Six words mean a finger was given, and reading it moves `at` on to X. In "40 pointer 1 320
      // 200 down" X is word 3; without the finger it is word 2 and the finger keeps its default.
      size_t at = 2;
      if (w.size() == 6 && (!ParseInt(w[at++], e.finger) || e.finger < 0 || e.finger > 255))
        return fail("expected a finger number from 0 to 255, got \"" + w[2] + "\"");
      if (!ParseNumber(w[at], e.position.x) || !ParseNumber(w[at + 1], e.position.y))
        return fail("expected numbers for the position");
      const std::string& state = w[at + 2];
      if (state != "down" && state != "up") return fail("expected \"down\" or \"up\", got \"" + state + "\"");
      e.kind = Kind::Pointer;
      e.on = state == "down";
    } else if (cmd == "tap") {
      if (w.size() != 4) return fail("expected: FRAME tap X Y");
      if (!ParseNumber(w[2], e.position.x) || !ParseNumber(w[3], e.position.y))
        return fail("expected numbers for the position");
      e.kind = Kind::Pointer;
      e.on = true;
      // The down half goes in here and the up half through the push_back shared by all commands
      // below; the list folds the two into one record.
      result.commands.push_back(c);
      e.on = false;
    } else if (cmd == "window") {
      int width = 0, height = 0;
      if (w.size() != 4 || !ParseInt(w[2], width) || !ParseInt(w[3], height) || width < 1 || height < 1 ||
          width > 65536 || height > 65536)
        return fail("expected: FRAME window WIDTH HEIGHT (whole pixels, 1 to 65536)");
      e.kind = Kind::Screen;
      // Whole numbers up to 65536 are exact in a float, so the size survives the trip through the
      // position.
      e.position = {static_cast<float>(width), static_cast<float>(height), 0};
    } else if (cmd == "focus") {
      if (w.size() != 3 || (w[2] != "lost" && w[2] != "gained")) return fail("expected: FRAME focus lost|gained");
      e.kind = Kind::Focus;
      e.on = w[2] == "gained";
    } else if (cmd == "background" || cmd == "foreground") {
      if (w.size() != 2) return fail("expected: FRAME " + cmd);
      e.kind = Kind::Background;
      e.on = cmd == "background";
    } else if (cmd == "network") {
      if (w.size() != 3 || !net::ReachabilityFromWord(w[2])) return fail("expected: FRAME network none|carrier|lan");
      e.kind = Kind::Network;
      e.name = w[2];
    } else if (cmd == "answer" || cmd == "failed") {
      // FRAME answer ADDRESS STATUS BODY64 | FRAME failed ADDRESS STATUS REASON...
      if (cmd == "answer" ? w.size() != 5 : w.size() < 5)
        return fail("expected: FRAME " + cmd + " ADDRESS STATUS " + (cmd == "answer" ? "BODY-IN-BASE64" : "REASON"));
      if (w[2].size() > kMaxAnswerAddress)
        return fail("an address of more than " + std::to_string(kMaxAnswerAddress) + " characters");
      if (!ParseInt(w[3], e.status) || e.status < 0 || e.status > 999)
        return fail("expected a status from 0 to 999, got \"" + w[3] + "\"");
      e.kind = Kind::Answer;
      e.name = w[2];
      if (cmd == "answer") {
        // Bounds the encoded length before anything is decoded. Rounding up to whole groups can
        // let one or two bytes too many through, so the decoded size is checked again below.
        if (w[4].size() > (kMaxAnswerBody + 2) / 3 * 4)
          return fail("a body of more than " + std::to_string(kMaxAnswerBody) + " bytes");
        if (w[4] != "-" && !FromBase64(w[4], e.body)) return fail("the body is not base64 (\"-\" for none)");
        if (e.body.size() > kMaxAnswerBody)
          return fail("a body of more than " + std::to_string(kMaxAnswerBody) + " bytes");
      } else {
        // Taken from the line and not from the words, so runs of blanks inside the reason are
        // kept.
        e.error = std::string(RestAfter(line, 4));
        if (e.error.size() > kMaxAnswerReason)
          return fail("a reason of more than " + std::to_string(kMaxAnswerReason) + " characters");
      }
    } else {
      return fail("unknown command \"" + cmd +
                  "\" (press, release, click, pointer, tap, window, focus, background, foreground, network, answer, "
                  "failed)");
    }
    result.commands.push_back(std::move(c));
  }
  result.commands.Finish();
  return result;
}

// A file that cannot be read gives an empty command list and an error, the same shape as a script
// that does not parse.
InputScriptResult LoadInputScript(const std::filesystem::path& file) {
  std::string error;
  auto text = ReadFile(file, &error, kStoreFileLimit);
  if (!text) return {{}, file.string() + ": cannot read: " + error};
  return ParseInputScript(*text, file.string());
}

// Writes one event as a script line that ParseInputScript reads back. A tap arrives here as its
// two halves and becomes two pointer lines, which the list folds again when the script is loaded.
std::string FormatInputCommand(uint64_t frame, const InputEvent& e) {
  using Kind = InputEvent::Kind;
  std::string line = std::to_string(frame) + " ";
  switch (e.kind) {
    case Kind::Press: return line + "press " + e.name;
    case Kind::Release: return line + "release " + e.name;
    case Kind::Click: return line + "click " + e.name;
    case Kind::Pointer:
      return line + "pointer " + std::to_string(e.finger) + " " + Number(e.position.x) + " " + Number(e.position.y) +
             (e.on ? " down" : " up");
    case Kind::Screen:
      return line + "window " + std::to_string(static_cast<int>(e.position.x)) + " " +
             std::to_string(static_cast<int>(e.position.y));
    case Kind::Focus: return line + (e.on ? "focus gained" : "focus lost");
    case Kind::Background: return line + (e.on ? "background" : "foreground");
    case Kind::Network: return line + "network " + e.name;
    case Kind::Answer: {
      // An address never holds a blank (only web addresses are asked for); a reason is kept
      // to one line, and a failure always has one.
      std::string address = e.name.empty() ? "-" : e.name;
      for (char& c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == '#') c = '_';
      const std::string head = address + " " + std::to_string(e.status) + " ";
      if (!e.error.empty()) {
        std::string reason = OneLine(e.error);
        // The parser wants at least one word after the status, so a reason that was all blanks or
        // control characters becomes "failed".
        return line + "failed " + head + (reason.empty() ? "failed" : reason);
      }
      // The "-" stands for an empty body, because the parser wants exactly five words here.
      return line + "answer " + head + (e.body.empty() ? "-" : Base64(e.body));
    }
  }
  return line;
}

// The network is switched over before the first commands are queued, so an answer finds it ready.
// next_ points into commands_, so it is set only after the list has been moved into place.
void InputScriptPlayer::SetScript(InputCommands commands) {
  commands_ = std::move(commands);
  // A recording answers the game's requests itself: the network is left alone.
  if (std::map<std::string, size_t, std::less<>> answers; commands_.NetworkAnswers(answers)) {
    world_.Get<net::HttpClient>().AnswerFromScript(std::move(answers));
    world_.Get<net::Network>().AnswerFromScript();
  }
  next_ = commands_.begin();
  // Commands for the coming frame are queued at once, since the next FrameEnd would be too late
  // for them.
  HandOver(world_.time().frameCount() + 1);
}

// Goes straight to the input module and leaves the script's place untouched.
void InputScriptPlayer::Queue(const InputEvent& command) { world_.Get<Input>().Queue(command); }

void InputScriptPlayer::FrameEnd() { HandOver(world_.time().frameCount() + 1); }

// Queues everything due up to and including `upToFrame`, then stops at the first later command.
// next_ keeps its place between calls, so each command is queued once, and one whose frame has
// already passed is still queued instead of being skipped.
void InputScriptPlayer::HandOver(uint64_t upToFrame) {
  Input& input = world_.Get<Input>();
  for (; next_ != commands_.end() && next_.frame() <= upToFrame; ++next_) input.Queue(*next_);
}

InputRecorder::InputRecorder(World& world, const std::filesystem::path& file, const std::string& header)
    : out_(std::make_shared<std::ofstream>(file, std::ios::trunc)) {
  // If the file could not be opened, no recorder is set and the run goes on without a recording.
  if (!*out_) return;
  std::istringstream lines(header);
  // Each header line becomes a comment, which the parser drops when the recording is played.
  for (std::string l; std::getline(lines, l);) *out_ << "# " << l << '\n';
  out_->flush();
  // The callback shares ownership of the stream, so the file stays open for as long as the
  // callback is kept, even after this object is gone.
  world.Get<Input>().SetRecorder([out = out_](uint64_t frame, const InputEvent& e) {
    // Line by line, so a session that ends in a crash is still on disk up to its last input.
    *out << FormatInputCommand(frame, e) << '\n';
    out->flush();
  });
}

}  // namespace recess
