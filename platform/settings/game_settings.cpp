/*
 * Fills a world's settings from one JSON file and builds the store page links from them. Load
 * reads and parses the text under size limits, then passes each section to small readers that
 * leave their output untouched when a key is absent or has the wrong type. The store host and the
 * ad server go through their setters, which check them and log a refusal. The game record is
 * changed in place, so whoever already holds its shared pointer sees the loaded values.
 */
#include "platform/settings/game_settings.h"

#include <nlohmann/json.hpp>

#include "platform/storage/file_io.h"
#include "platform/storage/json_file.h"

namespace recess {
namespace {

// Letters, digits, dots and hyphens only, so "play.google.com" passes while a port, a slash or a
// blank fails. The store links paste the host in unescaped and rely on this.
bool IsPlainHost(std::string_view h) {
  if (h.empty() || h.front() == '.' || h.front() == '-' || h.size() > 253) return false;
  for (char c : h) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

void ReadString(const nlohmann::json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  // An empty text is still a text and replaces the old value.
  if (it != o.end() && it->is_string()) out = it->get<std::string>();
}

void ReadFloat(const nlohmann::json& o, const char* key, float& out) {
  auto it = o.find(key);
  // Whole numbers count too: 2 is read as 2.0f, while the text "2" is ignored.
  if (it != o.end() && it->is_number()) out = it->get<float>();
}

// A volume is a share of full loudness: anything outside 0 to 1 (a typo, an edited file) is
// taken at the nearer end, with a line.
void ReadVolume(const nlohmann::json& o, const char* key, float& out, Log& log, const std::string& file) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return;
  // Compared as a double, before narrowing: 1.00000001 would round to 1.0f and slip through
  // without its log line.
  const double v = it->get<double>();
  if (v >= 0.0 && v <= 1.0) {
    out = static_cast<float>(v);
    return;
  }
  // Only values outside the range get here: 7 becomes 1 and -0.2 becomes 0.
  out = v > 1.0 ? 1.0f : 0.0f;
  log.Write("settings: " + file + ": " + std::string(GameConfig::kSettingsName) + "." + key + " " + it->dump() +
            " is outside 0 to 1; taken as " + (out > 0 ? "1" : "0"));
}

}  // namespace

GameConfig::GameConfig(World& world) : world_(world) {
  settings_.emplace(std::string(kSettingsName), std::make_shared<GameSettings>());
}

std::shared_ptr<GameSettings> GameConfig::FindSettings(std::string_view name) const {
  auto it = settings_.find(name);
  return it == settings_.end() ? nullptr : it->second;
}

void GameConfig::StoreSettings(std::string name, std::shared_ptr<GameSettings> settings) {
  // Replaces the map's pointer, not the object behind it: holders of an earlier record keep that
  // one and do not see the new one.
  settings_[std::move(name)] = std::move(settings);
}

void GameConfig::RemoveSettings(std::string_view name) {
  auto it = settings_.find(name);
  // Drops only the map's share; the record lives on while someone else holds it.
  if (it != settings_.end()) settings_.erase(it);
}

bool GameConfig::SetStoreHost(std::string host) {
  if (!IsPlainHost(host)) {
    world_.log().Write("settings: store host \"" + host + "\" is not a host name; keeping " + platform_.storeHost);
    return false;
  }
  platform_.storeHost = std::move(host);
  return true;
}

bool IsWebAddress(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) rest = url.substr(8);
  else if (url.starts_with("http://")) rest = url.substr(7);
  else return false;
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
  // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would make
  // them look like control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return true;
}

bool IsPackageName(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  // True at the start and after each dot, where only a letter may follow. "com.a1" passes;
  // "com..a" fails at the second dot and "com.1a" at the digit. A single word without dots passes.
  bool wordStart = true;
  for (char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (c == '.') {
      if (wordStart) return false;
      wordStart = true;
    } else if (wordStart) {
      if (!letter) return false;
      wordStart = false;
    } else if (!letter && !digit && c != '_') {
      return false;
    }
  }
  // Still true here means the name ended in a dot, as in "com.".
  return !wordStart;
}

bool GameConfig::SetAdsConfigServer(std::string server) {
  while (!server.empty() && server.back() == '/') server.pop_back();
  if (!server.empty() && (!IsWebAddress(server) || server.find_first_of("?#") != std::string::npos)) {
    world_.log().Write("settings: ad configuration server \"" + server + "\" is not an http or https address; none set");
    // Unlike a refused store host, a refused server also clears the one set before.
    platform_.adsConfigServer.clear();
    return false;
  }
  platform_.adsConfigServer = std::move(server);
  return true;
}

bool GameConfig::SetAdsConfigUrl(std::string url) {
  // An empty address is accepted and removes the override; a refused one leaves the earlier
  // address standing.
  if (!url.empty() && !IsWebAddress(url)) {
    world_.log().Write("settings: ad configuration address \"" + url + "\" is not an http or https address");
    return false;
  }
  platform_.adsConfigUrl = std::move(url);
  return true;
}

// Both early returns come before the first assignment, so a file that cannot be read or parsed
// leaves the settings as they were. After that, sections are handled one by one, and one that is
// missing or not an object is skipped.
bool GameConfig::Load(const std::filesystem::path& file) {
  // Within the limits of a store file: a settings file is a few lines, never worth more.
  std::string why;
  auto text = ReadFile(file, &why, kStoreFileLimit);
  if (!text) {
    world_.log().Write("settings: cannot read " + file.string() + " (" + why + "); using defaults");
    return false;
  }
  auto parsed = ParseLimitedJson(*text, why);
  if (!parsed || !parsed->is_object()) {
    world_.log().Write("settings: " + file.string() + " is not a JSON object" + (why.empty() ? "" : " (" + why + ")") +
                       "; using defaults");
    return false;
  }
  const nlohmann::json& doc = *parsed;
  if (auto it = doc.find("store"); it != doc.end() && it->is_object()) {
    // Starts as the current host, so a missing or mistyped key compares equal below and the setter
    // is not called.
    std::string host = platform_.storeHost;
    ReadString(*it, "host", host);
    if (host != platform_.storeHost) SetStoreHost(host);
    ReadString(*it, "developerName", platform_.developerName);
    ReadString(*it, "applicationId", platform_.applicationId);
  }
  if (auto it = doc.find("ads"); it != doc.end() && it->is_object()) {
    std::string server;
    ReadString(*it, "configServer", server);
    SetAdsConfigServer(std::move(server));
  }
  if (auto it = doc.find(kSettingsName); it != doc.end() && it->is_object()) {
    // RemoveSettings may have taken the record out; a fresh one with defaults is then stored
    // before the fields are read into it.
    auto s = FindSettings(kSettingsName);
    if (!s) {
      s = std::make_shared<GameSettings>();
      StoreSettings(std::string(kSettingsName), s);
    }
    ReadFloat(*it, "timeScale", s->timeScale);
    // Only JSON true or false counts; 0 and 1 are ignored.
    if (auto b = it->find("showFPSCounter"); b != it->end() && b->is_boolean()) s->showFPSCounter = b->get<bool>();
    ReadVolume(*it, "MusicVolume", s->MusicVolume, world_.log(), file.string());
    ReadVolume(*it, "SFXVolume", s->SFXVolume, world_.log(), file.string());
  }
  return true;
}

std::string FormEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    // Unsigned, so that a byte from 0x80 up gives a table index of 0 to 15 below and not a
    // negative one.
    auto c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~';
    if (keep) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High half first, then low: "&" is 0x26 and becomes "%26". Text in UTF-8 is encoded byte by
      // byte, so 0xC3 0xA9 becomes "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string StoreDetailsUrl(const PlatformSettings& s) {
  // Only the identifier is encoded; the host must already be a plain name, as SetStoreHost
  // ensures.
  return "https://" + s.storeHost + "/store/apps/details?id=" + FormEncode(s.applicationId);
}

std::string StoreDeveloperUrl(const PlatformSettings& s) {
  return "https://" + s.storeHost + "/store/apps/developer?id=" + FormEncode(s.developerName);
}

}  // namespace recess
