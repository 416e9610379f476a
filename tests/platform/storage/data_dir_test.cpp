/*
 * Checks how the data folder is chosen and then created. ResolveDataDir only picks a path, from an
 * optional flag and a lookup function in place of the real environment, so the cases do not depend
 * on the machine. The order is the flag, RECESS_DATA_DIR, XDG_DATA_HOME and HOME, and an unusable
 * value passes the choice on to the next. EnsureDataDir works on the real file system and reports
 * failure both in its result and in the log.
 */
#include "platform/storage/data_dir.h"

#include <sys/stat.h>

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace recess {
namespace {

namespace fs = std::filesystem;

// The lookup owns its map, so it may outlive the argument. A missing name gives nullopt and an
// empty variable gives an empty string; the cases need both, since either must count as unset.
EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Without a value, flag means that none was given, and expected means that no folder can be found.
struct ResolveCase {
  const char* name;
  std::optional<std::string> flag;
  std::map<std::string, std::string> env;
  std::optional<std::string> expected;
};

TEST(ResolveDataDir, FollowsPrecedence) {
  const std::map<std::string, std::string> all = {
      {"RECESS_DATA_DIR", "/own"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/kid"}};
  // The flag and RECESS_DATA_DIR are taken as the folder itself, while the other two get a
  // subfolder: /xdg becomes /xdg/recess and /home/kid becomes /home/kid/.local/share/recess.
  const ResolveCase cases[] = {
      {"flag wins over everything", "/flag", all, "/flag"},
      {"empty flag counts as unset", "", all, "/own"},
      {"own variable next", std::nullopt, all, "/own"},
      {"empty own variable falls through", std::nullopt,
       {{"RECESS_DATA_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/kid"}}, "/xdg/recess"},
      {"xdg when own is unset", std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/kid"}}, "/xdg/recess"},
      {"empty xdg falls to home", std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/kid"}},
       "/home/kid/.local/share/recess"},
      {"relative xdg falls to home", std::nullopt, {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/kid"}},
       "/home/kid/.local/share/recess"},
      {"home alone", std::nullopt, {{"HOME", "/home/kid"}}, "/home/kid/.local/share/recess"},
      {"trailing slash is normalised", std::nullopt, {{"XDG_DATA_HOME", "/xdg/"}}, "/xdg/recess"},
      {"nothing usable", std::nullopt, {{"HOME", ""}, {"XDG_DATA_HOME", "x"}}, std::nullopt},
      {"relative home is not usable", std::nullopt, {{"HOME", "kid"}}, std::nullopt},
      {"empty environment", std::nullopt, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = ResolveDataDir(c.flag, FakeEnv(c.env));
    if (c.expected) {
      ASSERT_TRUE(got.has_value());
      // Text is compared because two paths that differ only in doubled slashes are equal as paths,
      // so a result of /xdg//recess would go unnoticed.
      EXPECT_EQ(got->string(), *c.expected);
    } else {
      EXPECT_FALSE(got.has_value()) << got->string();
    }
  }
}

// A relative flag is accepted and made absolute, unlike a relative XDG_DATA_HOME or HOME, which is
// skipped.
TEST(ResolveDataDir, RelativeFlagIsTakenAgainstWorkingFolder) {
  auto got = ResolveDataDir("saves", FakeEnv({{"HOME", "/home/kid"}}));
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->is_absolute());
  EXPECT_EQ(*got, fs::current_path() / "saves");
}

// The mask drops the file type bits but keeps the set-id and sticky bits, so an unexpected one
// shows up in the comparison.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(EnsureDataDir, CreatesFolderAndMissingParentsPrivate) {
  testing::TempDir tmp;
  Log log;
  log.SetEcho(false);
  const fs::path dir = tmp.path() / "a" / "b" / "recess";
  // A umask that strips owner bits must not leave us a folder we cannot use.
  mode_t old = ::umask(0222);
  auto result = EnsureDataDir(dir, log);
  ::umask(old);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(fs::is_directory(dir));
  // Creation alone under this umask would give 0700 without the 0222 bits, which is 0500. The mode
  // has to be set explicitly, on each missing parent as well.
  EXPECT_EQ(ModeOf(dir), 0700u);
  EXPECT_EQ(ModeOf(tmp.path() / "a"), 0700u);
  EXPECT_EQ(ModeOf(tmp.path() / "a" / "b"), 0700u);
  EXPECT_TRUE(log.Lines().empty());

  // Running again on the existing folder is fine.
  EXPECT_TRUE(EnsureDataDir(dir, log).ok);
}

TEST(EnsureDataDir, ReportsFileInTheWay) {
  testing::TempDir tmp;
  Log log;
  log.SetEcho(false);
  tmp.Write("blocker", "x");
  // The parent of the wanted folder is a regular file, so nothing can be created below it. The
  // file must survive with its content.
  auto result = EnsureDataDir(tmp.path() / "blocker" / "recess", log);
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(result.error, ::testing::HasSubstr("blocker"));
  EXPECT_TRUE(log.Contains((tmp.path() / "blocker" / "recess").string()));
  EXPECT_EQ(tmp.Read("blocker"), "x");
}

TEST(EnsureDataDir, ReportsEmptyPath) {
  Log log;
  log.SetEcho(false);
  EXPECT_FALSE(EnsureDataDir({}, log).ok);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace recess
