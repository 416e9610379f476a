#pragma once

namespace recess {

/// Makes the small reusable behaviours loadable from scene files by name: the guide arrow, the
/// movers and spinners, self-removal, the effect helpers, drawers and doors, and the effects
/// browser.
void RegisterBehaviourComponents();

}  // namespace recess
