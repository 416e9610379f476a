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
  if (!r.read) r.read = [](int fd, void* d, size_t n) { return ::read(fd, d, n); };
  return r;
}

std::atomic<unsigned long> g_temp_counter{0};

}  // namespace

std::string TempFilePrefix(const fs::path& target) { return target.filename().string() + ".tmp."; }

namespace {

fs::path FolderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// Writes `bytes` to a fresh temporary file next to `target` and syncs it; on failure the
// temporary file is gone again.
StorageResult WriteTemp(const fs::path& target, std::string_view bytes, const FileOps& ops, fs::path& temp) {
  const fs::path dir = FolderOf(target);
  const std::string prefix = TempFilePrefix(target) + std::to_string(::getpid()) + ".";
  // O_EXCL makes the name ours alone; retry a few names in case of leftovers.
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
  return StorageResult::Success();
}

// A rename is only durable once the folder entry is on disk.
StorageResult SyncFolder(const fs::path& dir, const FileOps& ops) {
  int dfd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dfd < 0) return StorageResult::Failure("cannot open folder " + dir.string() + " to sync: " + ErrnoText(errno));
  if (ops.fsync(dfd) != 0) {
    int e = errno;
    ops.close(dfd);
    return StorageResult::Failure("fsync folder " + dir.string() + ": " + ErrnoText(e));
  }
  ops.close(dfd);
  return StorageResult::Success();
}

StorageResult RenameInto(const fs::path& temp, const fs::path& target, const FileOps& ops) {
  if (ops.rename(temp.c_str(), target.c_str()) == 0) return StorageResult::Success();
  int e = errno;
  ops.unlink(temp.c_str());
  return StorageResult::Failure("rename to " + target.string() + " from " + temp.string() + ": " + ErrnoText(e),
                                "rename to " + target.string() + ": " + ErrnoText(e));
}

// A commit record names plain files of its own folder only.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\t\n\r") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

constexpr std::string_view kCommitHeader = "recess commit 1\n";
constexpr std::string_view kCommitEnd = "end\n";

}  // namespace

StorageResult WriteFileAtomic(const fs::path& target, std::string_view bytes, const FileOps& hooks) {
  try {
    if (target.filename().empty()) return StorageResult::Failure("no file name in " + target.string());
    const FileOps ops = Resolve(hooks);
    fs::path temp;
    auto named = [&](StorageResult r) {
      if (!r) r.file = target.filename().string();
      return r;
    };
    if (auto wrote = WriteTemp(target, bytes, ops, temp); !wrote) return named(wrote);
    if (auto renamed = RenameInto(temp, target, ops); !renamed) return named(renamed);
    return named(SyncFolder(FolderOf(target), ops));
  } catch (const std::exception& e) {
    return StorageResult::Failure("writing " + target.string() + ": " + e.what());
  }
}

StorageResult WriteFilesTogether(const fs::path& dir, const std::vector<FileContent>& files, const FileOps& hooks) {
  std::vector<fs::path> temps;
  const FileOps ops = Resolve(hooks);
  auto dropTemps = [&] {
    for (const auto& t : temps) ops.unlink(t.c_str());
  };
  try {
    // A record left by an earlier try names temporary files that still have to go into place:
    // finish it first, or its files would be litter and the older files mixed with newer ones.
    if (std::error_code ec; fs::exists(fs::symlink_status(dir / kCommitRecordName, ec))) {
      CommitReplay earlier = FinishCommit(dir, hooks);
      if (earlier.unfinished) {
        auto r = StorageResult::Failure(earlier.report, "an earlier save cannot be finished");
        r.file = kCommitRecordName;
        return r;
      }
    }
    if (files.size() == 1) return WriteFileAtomic(dir / files[0].name, files[0].bytes, hooks);
    std::string record(kCommitHeader);
    for (const auto& f : files) {
      if (!PlainName(f.name)) return StorageResult::Failure("not a plain file name: " + f.name);
      fs::path temp;
      if (auto wrote = WriteTemp(dir / f.name, f.bytes, ops, temp); !wrote) {
        dropTemps();
        wrote.file = f.name;
        return wrote;
      }
      temps.push_back(temp);
      record += temp.filename().string() + "\t" + f.name + "\n";
    }
    record += kCommitEnd;
    // From here on the new files are on disk and the record says where they go: a crash
    // is finished at the next start. Before it, the old files stand and the temps are litter.
    if (auto recorded = WriteFileAtomic(dir / kCommitRecordName, record, hooks); !recorded) {
      dropTemps();
      return recorded;
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (ops.rename(temps[i].c_str(), (dir / files[i].name).c_str()) != 0) {
        int e = errno;
        if (i == 0) {
          // Nothing is in place yet: every file is still old, and the new ones are litter.
          dropTemps();
          ops.unlink((dir / kCommitRecordName).c_str());
        }
        // Otherwise the record stays with the files it still names: the next try of this save,
        // or the next start, finishes them.
        auto r = StorageResult::Failure("rename to " + (dir / files[i].name).string() + ": " + ErrnoText(e),
                                        "rename to " + (dir / files[i].name).string() + ": " + ErrnoText(e));
        r.file = files[i].name;
        return r;
      }
    }
    if (auto synced = SyncFolder(dir, ops); !synced) return synced;
    // A record that outlives this is harmless: its temporary files are gone, so it does nothing.
    ops.unlink((dir / kCommitRecordName).c_str());
    return StorageResult::Success();
  } catch (const std::exception& e) {
    dropTemps();
    return StorageResult::Failure("writing files together in " + dir.string() + ": " + e.what());
  }
}

CommitReplay FinishCommit(const fs::path& dir, const FileOps& hooks) {
  CommitReplay out;
  try {
    const FileOps ops = Resolve(hooks);
    out.removedTemps = RemoveStaleTempFiles(dir / kCommitRecordName);
    const fs::path recordPath = dir / kCommitRecordName;
    std::error_code ec;
    (void)fs::symlink_status(recordPath, ec);
    if (ec) return out;  // none: the usual case
    FileRead read = ReadWholeFile(recordPath, 64 * 1024, ops);
    if (read.failure == ReadFailure::Io) {
      // It may well say how to finish a save: leave it, and everything it names, for the next try.
      out.unfinished = true;
      out.report = "storage: cannot read " + recordPath.string() + " (" + read.error +
                   "); the save it records is left as it is, not finished";
      return out;
    }
    const auto& text = read.bytes;
    std::vector<std::pair<std::string, std::string>> moves;
    bool whole = text && text->starts_with(kCommitHeader) && text->ends_with(kCommitEnd);
    if (whole) {
      std::string_view body(*text);
      body.remove_prefix(kCommitHeader.size());
      body.remove_suffix(kCommitEnd.size());
      while (whole && !body.empty()) {
        size_t nl = body.find('\n');
        std::string_view line = body.substr(0, nl);
        body.remove_prefix(nl == std::string_view::npos ? body.size() : nl + 1);
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
          whole = false;
          break;
        }
        std::string temp(line.substr(0, tab)), target(line.substr(tab + 1));
        whole = PlainName(temp) && PlainName(target) && temp.starts_with(TempFilePrefix(target));
        moves.emplace_back(std::move(temp), std::move(target));
      }
    }
    if (!whole) {
      // Written whole or not at all, so this is not ours: leave it for a look, touch nothing.
      std::string moveError;
      auto moved = MoveAside(recordPath, moveError, hooks);
      out.report = "storage: " + recordPath.string() + " is not a commit record" +
                   (text ? "" : " (" + read.error + ")") + (moved ? "; kept as " + moved->string() : "; " + moveError);
      return out;
    }
    std::string stuck;
    for (const auto& [temp, target] : moves) {
      // Idempotent: a temporary file already moved into place is simply not there any more.
      if (ops.rename((dir / temp).c_str(), (dir / target).c_str()) == 0) {
        ++out.moved;
      } else if (errno != ENOENT && stuck.empty()) {
        stuck = "rename to " + (dir / target).string() + ": " + ErrnoText(errno);
      }
    }
    SyncFolder(dir, ops);
    if (!stuck.empty()) {
      // Without the record the files not moved yet would stay old beside new ones.
      out.unfinished = true;
      out.report = "storage: cannot finish a save that was cut short (" + stuck + "); its record is kept";
      return out;
    }
    ops.unlink(recordPath.c_str());
    SyncFolder(dir, ops);
    if (out.moved > 0)
      out.report =
          "storage: finished a save that was cut short: " + std::to_string(out.moved) + " file(s) moved into place";
  } catch (const std::exception& e) {
    out.unfinished = true;
    out.report = std::string("storage: cannot finish a save that was cut short: ") + e.what();
  }
  return out;
}

size_t ReplayCommitRecord(const fs::path& dir, std::string* report) {
  CommitReplay r = FinishCommit(dir);
  if (report && !r.report.empty()) *report = r.report;
  return r.moved;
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

size_t RemoveAllStaleTempFiles(const fs::path& dir) {
  size_t removed = 0;
  try {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // "<file>.tmp.<pid>.<n>", as WriteTemp names them.
      size_t at = name.find(".tmp.");
      if (at == std::string::npos || at == 0) continue;
      if (name.find_first_not_of("0123456789.", at + 5) != std::string::npos) continue;
      if (!it->is_regular_file(ec)) continue;
      std::error_code rm;
      if (fs::remove(it->path(), rm)) ++removed;
    }
  } catch (const std::exception&) {
    // Best effort, as above.
  }
  return removed;
}

FileRead ReadWholeFile(const fs::path& file, size_t limit, const FileOps& hooks) {
  FileRead out;
  auto fail = [&](ReadFailure why, const std::string& what) {
    out.bytes.reset();
    out.failure = why;
    out.error = what;
    return out;
  };
  auto failErrno = [&](ReadFailure why, const std::string& what, int e) {
    return fail(why, what + " " + file.string() + ": " + ErrnoText(e));
  };
  const FileOps ops = Resolve(hooks);
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one forever.
  int fd = -1;
  do {
    fd = ops.open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    // A link that leads nowhere or round in circles is there, and will never read.
    if (e == ENOENT || e == ENOTDIR) {
      std::error_code ec;
      const bool there = fs::is_symlink(fs::symlink_status(file, ec));
      return failErrno(there ? ReadFailure::Refused : ReadFailure::Missing, "cannot open", e);
    }
    return failErrno(e == ELOOP ? ReadFailure::Refused : ReadFailure::Io, "cannot open", e);
  }
  struct FdCloser {
    const FileOps& ops;
    int fd;
    ~FdCloser() { ops.close(fd); }
  } closer{ops, fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failErrno(ReadFailure::Io, "cannot stat", errno);
  if (!S_ISREG(st.st_mode)) return fail(ReadFailure::Refused, file.string() + " is not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > limit)
    return fail(ReadFailure::Refused, file.string() + " is " + std::to_string(st.st_size) +
                                          " bytes, more than the limit of " + std::to_string(limit));
  std::string content;
  try {
    // One byte more than the file holds: the read that finds the end needs room, and a
    // buffer exactly full would be doubled to make it (twice the file in memory at once).
    content.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    int failures = 0;  // in a row
    // The file may grow while we read; one byte past the limit is enough to refuse it.
    for (;;) {
      if (got == content.size()) {
        if (content.size() > limit)
          return fail(ReadFailure::Refused, file.string() + " grew past the limit of " + std::to_string(limit));
        content.resize(std::min(limit + 1, std::max<size_t>(content.size() * 2, 4096)));
      }
      ssize_t n = ops.read(fd, content.data() + got, content.size() - got);
      if (n < 0) {
        const int e = errno;
        if (e == EINTR) continue;
        if (++failures > kReadRetries)
          return failErrno(ReadFailure::Io, "cannot read (" + std::to_string(failures) + " tries)", e);
        // Where a failed read leaves the offset is not defined: go on from what arrived.
        (void)::lseek(fd, static_cast<off_t>(got), SEEK_SET);
        continue;
      }
      failures = 0;
      if (n == 0) break;
      // A short read is no end: only a read that returns nothing is.
      got += static_cast<size_t>(n);
    }
    if (got > limit) return fail(ReadFailure::Refused, file.string() + " grew past the limit of " + std::to_string(limit));
    content.resize(got);
  } catch (const std::exception&) {
    return failErrno(ReadFailure::Io, "cannot read", ENOMEM);
  }
  out.bytes = std::move(content);
  return out;
}

std::optional<std::string> ReadFile(const fs::path& file, std::string* error, size_t limit) {
  FileRead r = ReadWholeFile(file, limit);
  if (!r.bytes && error) *error = r.error;
  return std::move(r.bytes);
}

namespace {

// The first of "file.bad", "file.bad.1", … that names nothing; bounded so a folder full of old
// .bad files cannot hang startup.
std::optional<fs::path> FreeBadName(const fs::path& file, std::string& error) {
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
    return candidate;
  }
  error = "no free .bad name";
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> MoveAside(const fs::path& file, std::string& error, const FileOps& hooks) {
  const FileOps ops = Resolve(hooks);
  auto candidate = FreeBadName(file, error);
  if (!candidate) return std::nullopt;
  if (ops.rename(file.c_str(), candidate->c_str()) == 0) return candidate;
  error = "rename to " + candidate->string() + ": " + ErrnoText(errno);
  return std::nullopt;
}

std::optional<fs::path> CopyAside(const fs::path& file, std::string_view bytes, std::string& error,
                                  const FileOps& hooks) {
  auto candidate = FreeBadName(file, error);
  if (!candidate) return std::nullopt;
  // Only this process writes the folder (its lock), so the free name stays free.
  if (auto wrote = WriteFileAtomic(*candidate, bytes, hooks); !wrote) {
    error = wrote.error;
    return std::nullopt;
  }
  return candidate;
}

}  // namespace recess
