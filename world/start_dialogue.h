#pragma once
// A conversation zone: the player walking in hides the map window and the control panel,
// freezes movement input for a moment and switches on the conversation trigger of this object.

#include <string_view>

#include "platform/core/world.h"

namespace recess {

class StartDialogue : public ComponentOf<StartDialogue> {
 public:
  static constexpr std::string_view kTypeName = "StartDialogue";

  void OnTriggerEnter(Collider& other) override;

 private:
  LogOnce noTrigger_;
};

}  // namespace recess
