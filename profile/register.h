#pragma once

namespace recess {

/// Registers the profile's component types (the entries' hooks).
void RegisterProfileComponents();

}  // namespace recess
