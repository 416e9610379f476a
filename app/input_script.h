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
//
// A malformed line is reported with the file name and line number, and the script is refused.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace recess {

/// An input event and the frame it takes effect in.
struct InputCommand : InputEvent {
  uint64_t frame = 0;
};

struct InputScriptResult {
  std::vector<InputCommand> commands;  ///< in frame order
  std::string error;                   ///< "file:line: what was expected"; empty when fine
};

/// Most commands one script may give: over an hour of a busy recording, and a bound on what a
/// hostile file within the size limit can make the game hold.
inline constexpr size_t kMaxInputCommands = size_t{1} << 20;

InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName);
InputScriptResult LoadInputScript(const std::filesystem::path& file);
/// The script line (without newline) for `e` applied in `frame`; parses back to the same event.
std::string FormatInputCommand(uint64_t frame, const InputEvent& e);

/// Feeds a parsed script to the world, frame by frame.
class InputScriptPlayer : public Subsystem {
 public:
  explicit InputScriptPlayer(World& world) : world_(world) {}
  void SetScript(std::vector<InputCommand> commands);
  /// One command for the next frame, from a player that decides as it goes (the bot); it
  /// takes the same path as a script line with that frame number.
  void Queue(const InputEvent& command);
  // Commands for frame N are queued at the end of frame N - 1, so the input module applies
  // them when frame N starts, whatever order the subsystems were created in.
  void FrameEnd() override;
  bool finished() const { return next_ >= commands_.size(); }

 private:
  void HandOver(uint64_t upToFrame);
  World& world_;
  std::vector<InputCommand> commands_;
  size_t next_ = 0;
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
