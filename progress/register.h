#pragma once

namespace recess {

/// Makes the progress and level-selection components loadable by name.
void RegisterProgressComponents();

}  // namespace recess
