#pragma once

namespace recess {

/// Makes the small reusable behaviours loadable from scene files by name: the guide arrow.
void RegisterBehaviourComponents();

}  // namespace recess
