#pragma once
// Where saved data lives, and making sure that folder exists.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/storage/result.h"

namespace recess {

/// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// Lookup into the real process environment.
EnvLookup ProcessEnv();

/// Chooses the persistent-data folder, first usable of: the --data-dir value,
/// $RECESS_DATA_DIR, $XDG_DATA_HOME/recess, $HOME/.local/share/recess.
/// Empty values count as unset; a relative XDG_DATA_HOME or HOME too (XDG rules).
/// A relative --data-dir or RECESS_DATA_DIR is taken against the working folder.
/// nullopt when none of them is usable.
std::optional<std::filesystem::path> ResolveDataDir(const std::optional<std::string>& data_dir_flag,
                                                    const EnvLookup& env);

/// Creates `dir` and any missing parents with mode 0700. A folder that already
/// exists is accepted as it is. Failure is also written to `log`.
StorageResult EnsureDataDir(const std::filesystem::path& dir, Log& log);

}  // namespace recess
