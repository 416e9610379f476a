#pragma once
// Keeps exactly one instance of its scene object alive across scene loads: the first wins.

#include "platform/core/world.h"

namespace recess {

class DontDestroy : public ComponentOf<DontDestroy> {
 public:
  static constexpr std::string_view kTypeName = "DontDestroy";
  static inline ClassWide<Ref<DontDestroy>> ins{};

  void Awake() override;
  /// A copy made while the first instance lives is removed in its Awake, so the world builds
  /// no more of it than wakes.
  static bool RefusesCopies() { return ins.get() != nullptr; }
  /// Dialogue-end hook placed on the surviving object: tells ConversationEnded.
  void DialogueEndFun();

  static void DescribeOps(OpTable<DontDestroy>& t) { t.Op("DialogueEndFun", &DontDestroy::DialogueEndFun); }
};

}  // namespace recess
