#pragma once
// A disk whose reads of one file misbehave: the calls of the stores (FileOps) with real
// opens and reads, except that reads of the named file, from its `first`-th read (1-based,
// counted over every open of it) and for `times` reads, fail with an error or come back short.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/file_io.h"

namespace recess::testing {

struct ReadFault {
  enum class Kind { Error, Short } kind = Kind::Error;
  int error = EIO;  ///< Kind::Error: the errno of the failed read
  int first = 1;    ///< the first read that misbehaves
  int times = 1;    ///< how many reads in a row misbehave
  /// Kind::Short: the most bytes one read hands back.
  size_t most = 1;
};

/// A readable name for a fault, for test traces.
inline std::string Describe(const ReadFault& f) {
  std::string what = f.kind == ReadFault::Kind::Short ? "short reads of " + std::to_string(f.most) + " byte(s)"
                     : f.error == EIO                 ? "EIO"
                     : f.error == EINTR               ? "EINTR"
                                                      : "errno " + std::to_string(f.error);
  return what + " at read " + std::to_string(f.first) + " x" + std::to_string(f.times);
}

/// What a faulty disk saw.
struct ReadFaultLog {
  int reads = 0;     ///< reads of the file
  int injected = 0;  ///< reads that misbehaved
};

/// FileOps whose open and read are real, but reads of `file` (a plain name) misbehave as the
/// first of `faults` whose reads they are says.
inline FileOps FaultyReads(std::string file, std::vector<ReadFault> faults, std::shared_ptr<ReadFaultLog> seen = nullptr) {
  struct State {
    std::map<int, bool> target;  ///< open descriptors, and whether they are of the file
    ReadFaultLog* seen;
  };
  if (!seen) seen = std::make_shared<ReadFaultLog>();
  auto state = std::make_shared<State>(State{{}, seen.get()});
  FileOps ops;
  ops.open = [state, file](const char* path, int flags, mode_t mode) {
    int fd = ::open(path, flags, mode);
    if (fd >= 0) state->target[fd] = std::filesystem::path(path).filename() == file;
    return fd;
  };
  ops.close = [state](int fd) {
    state->target.erase(fd);
    return ::close(fd);
  };
  ops.read = [state, faults, seen](int fd, void* data, size_t size) -> ssize_t {
    auto it = state->target.find(fd);
    if (it == state->target.end() || !it->second) return ::read(fd, data, size);
    const int n = ++seen->reads;
    auto f = std::find_if(faults.begin(), faults.end(),
                          [n](const ReadFault& x) { return n >= x.first && n < x.first + x.times; });
    if (f == faults.end()) return ::read(fd, data, size);
    const ReadFault& fault = *f;
    ++seen->injected;
    if (fault.kind == ReadFault::Kind::Short) return ::read(fd, data, std::min(size, fault.most));
    errno = fault.error;
    return -1;
  };
  return ops;
}

inline FileOps FaultyReads(std::string file, ReadFault fault, std::shared_ptr<ReadFaultLog> seen = nullptr) {
  return FaultyReads(std::move(file), std::vector<ReadFault>{fault}, std::move(seen));
}

}  // namespace recess::testing
