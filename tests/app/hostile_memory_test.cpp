// Every kind of file the game reads, made hostile: each is refused with a log line that says
// why, and the bytes the read needed at its worst stay under a bound set for that case. A
// count that claims more than the bytes hold, nesting past the limit or a file past its size
// limit must cost about what the file holds, never what it claims.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "platform/adsdk/host.h"
#include "platform/core/world.h"
#include "platform/nrbf/nrbf.h"
#include "platform/scene_io/scene_io.h"
#include "platform/settings/game_settings.h"
#include "platform/storage/file_io.h"
#include "platform/storage/stores.h"
#include "progress/level_manger.h"
#include "tests/app/allocation_counter.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::PeakBytes;
using testing::TempDir;

constexpr size_t kMiB = size_t{1} << 20;

// The readers, each as the game calls it; the log (or the error) holds the reason.
enum class Reader { kPrefs, kCurrency, kProgress, kScene, kInputScript, kSettings, kAdNetworks };

const char* FileName(Reader r) {
  switch (r) {
    case Reader::kPrefs: return "prefs.json";
    case Reader::kCurrency: return "currency.json";
    case Reader::kProgress: return "LevelData.dat";
    case Reader::kScene: return "Hostile.json";
    case Reader::kInputScript: return "input.txt";
    case Reader::kSettings: return "game.settings";
    case Reader::kAdNetworks: return "networks.json";
  }
  return "";
}

// Runs the reader on the file in `dir`; what it logged or reported, one line each.
std::string ReadAsTheGameDoes(Reader r, const TempDir& dir) {
  const auto file = dir.path() / FileName(r);
  WorldOptions o;
  // The stores and the progress read the data folder; the other readers are given a file.
  o.dataDir = dir.path() / "data";
  if (r == Reader::kPrefs || r == Reader::kCurrency || r == Reader::kProgress) o.dataDir = dir.path();
  World w(o);
  w.log().SetEcho(false);
  std::string said;
  switch (r) {
    case Reader::kPrefs:
    case Reader::kCurrency: w.Get<Stores>(); break;
    case Reader::kProgress: testing::MakeMenu(w, 3); break;
    case Reader::kScene: w.Get<SceneLoader>().LoadContent(dir.path() / "content"); break;
    case Reader::kInputScript: said = LoadInputScript(file).error; break;
    case Reader::kSettings: w.Get<GameConfig>().Load(file); break;
    case Reader::kAdNetworks: {
      adsdk::SdkConfig config;
      said = adsdk::LoadSdkConfig(file, config);
      break;
    }
  }
  for (const auto& line : w.log().Lines()) said += "\n" + line;
  return said;
}

std::filesystem::path PlaceOf(Reader r, const TempDir& dir) {
  if (r == Reader::kScene) {
    std::filesystem::create_directories(dir.path() / "content");
    return dir.path() / "content" / FileName(r);
  }
  return dir.path() / FileName(r);
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A file of `size` bytes that takes no room on the disk.
void Sparse(const std::filesystem::path& p, size_t size) {
  std::ofstream(p).close();
  std::filesystem::resize_file(p, size);
}

std::string Repeat(std::string_view piece, size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() + piece.size() <= bytes) s += piece;
  return s;
}

// JSON nested `depth` arrays deep, within `bytes`.
std::string Nested(size_t bytes) { return std::string(bytes / 2, '[') + std::string(bytes / 2, ']'); }

// Valid JSON of many small values under one key, just within `bytes`.
std::string WideJson(std::string_view key, std::string_view value, size_t bytes) {
  std::string head = "{\"" + std::string(key) + "\":[", tail = "0]}";
  return head + Repeat(std::string(value) + ",", bytes - head.size() - tail.size()) + tail;
}

// A progress file whose first array claims `count` elements and holds a few bytes.
std::string ProgressClaiming(int32_t count) {
  nrbf::Writer w;
  w.Header(1);
  w.Library(2, "Lib");
  const nrbf::ClassInfo info{1, "LevelData", {"Stars", "highScore", "Levels", "IsGameStartedFirstTime"}};
  const std::vector<nrbf::MemberType> types = {
      nrbf::MemberType::PrimArray(nrbf::PrimitiveType::Int32), nrbf::MemberType::Prim(nrbf::PrimitiveType::Int32),
      nrbf::MemberType::PrimArray(nrbf::PrimitiveType::Boolean),
      nrbf::MemberType::Prim(nrbf::PrimitiveType::Boolean)};
  w.ClassWithMembersAndTypes(info, types, 2);
  w.MemberReference(3);
  w.PrimitiveUntyped(int32_t{0});
  w.MemberReference(4);
  w.PrimitiveUntyped(false);
  w.ArraySinglePrimitiveHeader(3, count, nrbf::PrimitiveType::Int32);
  w.PrimitiveUntyped(int32_t{1});
  w.MessageEnd();
  return w.Take();
}

// A progress file whose library name claims `length` bytes (a 5-byte length prefix).
std::string ProgressNameClaiming(uint32_t length) {
  nrbf::Writer w;
  w.Header(1);
  w.RawByte(12);
  w.RawInt32(2);
  for (int i = 0; i < 4; ++i) w.RawByte(static_cast<uint8_t>((length >> (7 * i)) & 0x7F) | 0x80);
  w.RawByte(static_cast<uint8_t>(length >> 28));
  w.RawString("Lib");
  w.MessageEnd();
  return w.Take();
}

// A progress file of `bytes` whose stars array really holds that many elements.
std::string ProgressOfSize(size_t bytes) {
  const std::string small = ProgressClaiming(1);
  const int32_t count = static_cast<int32_t>((bytes - small.size()) / 4);
  std::string claim = ProgressClaiming(count);
  claim.insert(claim.size() - 1, std::string(size_t(count - 1) * 4, '\x01'));
  return claim;
}

// A scene of `bytes` with as many plain objects as fit.
std::string WideScene(size_t bytes) {
  std::string head = R"({"scene":"Hostile","buildIndex":3,"objects":[)", tail = R"({"name":"end"}]})";
  std::string body;
  body.reserve(bytes);
  for (size_t i = 0; head.size() + body.size() + tail.size() + 24 < bytes; ++i)
    body += R"({"name":"o)" + std::to_string(i) + "\"},";
  return head + body + tail;
}

std::string InputLines(size_t bytes) { return Repeat("1 tap 10 10\n", bytes); }

struct Case {
  const char* name;
  Reader reader;
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;  ///< a part of the line that says why the file was refused
  size_t bound;        ///< bytes the read may hold at once, at most
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::vector<Case>& Cases() {
  auto bytes = [](std::function<std::string()> f) {
    return [f](const std::filesystem::path& p) { WriteBytes(p, f()); };
  };
  auto sparse = [](size_t size) { return [size](const std::filesystem::path& p) { Sparse(p, size); }; };
  // Opening one to read would wait for a writer for ever.
  auto fifo = [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
  // Refused before a byte is read: the world and the log line, nothing of the file.
  constexpr size_t kUnread = 64 * 1024;
  // Read, then refused while parsing: the file's bytes and a few megabytes of what was built
  // before the limit stopped it.
  constexpr size_t kStoreRead = kStoreFileLimit + 4 * kMiB;
  static const std::vector<Case> cases = {
      {"prefs_oversize", Reader::kPrefs, sparse(kStoreFileLimit + 1), "more than the limit", kUnread},
      {"prefs_deep", Reader::kPrefs, bytes([] { return Nested(kStoreFileLimit); }), "nested deeper", kStoreRead},
      {"prefs_many_values", Reader::kPrefs, bytes([] { return WideJson("k", "0", kStoreFileLimit); }),
       "more than 65536 values", kStoreRead},
      {"prefs_many_objects", Reader::kPrefs, bytes([] { return WideJson("k", "{}", kStoreFileLimit); }),
       "more than 65536 values", kStoreRead},
      // One text as long as the file: the reader's token and the value each hold a copy.
      {"currency_long_text", Reader::kCurrency,
       bytes([] { return "{\"coins\":\"" + std::string(kStoreFileLimit - 20, 'a') + "\"}"; }), "a text is not a whole number",
       6 * kStoreFileLimit},
      {"currency_deep", Reader::kCurrency, bytes([] { return Nested(kStoreFileLimit); }), "nested deeper", kStoreRead},
      {"progress_oversize", Reader::kProgress, sparse(kProgressFileLimit + 1), "more than the limit", kUnread},
      {"progress_array_claim", Reader::kProgress, bytes([] { return ProgressClaiming(INT32_MAX); }),
       "LevelData.dat is unreadable", kUnread},
      {"progress_text_claim", Reader::kProgress, bytes([] { return ProgressNameClaiming(0x7FFFFFF0u); }),
       "LevelData.dat is unreadable", kUnread},
      // Sixteen million stars: more values than a progress file may hold.
      {"progress_full_size", Reader::kProgress, bytes([] { return ProgressOfSize(kProgressFileLimit); }),
       "LevelData.dat is unreadable", kProgressFileLimit + 4 * kMiB},
      {"scene_oversize", Reader::kScene, sparse(kSceneFileLimit + 1), "more than the limit", kUnread},
      {"scene_deep", Reader::kScene, bytes([] { return Nested(kSceneFileLimit); }), "nested deeper", kSceneFileLimit + 4 * kMiB},
      {"scene_many_objects", Reader::kScene, bytes([] { return WideScene(kSceneFileLimit); }), "values in one file",
       kSceneFileLimit + 4 * kMiB},
      {"input_oversize", Reader::kInputScript, sparse(kStoreFileLimit + 1), "more than the limit", kUnread},
      // A million commands are a real script's worth; the text and 16 bytes a line at most.
      {"input_many_commands", Reader::kInputScript, bytes([] { return InputLines(kStoreFileLimit); }),
       "more than 1048576 commands", 3 * kStoreFileLimit},
      {"input_fifo", Reader::kInputScript, fifo, "not a regular file", kUnread},
      {"settings_fifo", Reader::kSettings, fifo, "not a regular file", kUnread},
      {"networks_fifo", Reader::kAdNetworks, fifo, "not a regular file", kUnread},
      {"settings_oversize", Reader::kSettings, sparse(kStoreFileLimit + 1), "more than the limit", kUnread},
      {"settings_deep", Reader::kSettings, bytes([] { return Nested(kStoreFileLimit); }), "nested deeper", kStoreRead},
      {"networks_oversize", Reader::kAdNetworks, sparse(kStoreFileLimit + 1), "more than the limit", kUnread},
      {"networks_deep", Reader::kAdNetworks, bytes([] { return Nested(kMiB); }), "nested deeper", 4 * kMiB},
  };
  return cases;
}

class HostileMemory : public ::testing::TestWithParam<Case> {};

TEST_P(HostileMemory, IsRefusedWithinItsBound) {
  const Case& c = GetParam();
  TempDir dir;
  c.make(PlaceOf(c.reader, dir));
  PeakBytes peak;
  const std::string said = ReadAsTheGameDoes(c.reader, dir);
  const size_t used = peak.Above();
  RecordProperty("peak_bytes", std::to_string(used));
  EXPECT_NE(said.find(c.reason), std::string::npos) << said.substr(0, 400);
  EXPECT_LE(used, c.bound) << "bytes held at once while reading";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileMemory, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The same files given to the game itself under an address-space limit of 512 MiB: each run
// must end with its own exit code and the reason, never by a signal or an uncaught bad_alloc.
// AddressSanitizer and ThreadSanitizer reserve far more address space than that, so a
// sanitizer build runs this only with RECESS_PLAIN_BINARY naming a build without them
// (scripts/memory-test builds one and runs it).
// A limit on address space bounds the process it is set on: in a cross build that is the
// emulator, whose own needs are far larger than the game's.
bool UnderEmulator() {
#ifdef RECESS_UNDER_EMULATOR
  return true;
#else
  return false;
#endif
}

std::string PlainBinary() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const char* plain = std::getenv("RECESS_PLAIN_BINARY");
  return plain ? plain : "";
#else
  return RECESS_BINARY;
#endif
}

// The game's arguments that make it read the file placed for `r` in `dir`.
std::string GameArgs(Reader r, const TempDir& dir) {
  const std::string content = (dir.path() / "content").string();
  const std::string data = "--data-dir " + (dir.path() / "data").string();
  const std::string run = "--headless --frames 30 ";
  switch (r) {
    case Reader::kPrefs:
    case Reader::kCurrency:
    case Reader::kProgress: return run + "--data-dir " + dir.path().string();
    case Reader::kInputScript: return run + data + " --input " + (dir.path() / FileName(r)).string();
    case Reader::kScene:
    case Reader::kSettings:
    case Reader::kAdNetworks: return run + data + " --content " + content;
  }
  return "";
}

// Where the game finds the file for `r`: the data folder, the script, or a copy of the
// bundled content with the file put in.
void PlaceForGame(const Case& c, const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path content = dir.path() / "content";
  fs::path place = dir.path() / FileName(c.reader);
  if (c.reader == Reader::kScene || c.reader == Reader::kSettings || c.reader == Reader::kAdNetworks) {
    fs::copy(RECESS_CONTENT_DIR, content, fs::copy_options::recursive);
    place = c.reader == Reader::kScene      ? content / "scenes" / FileName(c.reader)
            : c.reader == Reader::kSettings ? content / "game.settings"
                                            : content / "ads" / "networks.json";
    fs::remove(place);
  }
  c.make(place);
}

class HostileFilesUnderAMemoryLimit : public ::testing::TestWithParam<Case> {};

TEST_P(HostileFilesUnderAMemoryLimit, TheGameRefusesItAndEndsOnItsOwn) {
  const Case& c = GetParam();
  const std::string binary = PlainBinary();
  if (binary.empty()) GTEST_SKIP() << "a sanitizer build: set RECESS_PLAIN_BINARY to a build without sanitizers";
  if (UnderEmulator()) GTEST_SKIP() << "the game runs under an emulator";
  TempDir dir;
  PlaceForGame(c, dir);
  const std::string limit = "ulimit -v 524288 && exec " + binary + " ";
  const auto r = testing::RunShell(limit + GameArgs(c.reader, dir));
  EXPECT_LT(r.code, 128) << "ended by a signal\n" << r.output.substr(0, 2000);
  EXPECT_EQ(r.output.find("bad_alloc"), std::string::npos) << r.output.substr(0, 2000);
  EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output.substr(0, 2000);
  if (c.reader != Reader::kProgress) return;
  // The tool that prints a progress file reads the same file the same way.
  const auto dump = testing::RunShell(limit + "progress dump " + (dir.path() / "LevelData.dat.bad").string());
  EXPECT_LT(dump.code, 128) << dump.output.substr(0, 2000);
  EXPECT_EQ(dump.output.find("bad_alloc"), std::string::npos) << dump.output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFilesUnderAMemoryLimit, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The game reserves about what it uses (one malloc arena, small thread stacks): a whole
// autoplay plays under 64 MiB of address space. Below what it needs, whatever fails first (a
// thread, an allocation, the content's load) ends the run with one line and code 1, never an
// abort. The limits are about this machine's libraries: below some 44 MiB the process cannot
// even reach main.
TEST(AddressSpaceLimit, AWholeAutoplayPlaysIn64MiB) {
  const std::string binary = PlainBinary();
  if (binary.empty()) GTEST_SKIP() << "a sanitizer build: set RECESS_PLAIN_BINARY to a build without sanitizers";
  if (UnderEmulator()) GTEST_SKIP() << "the game runs under an emulator";
  const auto r = testing::RunShell("ulimit -v 65536 && exec " + binary + " --headless --seed 7", testing::Streams::kStdoutOnly);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("autoplay: 18 of 18 levels won"), std::string::npos) << r.output;
}

class TooLittleAddressSpace : public ::testing::TestWithParam<int> {};

TEST_P(TooLittleAddressSpace, EndsWithOneLineAndCodeOne) {
  const std::string binary = PlainBinary();
  if (binary.empty()) GTEST_SKIP() << "a sanitizer build: set RECESS_PLAIN_BINARY to a build without sanitizers";
  // With too little even to load the libraries, the process ends before any code of the game
  // runs (the loader's code 127): nothing of ours can say a word there. Just above that,
  // --version itself stops with the one line (TooLittleAddressSpaceEdge).
  const std::string limit = "(ulimit -v " + std::to_string(GetParam()) + " && exec " + binary;
  if (testing::RunShell(limit + " --version >/dev/null 2>&1)").code != 0)
    GTEST_SKIP() << "too little address space for the process to reach main";
  // Standard error alone: what the game says as it stops.
  const auto r = testing::RunShell("(ulimit -v " + std::to_string(GetParam()) + " && exec " + binary +
                                   " --headless --seed 7 2>&1 >/dev/null)");
  ASSERT_LT(r.code, 128) << "ended by a signal\n" << r.output.substr(0, 2000);
  if (r.code == 0) return;  // it fitted after all
  EXPECT_EQ(r.code, 1) << r.output.substr(0, 2000);
  size_t lines = 0;
  for (size_t at = r.output.find("recess: "); at != std::string::npos; at = r.output.find("recess: ", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << r.output.substr(0, 2000);
  EXPECT_EQ(r.output.find("terminate"), std::string::npos) << r.output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(KiB, TooLittleAddressSpace, ::testing::Values(44500, 45000, 45500, 46000, 46500, 47000, 48000, 50000),
                         [](const auto& info) { return std::to_string(info.param); });

// Just above the least address space the loader maps the libraries in, the heap may not fit
// the static initialisers (the command line's tables, the game's own): the run ends with the
// one line and code 1 there too, never with an abort. The edge is found on this machine (it
// moves with the libraries), then the band above it is walked.
TEST(TooLittleAddressSpaceEdge, JustAboveWhatTheLoaderNeedsEndsWithOneLine) {
  const std::string binary = PlainBinary();
  if (binary.empty()) GTEST_SKIP() << "a sanitizer build: set RECESS_PLAIN_BINARY to a build without sanitizers";
  if (UnderEmulator()) GTEST_SKIP() << "the game runs under an emulator";
  auto run = [&](int kib, const std::string& args) {
    return testing::RunShell("(ulimit -v " + std::to_string(kib) + " && exec " + binary + " " + args + " 2>&1 >/dev/null)");
  };
  constexpr int kLoaderRefuses = 127;
  // The least limit the loader gets through: --version ends otherwise than the loader's code.
  int lo = 8 * 1024, hi = 64 * 1024;
  ASSERT_EQ(run(lo, "--version").code, kLoaderRefuses);
  ASSERT_EQ(run(hi, "--version").code, 0);
  while (hi - lo > 4) {
    const int mid = (lo + hi) / 2;
    (run(mid, "--version").code == kLoaderRefuses ? lo : hi) = mid;
  }
  int ended = 0;
  for (int kib = hi - 64; kib <= hi + 1024; kib += 16) {
    for (const char* args : {"--version", "--headless --seed 7"}) {
      SCOPED_TRACE(std::to_string(kib) + " KiB, " + args);
      const auto r = run(kib, args);
      if (r.code == kLoaderRefuses) continue;
      ASSERT_LE(r.code, 1) << "ended by a signal or an abort\n" << r.output.substr(0, 2000);
      size_t lines = 0;
      for (size_t at = r.output.find("recess: "); at != std::string::npos; at = r.output.find("recess: ", at + 1)) ++lines;
      // A run that stopped for want of memory does not say it succeeded.
      EXPECT_EQ(lines, r.code == 0 ? 0u : 1u) << r.output.substr(0, 2000);
      if (r.code == 0) continue;
      ++ended;
      EXPECT_EQ(r.output.find("terminate"), std::string::npos) << r.output.substr(0, 2000);
    }
  }
  EXPECT_GT(ended, 0) << "no limit in the band was too little: the walk showed nothing";
}

}  // namespace
}  // namespace recess
