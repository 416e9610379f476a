// The content cache: documents read back exactly as the parser makes them, taken by the loader
// only for a file whose text is the one cached, and a broken cache never used.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "fixtures.h"
#include "platform/scene_io/content_cache.h"
#include "platform/scene_io/scene_reader.h"
#include "platform/storage/file_io.h"

namespace recess::test {
namespace {

using testing::HasSubstr;

// Equal as trees and in every value's kind: an integer read back as unsigned or as a double,
// or keys in another order, would compare equal with == and still load differently.
::testing::AssertionResult SameTree(const SceneJson& a, const SceneJson& b, const std::string& at = "") {
  if (a.type() != b.type())
    return ::testing::AssertionFailure() << at << ": " << a.type_name() << " against " << b.type_name() << " ("
                                         << a.dump() << " / " << b.dump() << ")";
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " keys against " << b.size();
    auto ib = b.items().begin();
    for (const auto& [key, value] : a.items()) {
      if (key != ib.key()) return ::testing::AssertionFailure() << at << ": key " << key << " against " << ib.key();
      if (auto r = SameTree(value, ib.value(), at + "/" + key); !r) return r;
      ++ib;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " items against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
      if (auto r = SameTree(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
    return ::testing::AssertionSuccess();
  }
  if (a.is_number_float() && std::bit_cast<uint64_t>(a.get<double>()) != std::bit_cast<uint64_t>(b.get<double>()))
    return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  return ::testing::AssertionSuccess();
}

std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ContentCache, EveryBundledDocumentReadsBackAsTheParserMakesIt) {
  auto cache = ContentCache::FromBytes(ContentCache::Build(RECESS_CONTENT_DIR));
  ASSERT_NE(cache, nullptr);
  std::error_code ec;
  const auto files = scene_reader::ContentFiles(RECESS_CONTENT_DIR, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_GE(files.size(), 5u);
  EXPECT_EQ(cache->size(), files.size());
  for (const auto& file : files) {
    const std::string text = Text(file);
    scene_reader::Failure f;
    auto parsed = scene_reader::Parse(text, f);
    ASSERT_TRUE(parsed) << file << ": " << f.what;
    auto cached = cache->Find(text);
    ASSERT_TRUE(cached) << file << " is not in the cache";
    EXPECT_TRUE(SameTree(*parsed, *cached)) << file;
  }
}

#ifdef RECESS_CONTENT_CACHE
// The cache the build put beside the game is the one the content makes today.
TEST(ContentCache, TheBuildsCacheIsTheOneTheContentMakesNow) {
  std::string error;
  auto built = ReadFile(RECESS_CONTENT_CACHE, &error, kSceneFileLimit);
  ASSERT_TRUE(built) << RECESS_CONTENT_CACHE << ": " << error;
  EXPECT_TRUE(*built == ContentCache::Build(RECESS_CONTENT_DIR))
      << RECESS_CONTENT_CACHE << " differs from a fresh parse of " << RECESS_CONTENT_DIR << ": rebuild it";
  EXPECT_NE(ContentCache::FromBytes(*built), nullptr);
}
#endif

// Values of every kind, the kinds of numbers kept apart, and keys in an order no sort gives.
constexpr const char* kEveryKind = R"({"scene": "Kinds", "objects": [{"name": "K", "components": [
    {"type": "TestMover", "fields": {"speed": 1e-7, "laps": 3, "label": "tab\tand é", "loop": true,
     "steps": [-2, 0, 18446744073709551615], "flags": [false, true]}}],
    "zeta": null, "alpha": 2.5}]})";

TEST(ContentCache, KeepsEveryKindOfValueAndTheKeysOrder) {
  TempFolder dir;
  dir.Write("scenes/Kinds.json", kEveryKind);
  auto cache = ContentCache::FromBytes(ContentCache::Build(dir.path()));
  ASSERT_NE(cache, nullptr);
  scene_reader::Failure f;
  auto parsed = scene_reader::Parse(kEveryKind, f);
  ASSERT_TRUE(parsed);
  auto cached = cache->Find(kEveryKind);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(SameTree(*parsed, *cached));
  EXPECT_TRUE((*cached)["objects"][0]["components"][0]["fields"]["steps"][2].is_number_unsigned());
  EXPECT_TRUE((*cached)["objects"][0]["components"][0]["fields"]["steps"][0].is_number_integer());
  // Another text, even one byte longer or one byte changed, is not found.
  EXPECT_FALSE(cache->Find(std::string(kEveryKind) + " "));
  std::string changed = kEveryKind;
  changed[changed.find("3,")] = '4';
  EXPECT_FALSE(cache->Find(changed));
}

TEST(ContentCache, AnyOtherTextHasAnotherHash) {
  // Lengths around the eight-byte steps, each altered at its first, middle and last byte.
  const std::string text = R"({"scene": "Hash", "objects": [{"name": "abcdefghijklmnopqrstuvwxyz"}]})";
  for (size_t n : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{16}, size_t{17}, text.size()}) {
    const std::string t = text.substr(0, n);
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      std::string other = t;
      other[at] ^= 0x01;
      EXPECT_NE(ContentHash(other), ContentHash(t)) << "length " << n << ", byte " << at;
    }
    EXPECT_NE(ContentHash(t + " "), ContentHash(t)) << "length " << n;
  }
}

// The cache's header holds the hash of what follows it; a test that alters the body on purpose
// writes the hash again, so the decoder's own checks are what stops it.
std::string Rehashed(std::string bytes) {
  const uint64_t h = ContentHash(std::string_view(bytes).substr(24));
  for (int i = 0; i < 8; ++i) bytes[16 + i] = static_cast<char>(h >> (8 * i));
  return bytes;
}

// A document cut anywhere, its entry's size and the hash made to fit: whatever value the cut
// falls in (a number, a text, a key, a count), no shorter document reads as whole.
TEST(ContentCache, NoDocumentCutShortReadsAsWhole) {
  for (const char* text : {kEveryKind, R"({"k": [1, "two", {"u": 18446744073709551615}]})",
                           R"({"s": "end"})", R"({"a": [[], [true]]})"}) {
    TempFolder dir;
    dir.Write("one.json", text);
    const std::string good = ContentCache::Build(dir.path());
    ASSERT_TRUE(ContentCache::FromBytes(good)->Find(text)) << text;
    const size_t docSize = good.size() - 44;
    for (size_t cut = 1; cut < docSize; ++cut) {
      std::string bytes = good.substr(0, good.size() - cut);
      const uint32_t n = static_cast<uint32_t>(docSize - cut);
      for (int i = 0; i < 4; ++i) bytes[24 + 16 + i] = static_cast<char>(n >> (8 * i));
      auto cache = ContentCache::FromBytes(Rehashed(bytes));
      ASSERT_NE(cache, nullptr) << text << ", cut " << cut;
      EXPECT_FALSE(cache->Find(text)) << text << ": a document cut by " << cut << " bytes read as whole";
    }
  }
}

// A fixture content folder: a template the scene refers to, a menu and a game scene.
void WriteContent(const TempFolder& dir) {
  dir.Write("prefabs/Coin.json", R"({"template": "Coin", "root": {"name": "Coin", "components": [
      {"type": "TestMover", "fields": {"speed": 4, "label": "coin"}}]}})");
  dir.Write("scenes/Menu.json", R"({"scene": "Menu", "buildIndex": 0, "objects": [{"name": "Title"}]})");
  dir.Write("scenes/Game.json", R"({"scene": "Game", "buildIndex": 1, "objects": [
      {"name": "Spawner", "position": [1, 2, 3], "components": [{"type": "TestMover", "fields": {"spawn": "template:Coin"}}]}]})");
}

// What a loaded folder made: each template and each scene as built, dumped.
std::string DumpOfContent(World& w, SceneLoader& loader) {
  std::string out;
  for (const char* name : {"Coin"})
    if (SceneObject* t = loader.FindTemplate(name)) out += DumpTemplate(name, *t).dump() + "\n";
  for (const char* scene : {"Menu", "Game"}) {
    w.LoadScene(scene);
    w.Frame();
    std::vector<SceneObject*> roots;
    for (const char* n : {"Title", "Spawner"})
      if (SceneObject* o = w.Find(n)) roots.push_back(o);
    out += DumpScene(scene, w.activeSceneBuildIndex(), roots).dump() + "\n";
  }
  return out;
}

TEST(ContentCacheLoad, TakesCachedDocumentsOnlyForTheTextsCachedAndBuildsTheSame) {
  RegisterTestComponents();
  TempFolder dir;
  WriteContent(dir);
  auto cache = ContentCache::FromBytes(ContentCache::Build(dir.path()));
  ASSERT_NE(cache, nullptr);

  World parsedWorld;
  parsedWorld.log().SetEcho(false);
  auto& parsedLoader = parsedWorld.Get<SceneLoader>();
  ContentReport parsed = parsedLoader.LoadContent(dir.path());
  ASSERT_TRUE(parsed) << testing::PrintToString(parsed.errors);
  EXPECT_EQ(parsed.cached, 0);

  World cachedWorld;
  cachedWorld.log().SetEcho(false);
  auto& cachedLoader = cachedWorld.Get<SceneLoader>();
  cachedLoader.UseCache(cache);
  ContentReport fromCache = cachedLoader.LoadContent(dir.path());
  ASSERT_TRUE(fromCache) << testing::PrintToString(fromCache.errors);
  EXPECT_EQ(fromCache.cached, 3);
  EXPECT_EQ(fromCache.templates, parsed.templates);
  EXPECT_EQ(fromCache.scenes, parsed.scenes);
  const std::string want = DumpOfContent(parsedWorld, parsedLoader);
  EXPECT_THAT(want, HasSubstr("\"spawn\":\"template:Coin\""));
  EXPECT_EQ(DumpOfContent(cachedWorld, cachedLoader), want);

  // The menu changes after the cache was made: its new text is parsed, the rest still cached.
  dir.Write("scenes/Menu.json", R"({"scene": "Menu", "buildIndex": 0, "objects": [{"name": "Heading"}]})");
  World editedWorld;
  editedWorld.log().SetEcho(false);
  auto& editedLoader = editedWorld.Get<SceneLoader>();
  editedLoader.UseCache(cache);
  ContentReport edited = editedLoader.LoadContent(dir.path());
  ASSERT_TRUE(edited) << testing::PrintToString(edited.errors);
  EXPECT_EQ(edited.cached, 2);
  ASSERT_TRUE(editedWorld.LoadScene("Menu"));
  editedWorld.Frame();
  EXPECT_NE(editedWorld.Find("Heading"), nullptr);
  EXPECT_EQ(editedWorld.Find("Title"), nullptr);
}

TEST(ContentCacheLoad, ABrokenFileIsReportedAsWithoutACache) {
  RegisterTestComponents();
  TempFolder dir;
  WriteContent(dir);
  auto cache = ContentCache::FromBytes(ContentCache::Build(dir.path()));
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->size(), 3u);
  // Broken after the cache was made, and one that never parsed, so it is not in the cache.
  dir.Write("scenes/Game.json", R"({"scene": "Game", "objects": [)");
  dir.Write("prefabs/Cut.json", R"({"template": "Cut", "root": {"name": )");
  std::vector<std::string> errors[2];
  for (int withCache = 0; withCache < 2; ++withCache) {
    World w;
    w.log().SetEcho(false);
    auto& loader = w.Get<SceneLoader>();
    if (withCache) loader.UseCache(cache);
    ContentReport r = loader.LoadContent(dir.path());
    EXPECT_EQ(r.cached, withCache ? 2 : 0);
    errors[withCache] = r.errors;
  }
  EXPECT_THAT(errors[0], testing::UnorderedElementsAre(HasSubstr("Game.json: line 1"), HasSubstr("Cut.json: line 1")));
  EXPECT_EQ(errors[1], errors[0]);
}

TEST(ContentCacheLoad, ACacheCutShortOrAlteredIsNotUsed) {
  TempFolder dir;
  dir.Write("scenes/Kinds.json", kEveryKind);
  const std::string good = ContentCache::Build(dir.path());
  ASSERT_NE(ContentCache::FromBytes(good), nullptr);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x20;
  std::string otherFormat = good;
  otherFormat[8] = 2;
  const Case cases[] = {
      {"empty", ""},
      {"only the header", good.substr(0, 24)},
      {"cut in its first entry", good.substr(0, 30)},
      {"cut a byte short", good.substr(0, good.size() - 1)},
      {"a byte more", good + "x"},
      {"a byte of the body altered", flipped},
      {"another format", otherFormat},
      {"another kind of file", "{\"scene\": \"Menu\"}" + std::string(30, ' ')},
      {"cut short, its hash written again", Rehashed(good.substr(0, good.size() - 3))},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(ContentCache::FromBytes(c.bytes, &why), nullptr) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// Whole, with its hash right, but a document inside that does not read: the file is parsed.
TEST(ContentCacheLoad, ADocumentThatDoesNotReadIsParsedInstead) {
  RegisterTestComponents();
  TempFolder dir;
  WriteContent(dir);
  const std::string good = ContentCache::Build(dir.path());
  // The first entry's document starts after the header and its 20 bytes of length, hash and
  // size: an object tag and its count of members. Each alteration keeps the sizes in place.
  const size_t doc = 24 + 20;
  ASSERT_EQ(good[doc], 8) << "an object";
  struct Case {
    const char* what;
    size_t at;
    char value;
  };
  const Case cases[] = {
      {"an unknown tag", doc, 42},
      {"more members than bytes", doc + 4, 0x7f},
      {"a key longer than the document", doc + 5 + 3, 0x7f},
      // "template" (8 bytes), then its value: a string tag and the length's last byte.
      {"a string longer than the document", doc + 5 + 4 + 8 + 1 + 3, 0x7f},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes[c.at] = c.value;
    auto cache = ContentCache::FromBytes(Rehashed(bytes));
    ASSERT_NE(cache, nullptr) << c.what;
    World w;
    w.log().SetEcho(false);
    auto& loader = w.Get<SceneLoader>();
    loader.UseCache(cache);
    ContentReport r = loader.LoadContent(dir.path());
    EXPECT_TRUE(r) << c.what << ": " << testing::PrintToString(r.errors);
    EXPECT_EQ(r.cached, 2) << c.what << ": the first file, sorted, is parsed";
    EXPECT_EQ(r.templates, 1) << c.what;
    EXPECT_EQ(r.scenes, 2) << c.what;
  }
}

}  // namespace
}  // namespace recess::test
