#pragma once

namespace recess {

/// Makes the progress, level-selection and loading-screen components loadable by name.
void RegisterProgressComponents();

}  // namespace recess
