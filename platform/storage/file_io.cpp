#include "platform/storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace recess {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

FileOps Resolve(const FileOps& ops) {
  FileOps r = ops;
  if (!r.open) r.open = [](const char* p, int f, mode_t m) { return ::open(p, f, m); };
  if (!r.write) r.write = [](int fd, const void* d, size_t n) { return ::write(fd, d, n); };
  if (!r.fsync) r.fsync = [](int fd) { return ::fsync(fd); };
  if (!r.close) r.close = [](int fd) { return ::close(fd); };
  if (!r.rename) r.rename = [](const char* a, const char* b) { return ::rename(a, b); };
  if (!r.unlink) r.unlink = [](const char* p) { return ::unlink(p); };
  return r;
}

std::atomic<unsigned long> g_temp_counter{0};

}  // namespace

std::string TempFilePrefix(const fs::path& target) { return target.filename().string() + ".tmp."; }

StorageResult WriteFileAtomic(const fs::path& target, std::string_view bytes, const FileOps& hooks) {
  try {
    if (target.filename().empty()) return StorageResult::Failure("no file name in " + target.string());
    const FileOps ops = Resolve(hooks);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = TempFilePrefix(target) + std::to_string(::getpid()) + ".";

    // O_EXCL makes the name ours alone; retry a few names in case of leftovers.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16; ++attempt) {
      temp = dir / (prefix + std::to_string(g_temp_counter.fetch_add(1)));
      fd = ops.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
      int e = errno;
      return StorageResult::Failure("cannot create " + temp.string() + ": " + ErrnoText(e),
                                    "cannot create a file in " + dir.string() + ": " + ErrnoText(e));
    }

    auto fail = [&](const std::string& what, int e) {
      if (fd >= 0) ops.close(fd);
      ops.unlink(temp.c_str());
      return StorageResult::Failure(what + " " + temp.string() + ": " + ErrnoText(e), what + ": " + ErrnoText(e));
    };

    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      ssize_t n = ops.write(fd, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail("write to", errno);
      }
      // Zero progress would loop forever; more than asked is a broken write.
      if (n == 0 || static_cast<size_t>(n) > left) return fail("write to", EIO);
      data += n;
      left -= static_cast<size_t>(n);
    }
    if (ops.fsync(fd) != 0) return fail("fsync", errno);
    int closed = ops.close(fd);
    fd = -1;
    if (closed != 0) return fail("close", errno);
    if (ops.rename(temp.c_str(), target.c_str()) != 0) return fail("rename to " + target.string() + " from", errno);

    // The rename is only durable once the folder entry is on disk.
    int dfd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dfd < 0) return StorageResult::Failure("cannot open folder " + dir.string() + " to sync: " + ErrnoText(errno));
    if (ops.fsync(dfd) != 0) {
      int e = errno;
      ops.close(dfd);
      return StorageResult::Failure("fsync folder " + dir.string() + ": " + ErrnoText(e));
    }
    ops.close(dfd);
    return StorageResult::Success();
  } catch (const std::exception& e) {
    return StorageResult::Failure("writing " + target.string() + ": " + e.what());
  }
}

size_t RemoveStaleTempFiles(const fs::path& target) {
  size_t removed = 0;
  try {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = TempFilePrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      if (!it->is_regular_file(ec)) continue;
      std::error_code rm;
      if (fs::remove(it->path(), rm)) ++removed;
    }
  } catch (const std::exception&) {
    // Cleanup is best effort; leftovers only waste space.
  }
  return removed;
}

std::optional<std::string> ReadFile(const fs::path& file, std::string* error, size_t limit) {
  auto fail = [&](const std::string& what) -> std::optional<std::string> {
    if (error) *error = what;
    return std::nullopt;
  };
  auto failErrno = [&](const std::string& what, int e) { return fail(what + " " + file.string() + ": " + ErrnoText(e)); };
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one forever.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failErrno("cannot open", errno);
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failErrno("cannot stat", errno);
  if (!S_ISREG(st.st_mode)) return fail(file.string() + " is not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > limit)
    return fail(file.string() + " is " + std::to_string(st.st_size) + " bytes, more than the limit of " +
                std::to_string(limit));
  std::string content;
  try {
    content.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // The file may grow while we read; one byte past the limit is enough to refuse it.
    for (;;) {
      if (got == content.size()) {
        if (content.size() > limit) return fail(file.string() + " grew past the limit of " + std::to_string(limit));
        content.resize(std::min(limit + 1, std::max<size_t>(content.size() * 2, 4096)));
      }
      ssize_t n = ::read(fd, content.data() + got, content.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return failErrno("cannot read", errno);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (got > limit) return fail(file.string() + " grew past the limit of " + std::to_string(limit));
    content.resize(got);
  } catch (const std::exception&) {
    return failErrno("cannot read", ENOMEM);
  }
  return content;
}

std::optional<fs::path> MoveAside(const fs::path& file, std::string& error, const FileOps& hooks) {
  const FileOps ops = Resolve(hooks);
  // Bounded so a folder full of old .bad files cannot hang startup.
  for (int n = 0; n < 1000; ++n) {
    fs::path candidate = file;
    candidate += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
    std::error_code ec;
    (void)fs::symlink_status(candidate, ec);
    if (!ec) continue;  // taken
    if (ec != std::errc::no_such_file_or_directory) {
      error = "cannot check " + candidate.string() + ": " + ec.message();
      return std::nullopt;
    }
    if (ops.rename(file.c_str(), candidate.c_str()) == 0) return candidate;
    error = "rename to " + candidate.string() + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  error = "no free .bad name";
  return std::nullopt;
}

}  // namespace recess
