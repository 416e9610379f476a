#include "platform/storage/file_io.h"

#include <fcntl.h>
#include <unistd.h>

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
    if (fd < 0) return StorageResult::Failure("cannot create " + temp.string() + ": " + ErrnoText(errno));

    auto fail = [&](const std::string& what, int e) {
      if (fd >= 0) ops.close(fd);
      ops.unlink(temp.c_str());
      return StorageResult::Failure(what + " " + temp.string() + ": " + ErrnoText(e));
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

std::optional<std::string> ReadFile(const fs::path& file, std::string* error) {
  auto fail = [&](const std::string& what, int e) -> std::optional<std::string> {
    if (error) *error = what + " " + file.string() + ": " + ErrnoText(e);
    return std::nullopt;
  };
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open", errno);
  std::string content;
  try {
    char buf[16384];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        return fail("cannot read", e);
      }
      if (n == 0) break;
      content.append(buf, static_cast<size_t>(n));
    }
  } catch (const std::exception&) {
    ::close(fd);
    return fail("cannot read", ENOMEM);
  }
  ::close(fd);
  return content;
}

}  // namespace recess
