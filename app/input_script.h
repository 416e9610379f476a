#pragma once
// Scripted input for headless runs (`--input FILE`): one command per line, applied at the
// start of the frame it names.
//
//   # comment
//   30 press space          key goes down (key names as the input module uses them)
//   45 release space
//   60 click PlayButton     clicks the Button on the first active object with that name
//   61 click MainParent/MainMenu/PlayButton   or on the object at that path (from an active root)
//   90 pointer 640 360 down pointer at screen position, pressed or released
//   120 tap 100 200
//
// A malformed line is reported with the file name and line number, and the script is refused.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

struct InputCommand {
  enum class Kind { Press, Release, Click, Pointer, Tap };
  uint64_t frame = 0;
  Kind kind = Kind::Press;
  std::string name;  ///< key or object name
  Vec3 position{};
  bool down = false;
};

struct InputScriptResult {
  std::vector<InputCommand> commands;  ///< in frame order
  std::string error;                   ///< "file:line: what was expected"; empty when fine
};

InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName);
InputScriptResult LoadInputScript(const std::filesystem::path& file);

/// Feeds a parsed script to the world, frame by frame.
class InputScriptPlayer : public Subsystem {
 public:
  explicit InputScriptPlayer(World& world) : world_(world) {}
  void SetScript(std::vector<InputCommand> commands);
  /// One command for the next frame, from a player that decides as it goes (the bot); it
  /// takes the same path as a script line with that frame number.
  void Queue(InputCommand command);
  // Commands for frame N are handed over at the end of frame N - 1, so the input module
  // applies them when frame N starts, whatever order the subsystems were created in.
  void FrameEnd() override;
  /// Clicks happen at the start of their own frame.
  void FrameStart() override;
  bool finished() const { return next_ >= commands_.size() && clicks_.empty(); }
  /// The active object a click names: a name, or a path of names from an active root.
  static SceneObject* ClickTarget(World& world, std::string_view nameOrPath);

 private:
  void Apply(const InputCommand& c);
  void HandOver(uint64_t upToFrame);
  World& world_;
  std::vector<InputCommand> commands_;
  std::vector<InputCommand> clicks_;
  size_t next_ = 0;
};

}  // namespace recess
