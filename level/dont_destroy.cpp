#include "level/dont_destroy.h"

#include "profile/outcomes.h"

namespace recess {

void DontDestroy::Awake() {
  if (ins.get()) {
    // Switched off first, so the copy's other components never wake: a second UI controller
    // or sound player would only announce itself and be removed.
    gameObject().SetActive(false);
    world().Destroy(&gameObject());
    return;
  }
  ins = Ref<DontDestroy>(this);
  world().MarkPersistent(gameObject());
}

void DontDestroy::DialogueEndFun() {
  world().log().Write("End");
  world().Emit(ConversationEnded{});
}

}  // namespace recess
