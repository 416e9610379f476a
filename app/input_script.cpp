#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/input/input.h"
#include "platform/storage/file_io.h"
#include "platform/ui/widgets.h"

namespace recess {
namespace {

bool ParseNumber(std::string_view s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ParseFrame(std::string_view s, uint64_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

}  // namespace

InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName) {
  InputScriptResult result;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    result.commands.clear();
    result.error = std::string(fileName) + ":" + std::to_string(lineNo) + ": " + what;
    return result;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    InputCommand c;
    if (!ParseFrame(w[0], c.frame) || c.frame == 0) return fail("expected a frame number from 1 on, got \"" + w[0] + "\"");
    if (w.size() < 2) return fail("expected a command after the frame number");
    const std::string& cmd = w[1];
    if (cmd == "press" || cmd == "release" || cmd == "click") {
      if (w.size() != 3) return fail("expected: FRAME " + cmd + " NAME");
      c.kind = cmd == "press" ? InputCommand::Kind::Press
               : cmd == "release" ? InputCommand::Kind::Release
                                  : InputCommand::Kind::Click;
      c.name = w[2];
    } else if (cmd == "pointer" || cmd == "tap") {
      bool pointer = cmd == "pointer";
      if (w.size() != (pointer ? 5u : 4u)) return fail(pointer ? "expected: FRAME pointer X Y down|up" : "expected: FRAME tap X Y");
      double x, y;
      if (!ParseNumber(w[2], x) || !ParseNumber(w[3], y)) return fail("expected numbers for the position");
      c.kind = pointer ? InputCommand::Kind::Pointer : InputCommand::Kind::Tap;
      c.position = {static_cast<float>(x), static_cast<float>(y), 0};
      if (pointer) {
        if (w[4] != "down" && w[4] != "up") return fail("expected \"down\" or \"up\", got \"" + w[4] + "\"");
        c.down = w[4] == "down";
      }
    } else {
      return fail("unknown command \"" + cmd + "\" (press, release, click, pointer, tap)");
    }
    result.commands.push_back(std::move(c));
  }
  std::stable_sort(result.commands.begin(), result.commands.end(),
                   [](const InputCommand& a, const InputCommand& b) { return a.frame < b.frame; });
  return result;
}

InputScriptResult LoadInputScript(const std::filesystem::path& file) {
  std::string error;
  auto text = ReadFile(file, &error);
  if (!text) return {{}, file.string() + ": cannot read: " + error};
  return ParseInputScript(*text, file.string());
}

void InputScriptPlayer::SetScript(std::vector<InputCommand> commands) {
  commands_ = std::move(commands);
  next_ = 0;
  HandOver(world_.time().frameCount() + 1);
}

void InputScriptPlayer::Queue(InputCommand command) {
  command.frame = world_.time().frameCount() + 1;
  if (command.kind == InputCommand::Kind::Click) clicks_.push_back(std::move(command));
  else Apply(command);
}

SceneObject* InputScriptPlayer::ClickTarget(World& world, std::string_view nameOrPath) {
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) return world.Find(nameOrPath);
  SceneObject* root = world.Find(nameOrPath.substr(0, slash));
  SceneObject* o = root ? root->Find(nameOrPath.substr(slash + 1)) : nullptr;
  return o && o->activeInHierarchy() ? o : nullptr;
}

void InputScriptPlayer::FrameEnd() { HandOver(world_.time().frameCount() + 1); }

void InputScriptPlayer::FrameStart() {
  auto due = std::move(clicks_);
  clicks_.clear();
  for (auto& c : due) {
    if (c.frame <= world_.time().frameCount()) Apply(c);
    else clicks_.push_back(std::move(c));
  }
}

void InputScriptPlayer::HandOver(uint64_t upToFrame) {
  while (next_ < commands_.size() && commands_[next_].frame <= upToFrame) {
    const InputCommand& c = commands_[next_++];
    if (c.kind == InputCommand::Kind::Click) clicks_.push_back(c);
    else Apply(c);
  }
}

void InputScriptPlayer::Apply(const InputCommand& c) {
  Input& input = world_.Get<Input>();
  switch (c.kind) {
    case InputCommand::Kind::Press: input.Press(c.name); break;
    case InputCommand::Kind::Release: input.Release(c.name); break;
    case InputCommand::Kind::Pointer: input.SetPointer(c.position, c.down); break;
    case InputCommand::Kind::Tap: input.Tap(c.position); break;
    case InputCommand::Kind::Click: {
      SceneObject* o = ClickTarget(world_, c.name);
      Button* b = o ? o->GetComponent<Button>() : nullptr;
      if (!b) {
        world_.log().Write("input script: frame " + std::to_string(c.frame) + ": no active button named \"" + c.name + "\"");
        return;
      }
      b->Click();
      break;
    }
  }
}

}  // namespace recess
