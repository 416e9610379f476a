#pragma once

namespace recess {

/// Makes every engine and package component loadable from scene files by name. Safe to call again.
void RegisterPlatformComponents();

}  // namespace recess
