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

/// An advisory lock on the data folder (a file "recess.lock" in it), held while the object
/// lives. Two games on one folder would delete each other's temporary files and overwrite
/// each other's saves; the second one is refused instead. The system drops the lock when
/// the process ends, however it ends.
class DataDirLock {
 public:
  static constexpr const char* kFileName = "recess.lock";
  /// Takes the lock without waiting; nullopt with the reason when another process holds it
  /// or the lock file cannot be made.
  static std::optional<DataDirLock> Acquire(const std::filesystem::path& dir, std::string& error);

  DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataDirLock& operator=(DataDirLock&&) = delete;
  DataDirLock(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace recess
