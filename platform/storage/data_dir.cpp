#include "platform/storage/data_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace recess {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> NonEmpty(const EnvLookup& env, std::string_view name) {
  if (!env) return std::nullopt;
  auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::optional<fs::path> Absolute(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return std::nullopt;
  return abs.lexically_normal();
}

std::string ErrnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

}  // namespace

EnvLookup ProcessEnv() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

std::optional<fs::path> ResolveDataDir(const std::optional<std::string>& data_dir_flag,
                                       const EnvLookup& env) {
  try {
    if (data_dir_flag && !data_dir_flag->empty()) return Absolute(*data_dir_flag);
    if (auto own = NonEmpty(env, "RECESS_DATA_DIR")) return Absolute(*own);
    // XDG: relative base folders are invalid and must be ignored.
    if (auto xdg = NonEmpty(env, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
      return (fs::path(*xdg) / "recess").lexically_normal();
    if (auto home = NonEmpty(env, "HOME"); home && fs::path(*home).is_absolute())
      return (fs::path(*home) / ".local" / "share" / "recess").lexically_normal();
  } catch (const std::exception&) {
    // Only allocation can throw here; treat as "nothing usable".
  }
  return std::nullopt;
}

StorageResult EnsureDataDir(const fs::path& dir, Log& log) {
  auto fail = [&](std::string why) {
    log.Write("storage: cannot create data folder " + dir.string() + ": " + why);
    return StorageResult::Failure(std::move(why));
  };
  try {
    if (dir.empty()) return fail("empty path");

    // Walk down from the root so that every folder we create gets 0700, not
    // just the last one (mkdir -p would give parents the umask default).
    fs::path prefix;
    for (const auto& part : dir.lexically_normal()) {
      if (part.empty()) continue;  // trailing separator
      prefix /= part;
      if (::mkdir(prefix.c_str(), 0700) == 0) {
        // umask may have stripped bits; the folder is ours, so set it exactly.
        if (::chmod(prefix.c_str(), 0700) != 0) return fail(prefix.string() + ": " + ErrnoText(errno));
        continue;
      }
      int e = errno;
      struct stat st {};
      // Existing parents may refuse mkdir with EACCES/EROFS rather than EEXIST.
      if (::stat(prefix.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) continue;
        return fail(prefix.string() + " exists and is not a folder");
      }
      return fail(prefix.string() + ": " + ErrnoText(e));
    }
    return StorageResult::Success();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

std::optional<DataDirLock> DataDirLock::Acquire(const fs::path& dir, std::string& error) {
  const fs::path file = dir / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A folder the game cannot write: it plays without saving, and neither this game nor a
    // second one can touch a file there. Still lock what is there, should another game write.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return DataDirLock(-1);
  }
  if (fd < 0) {
    error = "cannot open " + file.string() + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    error = e == EWOULDBLOCK ? "another game is already using the data folder " + dir.string()
                             : "cannot lock " + file.string() + ": " + ErrnoText(e);
    return std::nullopt;
  }
  return DataDirLock(fd);
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace recess
