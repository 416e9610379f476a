/*
 * Builds action records in code and carries out lists of them. Show and Call fill the same fields
 * a scene file would load. RunActions goes through a list in order, and for a Call it has
 * ArgumentOf turn the stored fields back into one value to send.
 */
#include "platform/ui/ui_action.h"

#include "platform/core/world.h"

namespace recess {

UiAction UiAction::Show(SceneObject& target, bool on) {
  UiAction a;
  a.target = &target;
  a.kind = ActionKind::SetActive;
  a.boolValue = on;
  return a;
}

UiAction UiAction::Call(SceneObject& target, std::string operation, OpArg arg) {
  UiAction a;
  a.target = &target;
  a.kind = ActionKind::Call;
  a.operation = std::move(operation);
  // The type held picks both the tag and the field: an int 3 gives ActionArg::Int and intValue 3.
  // A value of none of these types leaves the tag at None.
  if (auto* b = std::get_if<bool>(&arg)) { a.arg = ActionArg::Bool; a.boolValue = *b; }
  else if (auto* i = std::get_if<int>(&arg)) { a.arg = ActionArg::Int; a.intValue = *i; }
  else if (auto* f = std::get_if<float>(&arg)) { a.arg = ActionArg::Float; a.floatValue = *f; }
  else if (auto* s = std::get_if<std::string>(&arg)) { a.arg = ActionArg::String; a.stringValue = *s; }
  return a;
}

namespace {

OpArg ArgumentOf(const UiAction& a, const OpArg& dynamicValue) {
  switch (a.arg) {
    case ActionArg::None: return {};
    case ActionArg::Bool: return a.boolValue;
    case ActionArg::Int: return a.intValue;
    case ActionArg::Float: return a.floatValue;
    case ActionArg::String: return a.stringValue;
    // A slider passes its new float here, a button or event hook an empty value.
    case ActionArg::Dynamic: return dynamicValue;
  }
  return {};
}

}  // namespace

void RunActions(World& world, const std::vector<UiAction>& actions, const OpArg& dynamicValue,
                std::string_view sender) {
  const std::vector<UiAction> copy = actions;
  for (size_t i = 0; i < copy.size(); ++i) {
    const UiAction& a = copy[i];
    // Resolved only at its turn, because an earlier action in the list may have destroyed it.
    SceneObject* target = a.target.get();
    if (!target) {
      world.log().Write("ui: " + std::string(sender) + " action " + std::to_string(i) + " skipped: target gone");
      continue;
    }
    if (a.kind == ActionKind::SetActive) {
      target->SetActive(a.boolValue);
      continue;
    }
    if (SendMessage(*target, a.operation, ArgumentOf(a, dynamicValue)) == 0)
      world.log().Write("ui: " + std::string(sender) + " action " + std::to_string(i) + ": no component of '" +
                        target->name() + "' takes " + a.operation);
  }
}

}  // namespace recess
