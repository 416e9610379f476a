// The bundled levels where the player takes a seat in class: once seated (hidden) the player
// stays in the seat with the movement key held, until the level is won.

#include <gtest/gtest.h>

#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "level/game_play.h"
#include "platform/input/input.h"
#include "platform/nrbf/level_data_file.h"
#include "player/player_controller.h"
#include "tests/support/bundled_game.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::TempDir;

// Plays levels 3 and 12 with autoplay, each in a fresh world whose save file is written before the
// boot. The frame loop waits for the level, records the player's position on the first hidden
// frame, then holds two movement keys and compares the position after every later frame until the
// level ends.
TEST(SeatedInClass, TheHiddenPlayerStaysInTheSeatWithTheKeyHeld) {
  for (int level : {3, 12}) {
    SCOPED_TRACE(level);
    TempDir dir;
    nrbf::LevelDataRecord record;
    record.Stars = std::vector<int32_t>(testing::kBundledLevels, 0);
    std::vector<bool> open(testing::kBundledLevels, false);
    // For level 3 this sets indices 0 to 2, leaving level 3 the highest one open.
    for (int i = 0; i < level; ++i) open[static_cast<size_t>(i)] = true;
    record.Levels = open;
    dir.Write("LevelData.dat", nrbf::WriteLevelData(record));

    World w(testing::In(dir));
    w.log().SetEcho(false);
    ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
    EnableAutoplay(w);
    Input& keys = w.Get<Input>();
    PlayerController* seated = nullptr;
    Vec3 seat{};
    int seatedFrames = 0;
    // The cap of 12000 frames ends the loop even if autoplay never finishes.
    for (int f = 0; f < 60 * 200 && !AutoplayFinished(w); ++f) {
      w.Frame();
      GamePlay* gp = GamePlay::ins.ptr();
      if (!gp || gp->levelIndex != level) {
        if (seated) break;  // the level is over
        continue;
      }
      PlayerController* pc = PlayerController::ins.ptr();
      if (!seated && pc && pc->hidden()) {
        seated = pc;
        seat = pc->gameObject().position();
        // Pressed only after the seat is recorded, and not released in the loop.
        keys.Press("right");
        keys.Press("up");
      }
      // Comparing pointers first avoids dereferencing a player that is no longer the current one.
      if (seated && PlayerController::ins.ptr() == seated) {
        ++seatedFrames;
        ASSERT_LT(Distance(seated->gameObject().position(), seat), 1e-4f) << "frame " << seatedFrames << " in the seat";
      }
    }
    ASSERT_NE(seated, nullptr) << "the player never sat down";
    EXPECT_GT(seatedFrames, 60) << "seated for more than a second before the level ended";
  }
}

}  // namespace
}  // namespace recess
