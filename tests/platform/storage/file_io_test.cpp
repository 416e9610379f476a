/*
 * Tests whole-file reading, atomic replacement and the clearing of leftover temp files.
 * WriteFileAtomic writes a temp file, syncs and closes it, renames it over the target and then
 * syncs the folder. FileOps lets a test replace one of these steps while the others stay real. A
 * failure before the rename must leave the old content and no temp file, while a failure after it
 * is reported although the new content is already in place.
 */
#include "platform/storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace recess {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::IsEmpty;

// The two texts differ in length on purpose, so that leftovers of the longer one would show after
// a replacement.
const std::string kOld = "old content that must survive";
const std::string kNew = "new content, somewhat longer than the old one";

// Real write that fails with ENOSPC once `limit` bytes have gone out.
FileOps FailWritesAfter(size_t limit) {
  // The count sits behind a shared pointer so that copies of the operation keep counting together.
  auto written = std::make_shared<size_t>(0);
  FileOps ops;
  ops.write = [written, limit](int fd, const void* data, size_t size) -> ssize_t {
    if (*written >= limit) {
      errno = ENOSPC;
      return -1;
    }
    // The write that reaches the limit is cut short rather than refused: with a limit of 7, seven
    // bytes go out and the next call fails. A limit of 0 fails on the first call.
    ssize_t n = ::write(fd, data, std::min(size, limit - *written));
    if (n > 0) *written += static_cast<size_t>(n);
    return n;
  };
  return ops;
}

// Files and folders are opened through the same operation, and this flag is how the fakes tell the
// two apart.
bool IsDirOpen(int flags) { return (flags & O_DIRECTORY) != 0; }

struct FaultCase {
  const char* name;
  FileOps ops;
};

// Each case breaks one step and comes before the target is touched, so one set of expectations
// fits them all.
std::vector<FaultCase> FaultsBeforeRename() {
  std::vector<FaultCase> cases;
  {
    FileOps ops;
    ops.open = [](const char* p, int f, mode_t m) -> int {
      if (IsDirOpen(f)) return ::open(p, f, m);
      errno = EACCES;
      return -1;
    };
    cases.push_back({"temp file cannot be created", ops});
  }
  cases.push_back({"write fails part-way", FailWritesAfter(7)});
  cases.push_back({"write fails at once", FailWritesAfter(0)});
  {
    FileOps ops;
    // Zero bytes written is no error and sets no errno, so a loop that only watches for -1 would
    // never end.
    ops.write = [](int, const void*, size_t) -> ssize_t { return 0; };
    cases.push_back({"write makes no progress", ops});
  }
  {
    FileOps ops;
    ops.fsync = [](int) {
      errno = EIO;
      return -1;
    };
    cases.push_back({"fsync of the file fails", ops});
  }
  {
    FileOps ops;
    // The descriptor is really closed before the error is reported, so the case does not leak it.
    ops.close = [](int fd) {
      ::close(fd);
      errno = EIO;
      return -1;
    };
    cases.push_back({"close reports a deferred error", ops});
  }
  {
    FileOps ops;
    ops.rename = [](const char*, const char*) {
      errno = EXDEV;
      return -1;
    };
    cases.push_back({"rename fails", ops});
  }
  return cases;
}

TEST(WriteFileAtomic, FailureLeavesOldFileWholeAndNoTempBehind) {
  for (const auto& c : FaultsBeforeRename()) {
    SCOPED_TRACE(c.name);
    testing::TempDir tmp;
    tmp.Write("save.json", kOld);
    auto result = WriteFileAtomic(tmp.path() / "save.json", kNew, c.ops);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.error, Not(IsEmpty()));
    EXPECT_EQ(tmp.Read("save.json"), kOld);
    EXPECT_THAT(tmp.Names(), ElementsAre("save.json"));
  }
}

TEST(WriteFileAtomic, FailureWithNoOldFileLeavesNothing) {
  testing::TempDir tmp;
  auto result = WriteFileAtomic(tmp.path() / "save.json", kNew, FailWritesAfter(3));
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(tmp.Names(), IsEmpty());
}

TEST(WriteFileAtomic, ReplacesContentAndKeepsItPrivate) {
  testing::TempDir tmp;
  tmp.Write("save.json", kNew);  // longer content first: the new one must not keep its tail
  auto result = WriteFileAtomic(tmp.path() / "save.json", kOld);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(tmp.Read("save.json"), kOld);
  EXPECT_THAT(tmp.Names(), ElementsAre("save.json"));
  struct stat st {};
  ASSERT_EQ(::stat((tmp.path() / "save.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteFileAtomic, CopesWithShortAndInterruptedWrites) {
  testing::TempDir tmp;
  auto calls = std::make_shared<int>(0);
  FileOps ops;
  // Every first, third and later odd call is interrupted, and the others take at most 3 bytes. The
  // 17 bytes thus need six real writes, 5 times 3 and then 2, among twelve calls.
  ops.write = [calls](int fd, const void* data, size_t size) -> ssize_t {
    if ((*calls)++ % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, std::min<size_t>(size, 3));
  };
  // The length is given because the text contains a zero byte, where a plain C string would end.
  const std::string bytes("binary\0bytes\nkept", 17);
  auto result = WriteFileAtomic(tmp.path() / "save.json", bytes, ops);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(tmp.Read("save.json"), bytes);
}

// With nothing to write, the replacement must still happen and not leave the old text.
TEST(WriteFileAtomic, WritesEmptyContent) {
  testing::TempDir tmp;
  tmp.Write("save.json", kOld);
  ASSERT_TRUE(WriteFileAtomic(tmp.path() / "save.json", "").ok);
  EXPECT_EQ(tmp.Read("save.json"), "");
}

TEST(WriteFileAtomic, FolderSyncFailureIsReported) {
  testing::TempDir tmp;
  tmp.Write("save.json", kOld);
  FileOps ops;
  ops.open = [](const char* p, int f, mode_t m) -> int {
    // Only opening the folder fails; the temp file opens normally, so the error arises after the
    // rename.
    if (!IsDirOpen(f)) return ::open(p, f, m);
    errno = EMFILE;
    return -1;
  };
  auto result = WriteFileAtomic(tmp.path() / "save.json", kNew, ops);
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(result.error, ::testing::HasSubstr("folder"));
  // The rename already happened; the file is whole, just maybe not durable.
  EXPECT_EQ(tmp.Read("save.json"), kNew);
  EXPECT_THAT(tmp.Names(), ElementsAre("save.json"));
}

TEST(WriteFileAtomic, MissingFolderIsAFailure) {
  testing::TempDir tmp;
  auto result = WriteFileAtomic(tmp.path() / "nope" / "save.json", kNew);
  EXPECT_FALSE(result.ok);
  // The writer must not create the missing folder on its own.
  EXPECT_FALSE(fs::exists(tmp.path() / "nope"));
}

TEST(RemoveStaleTempFiles, RemovesOnlyThisFilesLeftovers) {
  testing::TempDir tmp;
  tmp.Write("save.json", kOld);
  // The names are built from the same prefix function that the cleanup relies on, so the test
  // follows a change of the naming scheme.
  tmp.Write(TempFilePrefix(tmp.path() / "save.json") + "123.0", "half");
  tmp.Write(TempFilePrefix(tmp.path() / "save.json") + "99.4", "half");
  tmp.Write("other.json.tmp.1.0", "someone else's");
  EXPECT_EQ(RemoveStaleTempFiles(tmp.path() / "save.json"), 2u);
  auto names = tmp.Names();
  // Sorting makes the check independent of the order in which the names are listed.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("other.json.tmp.1.0", "save.json"));
}

TEST(ReadFile, ReturnsWholeContent) {
  testing::TempDir tmp;
  std::string big(100000, 'x');
  // A zero byte in the middle shows that the content is handled by length; as a C string it would
  // end after 50000 characters.
  big[50000] = '\0';
  tmp.Write("big", big);
  auto got = ReadFile(tmp.path() / "big");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, big);
}

TEST(ReadFile, MissingOrFolderGivesNothingWithReason) {
  testing::TempDir tmp;
  // The two paths can fail at different points: the missing one cannot be opened, whereas a folder
  // can be opened for reading on Linux and fails when read. Both must give a reason that names the
  // path.
  for (const fs::path& p : {tmp.path() / "missing", tmp.path()}) {
    SCOPED_TRACE(p.string());
    std::string error;
    EXPECT_FALSE(ReadFile(p, &error).has_value());
    EXPECT_THAT(error, ::testing::HasSubstr(p.string()));
  }
}

}  // namespace
}  // namespace recess
