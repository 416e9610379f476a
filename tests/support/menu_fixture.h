#pragma once
// A tiny level-selection screen built in code: a button template with its widgets, a panel
// for the buttons and a LevelManger, over a fresh persistent-data folder.

#include <optional>
#include <string>
#include <vector>

#include "platform/nrbf/level_data_file.h"
#include "platform/storage/stores.h"
#include "progress/level_manger.h"
#include "progress/levels_click.h"
#include "tests/support/temp_dir.h"

namespace recess::testing {

inline constexpr int kStarPictures = 3;

/// The button template: LevelsClick with caption, three star pictures, marker, lock, the
/// level's name and the mark of a level won.
inline SceneObject& MakeButtonTemplate(World& w) {
  auto& t = w.CreateTemplate("LevelButton");
  auto* click = t.AddComponent<LevelsClick>();
  auto* button = t.AddComponent<Button>();
  t.AddComponent<Image>();
  auto& caption = w.CreateTemplate("Caption", &t);
  auto* text = caption.AddComponent<Text>();
  text->SetEnabled(false);
  click->btn = Ref<Button>(button);
  click->LevelNo = Ref<Text>(text);
  for (int i = 0; i < kStarPictures; ++i) {
    auto& star = w.CreateTemplate("Star" + std::to_string(i), &t);
    star.SetActive(false);
    click->Stars.emplace_back(&star);
  }
  auto& marker = w.CreateTemplate("Marker", &t);
  marker.SetActive(false);
  click->CurrentLevel = Ref<SceneObject>(&marker);
  auto& lock = w.CreateTemplate("Lock", &t);
  click->LockIcon = Ref<SceneObject>(&lock);
  auto& name = w.CreateTemplate("Name", &t);
  click->LevelName = Ref<Text>(name.AddComponent<Text>());
  auto& won = w.CreateTemplate("Won", &t);
  won.SetActive(false);
  click->Won = Ref<SceneObject>(&won);
  return t;
}

/// Builds the screen inside a batch, so the manager wakes with its fields already set.
inline LevelManger* MakeMenu(World& w, int totalLevels, bool zigzag = true, bool icons = false,
                             std::vector<std::string> icon = {}) {
  auto& prefab = MakeButtonTemplate(w);
  w.BeginBatch();
  auto& panel = w.CreateObject("LevelPanel");
  auto& holder = w.CreateObject("LevelManager");
  auto* m = holder.AddComponent<LevelManger>();
  m->TotalLevels = totalLevels;
  m->zigzag = zigzag;
  m->icons = icons;
  m->icon = std::move(icon);
  m->parentFirst = Ref<SceneObject>(&panel);
  m->IconPrefab = Ref<SceneObject>(&prefab);
  w.EndBatch();
  return m;
}

inline WorldOptions In(const TempDir& dir) {
  WorldOptions o;
  o.dataDir = dir.path();
  return o;
}

/// A progress with `unlocked` levels open out of `total` and the given stars (padded with 0).
inline nrbf::LevelDataRecord Progress(int total, int unlocked, std::vector<int32_t> stars = {}) {
  nrbf::LevelDataRecord r;
  stars.resize(static_cast<size_t>(total), 0);
  r.Stars = stars;
  std::vector<bool> levels(static_cast<size_t>(total), false);
  for (int i = 0; i < unlocked && i < total; ++i) levels[static_cast<size_t>(i)] = true;
  r.Levels = levels;
  return r;
}

inline void WriteProgress(const TempDir& dir, const nrbf::LevelDataRecord& r) {
  dir.Write("LevelData.dat", nrbf::WriteLevelData(r));
}

inline std::optional<nrbf::LevelDataRecord> ReadProgress(const TempDir& dir) {
  if (!dir.Exists("LevelData.dat")) return std::nullopt;
  return nrbf::ReadLevelData(dir.Read("LevelData.dat")).record;
}

/// What the disk holds once the saves `w` handed to its writer have landed.
inline std::optional<nrbf::LevelDataRecord> ReadProgress(World& w, const TempDir& dir) {
  w.Get<Stores>().WaitForWrites();
  return ReadProgress(dir);
}

inline LevelsClick* ButtonOf(LevelManger& m, int level) {
  auto i = static_cast<size_t>(level - 1);
  if (i >= m.lvlObj.size() || !m.lvlObj[i]) return nullptr;
  return m.lvlObj[i]->GetComponent<LevelsClick>();
}

inline int StarsShown(const LevelsClick& b) {
  int n = 0;
  for (auto& s : b.Stars)
    if (s && s->activeSelf()) ++n;
  return n;
}

}  // namespace recess::testing
