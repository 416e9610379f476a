#pragma once
// One call that makes every UI, input, audio, animation, dialogue and minimap component
// loadable from scene files by type name.

namespace recess {

void RegisterPresentationComponents();

}  // namespace recess
