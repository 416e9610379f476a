// The application's settings: the store host check and the settings file, shipped and written.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/settings/game_settings.h"

namespace recess {
namespace {

// Checks which store hosts and settings values GameConfig accepts, and what it keeps when it
// refuses one. The first test sets hosts directly, loads the shipped file, then loads written
// files with bad values, broken JSON or no file at all. The second runs a table of volumes through
// Load and compares the stored values and log lines. Both write to a temporary folder named after
// the process id, so test processes running together do not share files.
TEST(GameConfig, HostAndSettingsFile) {
  World w;
  w.log().SetEcho(false);
  GameConfig& cfg = w.Get<GameConfig>();
  EXPECT_FALSE(cfg.SetStoreHost("evil.com/path"));
  EXPECT_FALSE(cfg.SetStoreHost("user@evil.com"));
  EXPECT_FALSE(cfg.SetStoreHost(""));
  EXPECT_EQ(cfg.platform().storeHost, "play.google.com");
  EXPECT_TRUE(cfg.SetStoreHost("store.example.org"));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(StoreDetailsUrl(cfg.platform()).rfind("https://store.example.org/store/apps/details?id=", 0), 0u);

  // The shipped file names the store host and the record's defaults.
  World shipped;
  shipped.log().SetEcho(false);
  GameConfig& def = shipped.Get<GameConfig>();
  ASSERT_TRUE(def.Load(std::filesystem::path(RECESS_CONTENT_DIR) / "game.settings"));
  EXPECT_EQ(def.platform().storeHost, "play.google.com");
  EXPECT_FLOAT_EQ(def.FindSettings("GameSettings")->SFXVolume, 0.9f);

  auto dir = std::filesystem::temp_directory_path() / ("recess-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const char* text) {
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before Load opens the file.
    std::ofstream(dir / name) << text;
    return dir / name;
  };
  World t;
  t.log().SetEcho(false);
  GameConfig& c = t.Get<GameConfig>();
  ASSERT_TRUE(c.Load(write("good", R"({"store": {"developerName": "Dev Name", "host": "bad host/x"},
                                        "GameSettings": {"MusicVolume": 0.2, "SFXVolume": "loud"}})")));
  EXPECT_EQ(c.platform().developerName, "Dev Name");
  EXPECT_EQ(c.platform().storeHost, "play.google.com") << "a host that is no host name is refused";
  EXPECT_FLOAT_EQ(c.FindSettings("GameSettings")->MusicVolume, 0.2f);
  EXPECT_FLOAT_EQ(c.FindSettings("GameSettings")->SFXVolume, 0.9f) << "a value of the wrong kind is ignored";
  EXPECT_FALSE(c.Load(write("broken", "{not json")));
  EXPECT_FALSE(c.Load(dir / "missing"));
  EXPECT_EQ(t.log().Count("settings:"), 3u);
  std::filesystem::remove_all(dir);
}

TEST(GameConfig, VolumesOutsideZeroToOneAreTakenAtTheNearerEndWithALine) {
  struct Case {
    const char* text;
    float music;
    size_t lines;
    const char* shown;  ///< as the line writes it
  };
  // Both ends are inside the range and give no line. 1e308 fits a double but not a float, so the
  // line can show 1e+308 only if the number is written before narrowing.
  const Case cases[] = {
      {"-5", 0.0f, 1, "-5"},        {"1e308", 1.0f, 1, "1e+308"}, {"1.5", 1.0f, 1, "1.5"},
      {"-1e-9", 0.0f, 1, "-1e-09"}, {"0", 0.0f, 0, "0"},          {"1", 1.0f, 0, "1"},
      {"0.25", 0.25f, 0, "0.25"},
  };
  auto dir = std::filesystem::temp_directory_path() / ("recess-volumes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new world for each row starts the log counts from zero.
    World w;
    w.log().SetEcho(false);
    GameConfig& cfg = w.Get<GameConfig>();
    std::ofstream(dir / "game.settings") << "{\"GameSettings\": {\"MusicVolume\": " << c.text << ", \"SFXVolume\": " << c.text
                                         << "}}";
    ASSERT_TRUE(cfg.Load(dir / "game.settings"));
    auto s = cfg.FindSettings("GameSettings");
    EXPECT_FLOAT_EQ(s->MusicVolume, c.music);
    EXPECT_FLOAT_EQ(s->SFXVolume, c.music);
    EXPECT_EQ(w.log().Count("GameSettings.MusicVolume " + std::string(c.shown) + " is outside 0 to 1; taken as " +
                            (c.music > 0 ? "1" : "0")),
              c.lines);
    EXPECT_EQ(w.log().Count("is outside 0 to 1"), 2 * c.lines) << "one line per volume";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace recess
