#pragma once
// Crash-safe whole-file writes and whole-file reads. Every saved file goes
// through WriteFileAtomic so a crash or full disk never leaves a half file.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/result.h"

namespace recess {

/// The system calls the writer uses. Hooks follow the POSIX contract (return
/// -1 and set errno on failure). A hook left empty uses the real call, so a
/// test only fills in the one it wants to break.
struct FileOps {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* path)> unlink;
  std::function<ssize_t(int fd, void* data, size_t size)> read;
};

/// Replaces `target` with `bytes`: writes a uniquely named temporary file next
/// to it, syncs it, renames it over the target and syncs the folder. On any
/// failure the temporary file is removed, the old target is left whole and the
/// result carries the reason. A failed folder sync is reported too, although
/// the new content is already in place by then.
StorageResult WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes,
                              const FileOps& ops = {});

/// One file of a save that must land whole with others.
struct FileContent {
  std::string name;  ///< plain file name inside the folder
  std::string bytes;
};

/// The commit record: written (and synced) after the new files' temporary copies and before
/// any of them is renamed into place, so that after a crash either no file changed or the
/// record says how to finish.
inline constexpr const char* kCommitRecordName = "commit.record";

/// Replaces several files of `dir` so that a crash at any point leaves either all of them
/// old or, once the next start has replayed the record, all of them new.
StorageResult WriteFilesTogether(const std::filesystem::path& dir, const std::vector<FileContent>& files,
                                 const FileOps& ops = {});

/// Finishes a save that WriteFilesTogether left half done: moves the recorded temporary
/// files into place (those already moved are skipped, so running it twice is harmless) and
/// removes the record. Run at start, before anything reads the folder or removes temporary
/// files. Returns how many files it moved; `report` gets a line for the log when there is one.
size_t ReplayCommitRecord(const std::filesystem::path& dir, std::string* report);

/// What finishing a commit record did.
struct CommitReplay {
  size_t moved = 0;         ///< files moved into place
  size_t removedTemps = 0;  ///< leftovers of the record's own write, removed
  /// The record is still there, with every file it names: it could not be read (an I/O
  /// error), or a file could not be moved. The files it names must not be saved meanwhile.
  bool unfinished = false;
  std::string report;  ///< a line for the log, when there is one
};
/// ReplayCommitRecord, telling all, through `ops` (open, read, rename, unlink).
CommitReplay FinishCommit(const std::filesystem::path& dir, const FileOps& ops = {});

/// Prefix of the temporary files WriteFileAtomic makes for `target`.
std::string TempFilePrefix(const std::filesystem::path& target);

/// Removes temporary files a crashed write left next to `target`.
/// Returns how many were removed.
size_t RemoveStaleTempFiles(const std::filesystem::path& target);

/// Size limits per kind of file, checked before anything is read: generous for
/// any real save, small enough that a hostile file cannot exhaust memory.
inline constexpr size_t kProgressFileLimit = size_t{64} << 20;
inline constexpr size_t kStoreFileLimit = size_t{16} << 20;
inline constexpr size_t kSceneFileLimit = size_t{16} << 20;

/// Removes every temporary file of WriteFileAtomic in `dir`, whatever file it was for.
/// Only safe before anything of this process writes there. Returns how many were removed.
size_t RemoveAllStaleTempFiles(const std::filesystem::path& dir);

/// Why a whole-file read gave no content. A file that could not be read (Io) is not a broken
/// file: the next try may well read it, so it must not be replaced.
enum class ReadFailure {
  None,
  Missing,  ///< no such file
  Refused,  ///< there, but not a regular file or over the limit: never read, and it never will be
  Io,       ///< the system could not open or read it (an I/O error that outlived its retries, no rights, no memory)
};

struct FileRead {
  std::optional<std::string> bytes;
  ReadFailure failure = ReadFailure::None;
  std::string error;  ///< the reason, when there are no bytes
};

/// Tries of a read that fails with an I/O error, after the first: a flaky medium often gives
/// the same bytes on the next try.
inline constexpr int kReadRetries = 3;

/// Whole content of `file`, read through `ops` (open and read): an interrupted read is
/// resumed, a short one continued, a failed one tried again up to kReadRetries times from
/// where it stopped. Never blocks on a FIFO or a device.
FileRead ReadWholeFile(const std::filesystem::path& file, size_t limit, const FileOps& ops = {});

/// Whole content of `file`; nullopt if it is missing, not a regular file (a
/// FIFO, a device, a folder), larger than `limit` bytes or cannot be read, with
/// the reason in `error` when given. Never blocks on a FIFO or a device.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr,
                                    size_t limit = kStoreFileLimit);

/// Renames `file` to the first free "<file>.bad", "<file>.bad.1", ... so an
/// unreadable save is kept for a later look instead of being overwritten.
/// The new name, or nullopt with the reason in `error`.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error,
                                               const FileOps& ops = {});

/// Writes `bytes` (the content of `file`) crash-safely to the first free "<file>.bad",
/// "<file>.bad.1", ...: a copy kept for a later look while `file` itself stays in place.
std::optional<std::filesystem::path> CopyAside(const std::filesystem::path& file, std::string_view bytes,
                                               std::string& error, const FileOps& ops = {});

}  // namespace recess
