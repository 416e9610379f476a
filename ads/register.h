#pragma once

namespace recess {

/// Makes the advertising components loadable from scene files by name.
void RegisterAdsComponents();

}  // namespace recess
