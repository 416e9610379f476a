#pragma once
// Scene-authored actions: what a button click, a slider change, an event hook or a finished
// conversation does. One record names a target object and either shows/hides it or calls an
// operation by name on its components.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace recess {

class World;

enum class ActionKind { SetActive, Call };
template <>
struct EnumNames<ActionKind> {
  static constexpr std::array<std::string_view, 2> names{"SetActive", "Call"};
};

/// The argument a Call action passes. `Dynamic` passes the sender's value (a slider's new
/// value); senders without one pass nothing.
enum class ActionArg { None, Bool, Int, Float, String, Dynamic };
template <>
struct EnumNames<ActionArg> {
  static constexpr std::array<std::string_view, 6> names{"None", "Bool", "Int", "Float", "String", "Dynamic"};
};

struct UiAction {
  Ref<SceneObject> target;
  ActionKind kind = ActionKind::Call;
  std::string operation;  ///< for Call
  ActionArg arg = ActionArg::None;
  bool boolValue = false;  ///< SetActive's state; a Bool argument
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;

  void Fields(FieldVisitor& v) {
    Field(v, "target", target);
    Field(v, "kind", kind);
    Field(v, "operation", operation);
    Field(v, "arg", arg);
    Field(v, "boolValue", boolValue);
    Field(v, "intValue", intValue);
    Field(v, "floatValue", floatValue);
    Field(v, "stringValue", stringValue);
  }

  static UiAction Show(SceneObject& target, bool on);
  static UiAction Call(SceneObject& target, std::string operation, OpArg arg = {});
};

/// Runs `actions` in order. A destroyed or missing target, or a Call nobody on the target
/// takes, is skipped with a log line naming `sender`. The list is copied first, so an action
/// may change or destroy its sender.
void RunActions(World& world, const std::vector<UiAction>& actions, const OpArg& dynamicValue,
                std::string_view sender);

}  // namespace recess
