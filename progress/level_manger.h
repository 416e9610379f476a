#pragma once
// Level progress: which levels are unlocked and the stars per level, kept in
// "LevelData.dat" in the persistent-data folder, plus the level-selection buttons.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/nrbf/level_data_file.h"
#include "platform/ui/widgets.h"

namespace recess {

/// The content of the progress file.
using LevelData = nrbf::LevelDataRecord;

class LevelManger : public ComponentOf<LevelManger> {
 public:
  static constexpr std::string_view kTypeName = "LevelManger";
  static inline const std::string kFileName = "LevelData.dat";

  static inline ClassWide<Ref<LevelManger>> ins{};
  /// A level has just been completed: the menu opens on the level selection.
  static inline ClassWide<bool> next{false};
  /// The progress has just been reset: the menu opens on the level selection.
  static inline ClassWide<bool> reset{false};

  int TotalLevels = 0;
  Ref<SceneObject> parentFirst;
  Ref<SceneObject> IconPrefab;
  std::vector<int> Stars;
  int highScore = 0;
  std::vector<bool> Levels;
  bool IsGameStartedFirstTime = false;
  int currentLevel = 0;
  int currentHighScore = 0;
  int _levelComplete = 0;
  bool zigzag = false;
  bool icons = false;
  std::vector<std::string> icon;
  std::vector<Ref<SceneObject>> tempLevels;
  std::vector<Ref<SceneObject>> lvlObj;
  /// What each level is called on its button (entry N - 1 for level N); shorter lists leave
  /// the later buttons without a name.
  std::vector<std::string> levelNames;

  void Awake() override;

  void MakeSingleton();
  void HearTheUi();
  void InitializVariables();
  void Load();
  void Save();
  /// Records the level last started from the selection screen as completed.
  void LevelCompleted(int star);
  /// Records the highest unlocked level as completed and reloads the scene.
  void Completed(int star);
  void Reset();
  void InitializeLevel();
  void InitializeIcon();
  void MainMenu();

  /// Where the progress file lives.
  std::filesystem::path FilePath() const;
  /// The record last loaded or saved; empty before the first successful load.
  const std::optional<LevelData>& Data() const { return data; }

  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<LevelManger>& t);

 private:
  void RefreshButtons();
  void SaveAndShow();
  /// Level 1 unlocked, no stars; `data` holds the same values.
  void SetDefaultProgress(bool firstTime);
  /// Pads lists from a file written for fewer levels.
  void FitToLevelCount();
  /// `TotalLevels`, never negative.
  int LevelCount() const;

  std::optional<LevelData> data;
};

}  // namespace recess
