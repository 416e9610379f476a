#pragma once
// The application's settings: the shared "GameSettings" record (music and effects volume) that
// the UI controller and the named-sound player both hold, and the platform settings (store host,
// developer store name, application identifier, ad configuration server). Both live in the
// per-world GameConfig, filled from content/game.settings at start-up. They sit under platform/
// so that every game folder that needs them (the UI, the ad configuration reader) reads them
// without including another game folder.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/world.h"

namespace recess {

struct GameSettings {
  float timeScale = 1.0f;
  bool showFPSCounter = false;
  float MusicVolume = 0.7f;
  float SFXVolume = 0.9f;

  void Fields(FieldVisitor& v) {
    Field(v, "timeScale", timeScale);
    Field(v, "showFPSCounter", showFPSCounter);
    Field(v, "MusicVolume", MusicVolume);
    Field(v, "SFXVolume", SFXVolume);
  }
};

struct PlatformSettings {
  static constexpr std::string_view kDefaultStoreHost = "play.google.com";
  std::string storeHost{kDefaultStoreHost};
  std::string developerName = "Recess Playground Studio";
  std::string applicationId = "com.recessplayground.recess";
  /// The ad configuration server ("https://host[:port]"); empty: none, no request is made.
  std::string adsConfigServer;
  /// The whole address of the ad configuration document (--ads-config-url); replaces the
  /// one built from the server when set.
  std::string adsConfigUrl;
};

/// Per-world settings. The "GameSettings" record exists from the start with its defaults (the
/// game ships it); its holders share one object, so a change is seen by all at once.
class GameConfig : public Subsystem {
 public:
  static constexpr std::string_view kSettingsName = "GameSettings";

  explicit GameConfig(World& world);

  /// The settings record stored under `name`; null when there is none.
  std::shared_ptr<GameSettings> FindSettings(std::string_view name) const;
  void StoreSettings(std::string name, std::shared_ptr<GameSettings> settings);
  void RemoveSettings(std::string_view name);

  PlatformSettings& platform() { return platform_; }
  /// Sets the store host; a value that is not a plain host name is refused with a log line.
  bool SetStoreHost(std::string host);

  /// Sets the ad configuration server or the whole document address; anything but an http or
  /// https address is refused with a log line.
  bool SetAdsConfigServer(std::string server);
  bool SetAdsConfigUrl(std::string url);

  /// Reads a settings file: {"store": {"host", "developerName", "applicationId"},
  /// "ads": {"configServer"}, "GameSettings": {fields}}. Missing keys keep their values; a missing or broken file
  /// changes nothing and writes one log line. Returns whether the file was read.
  bool Load(const std::filesystem::path& file);

 private:
  World& world_;
  PlatformSettings platform_;
  std::map<std::string, std::shared_ptr<GameSettings>, std::less<>> settings_;
};

/// Form encoding of a query value: blanks as "+", everything but letters, digits and "-._~"
/// as %XX, so no value can reach into the address's host or path.
std::string FormEncode(std::string_view value);

/// Whether `id` is an application package name ("com.example.game": dot-separated words of
/// letters, digits and underscores, each starting with a letter).
bool IsPackageName(std::string_view id);

/// Whether `url` is an http or https address with a host.
bool IsWebAddress(std::string_view url);

/// Store details page of this application and the developer page.
std::string StoreDetailsUrl(const PlatformSettings& s);
std::string StoreDeveloperUrl(const PlatformSettings& s);

}  // namespace recess
