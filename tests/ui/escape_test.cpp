// Escape (a phone's back button) pauses and resumes play through GUIHandler, in the bundled game.

#include <gtest/gtest.h>

#include "app/boot.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"

namespace recess {
namespace {

struct EscapeInPlay : ::testing::Test {
  // Declared before the world, so it is destroyed after it: the data folder still exists while the
  // world shuts down.
  testing::TempDir dir;
  std::unique_ptr<World> w;
  void SetUp() override {
    WorldOptions wo;
    wo.dataDir = dir.path();
    w = std::make_unique<World>(wo);
    w->log().SetEcho(false);
    ASSERT_TRUE(BootGame(*w, RECESS_CONTENT_DIR));
    Input& in = w->Get<Input>();
    w->RunFrames(5);
    in.Click("MainParent/MainMenu/PlayButton");
    w->RunFrames(5);
    in.Click("MainParent/LevelSelection/Grid/1");
    // Until the level's instructions are up with their text.
    for (int i = 0; i < 60 * 60 && !InstructionsUp(); ++i) w->Frame();
    // The loop above gives up after 3600 frames, a minute at 60 frames a second, so a level that
    // does not start fails here instead of hanging.
    ASSERT_TRUE(InstructionsUp());
  }
  GUIHandler& gui() { return *GUIHandler::ins.ptr(); }
  // Tolerates a missing controller, since it is polled while scenes are still changing. An open
  // window whose text is still empty does not count as up.
  bool InstructionsUp() {
    GUIHandler* g = GUIHandler::ins.ptr();
    if (!g || !IsOpen(g->gamePlayUI.winInstructions) || !g->gamePlayUI.winInstructions->activeInHierarchy()) return false;
    Text* t = g->gamePlayUI.txtIns.get();
    return t && !t->text.empty();
  }
  bool Paused() { return IsOpen(gui().gamePlayUI.winPause); }
  // The frame after the release lets the input system see the key up, so that the next call counts
  // as a new press.
  void Escape() {
    w->Get<Input>().Press("escape");
    w->Frame();
    w->Get<Input>().Release("escape");
    w->Frame();
  }
};

TEST_F(EscapeInPlay, PausesAndResumesButNotOverTheInstructions) {
  Escape();
  EXPECT_FALSE(Paused()) << "the instructions ask for an answer first";
  w->Get<Input>().Click("MainParent/GamePlayPanel/Instructions/OkButton");
  w->RunFrames(3);
  ASSERT_TRUE(gui().gamePlayUI.winMain->activeInHierarchy()) << "in play";

  Escape();
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(gui().gamePlayUI.timeStop);
  // Pausing slows game time to 0.009 instead of stopping it. The tolerance absorbs the float's
  // rounding.
  EXPECT_NEAR(w->time().timeScale(), 0.009f, 1e-6);

  Escape();
  EXPECT_FALSE(Paused()) << "the pause window's Resume closed it";
  EXPECT_FALSE(gui().gamePlayUI.timeStop);
  EXPECT_EQ(w->time().timeScale(), 1);
}

}  // namespace
}  // namespace recess
