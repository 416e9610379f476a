#pragma once
// Input scripts (`--input FILE`, written by `--record FILE`): one command per line, applied at
// the start of the frame it names.
//
//   # comment
//   1 window 1280 720         the screen's size in pixels (the UI lays itself out in it)
//   30 press space            key goes down (key names as the input module uses them)
//   45 release space
//   60 click MainParent/MainMenu/PlayButton   clicks the Button at that object path (a single
//                             name: the first active object so named)
//   90 pointer 640 360 down   finger 0 at a position in UI units, pressed or released
//   91 pointer 1 900 120 down finger 1 (fingers have ids; the mouse is 0)
//   120 tap 100 200           finger 0 pressed and released in one frame
//   130 focus lost            the window lost (or "gained") the keyboard focus
//   140 background            the application went to the background ("foreground": back)
//   1 network lan             the network's reachability took effect ("none", "carrier")
//   8 answer http://host/doc.xml 200 PEFkcy8+   a request's answer took effect: the address,
//                             the status and the body in base64 ("-" for none)
//   8 failed http://host/doc.xml 0 Timeout was reached   a request failed: the reason is the
//                             rest of the line
//
// A script with network lines is a recording: the game's requests are answered from it, in
// the order asked per address, and nothing is sent.
//
// A malformed line is reported with the file name and line number, and the script is refused.

#include <filesystem>
#include <fstream>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace recess {

/// An input event and the frame it takes effect in.
struct InputCommand : InputEvent {
  uint64_t frame = 0;
};

/// A script's commands, kept compactly: 16 bytes a command (a tap, a press and a release in
/// one frame, is one), names in one text beside them, so a script holds at most about twice
/// its file's size. Read as InputCommand values, in order.
class InputCommands {
 public:
  /// Commands, a tap counting as its two.
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();
  /// Command `i`; constant time for scripts without taps, a walk otherwise (for tests).
  InputCommand operator[](size_t i) const;
  /// Appends `c`; a pointer release right after a press of the same finger at the same place
  /// in the same frame joins it as a tap.
  void push_back(const InputCommand& c);
  /// Room for `records` commands without growing.
  void reserve(size_t records) { records_.reserve(records); }
  /// Keeps them in frame order (stable) and lets go of unused room.
  void Finish();
  /// Whether any command is a network answer; each address answered goes into `answers` with
  /// its number of answers (one entry an address, so a hostile script cannot make it large).
  bool NetworkAnswers(std::map<std::string, size_t, std::less<>>& answers) const;
  /// Bytes held.
  size_t bytes() const { return records_.capacity() * sizeof(Record) + names_.capacity(); }

  class const_iterator {
   public:
    using value_type = InputCommand;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    InputCommand operator*() const { return owner_->Expand(at_, second_); }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_ && second_ == o.second_; }
    /// The frame of the command it points at, without building it.
    uint64_t frame() const { return owner_->records_[at_].frame; }

   private:
    friend class InputCommands;
    const_iterator(const InputCommands* owner, size_t at) : owner_(owner), at_(at) {}
    const InputCommands* owner_ = nullptr;
    size_t at_ = 0;
    bool second_ = false;  ///< the release half of a tap
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, records_.size()}; }

 private:
  enum : uint8_t { kTap = 0xff };
  struct Record {
    uint32_t frame = 0;
    uint8_t kind = 0;  ///< InputEvent::Kind, or kTap
    uint8_t on = 0;
    uint8_t finger = 0;
    uint8_t spare = 0;
    union {
      struct {
        float x, y;
      } at;  ///< pointers, taps, the screen size
      struct {
        uint32_t offset, length;
      } name;  ///< keys, clicks, the network's word, answers: a part of names_
    };
  };
  static_assert(sizeof(Record) == 16);
  InputCommand Expand(size_t at, bool second) const;
  std::vector<Record> records_;
  std::string names_;
  size_t size_ = 0;
  size_t taps_ = 0;
};

struct InputScriptResult {
  InputCommands commands;  ///< in frame order
  std::string error;       ///< "file:line: what was expected"; empty when fine
};

/// Most commands one script may give: over an hour of a busy recording, and a bound on what a
/// hostile file within the size limit can make the game hold.
inline constexpr size_t kMaxInputCommands = size_t{1} << 20;
/// The last frame a script may name: over two years of play.
inline constexpr uint64_t kMaxScriptFrame = UINT32_MAX;
/// Bounds of one recorded answer: four times what the HTTP client takes by default, an
/// address and a reason of any sensible length.
inline constexpr size_t kMaxAnswerBody = size_t{1} << 20;
inline constexpr size_t kMaxAnswerAddress = 4096;
inline constexpr size_t kMaxAnswerReason = 1024;

InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName);
InputScriptResult LoadInputScript(const std::filesystem::path& file);
/// The script line (without newline) for `e` applied in `frame`; parses back to the same event.
std::string FormatInputCommand(uint64_t frame, const InputEvent& e);

/// Feeds a parsed script to the world, frame by frame.
class InputScriptPlayer : public Subsystem {
 public:
  explicit InputScriptPlayer(World& world) : world_(world) {}
  void SetScript(InputCommands commands);
  /// One command for the next frame, from a player that decides as it goes (the bot); it
  /// takes the same path as a script line with that frame number.
  void Queue(const InputEvent& command);
  // Commands for frame N are queued at the end of frame N - 1, so the input module applies
  // them when frame N starts, whatever order the subsystems were created in.
  void FrameEnd() override;
  bool finished() const { return next_ == commands_.end(); }

 private:
  void HandOver(uint64_t upToFrame);
  World& world_;
  InputCommands commands_;
  InputCommands::const_iterator next_ = commands_.end();
};

/// Writes every input the world applies to `file` as an input script (`--record`).
class InputRecorder {
 public:
  /// Starts recording into `file`; `header` becomes its first comment lines.
  InputRecorder(World& world, const std::filesystem::path& file, const std::string& header);
  bool ok() const { return out_ && static_cast<bool>(*out_); }

 private:
  std::shared_ptr<std::ofstream> out_;  // shared with the input module's hook, which may outlive this
};

}  // namespace recess
