// The bundled effects demonstration: the browser steps and places effects, the effects go by
// themselves, and the decorative behaviours around the board run without complaint.

#include <gtest/gtest.h>

#include <string>

#include "app/boot.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::TempDir;

// Member order matters: the World is built on the folder, so dir comes first and is destroyed
// last, and in is a reference obtained from w.
struct EffectsScene {
  TempDir dir;
  World w{testing::In(dir)};
  Input& in = w.Get<Input>();

  // EXPECT is used because GoogleTest's fatal ASSERT macros return from the function and can't
  // stand in a constructor; the first test asserts the active scene itself.
  EffectsScene() {
    w.log().SetEcho(false);
    EXPECT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
    w.Frame();
    EXPECT_TRUE(w.LoadScene("Effects"));
    w.RunFrames(2);
  }
  std::string Label() {
    SceneObject* o = w.Find("FxName");
    return o ? o->GetComponent<TextMesh>()->text : "(no label)";
  }
  // The release gets a frame of its own, so a second Key("x") is seen as a new press and not as a
  // key still held.
  void Key(const char* k) {
    in.Press(k);
    w.Frame();
    in.Release(k);
    w.Frame();
  }
  int Count(const std::string& name) {
    int n = 0;
    for (SceneObject* r : w.Roots()) n += r->name() == name;
    return n;
  }
};

TEST(EffectsScene, TheBrowserStepsPlacesAndTheEffectsGoByThemselves) {
  EffectsScene s;
  ASSERT_EQ(s.w.activeSceneName(), "Effects");
  EXPECT_EQ(s.Label(), "[1] Sparks");
  // Stepping wraps round: z goes from 1 back to 3, then x twice goes 3, 1, 2, which makes Pinwheel
  // the effect placed below.
  s.Key("z");
  EXPECT_EQ(s.Label(), "[3] Bubbles");
  s.Key("x");
  s.Key("x");
  EXPECT_EQ(s.Label(), "[2] Pinwheel");
  s.Key("space");
  EXPECT_EQ(s.Count("Pinwheel"), 1);
  // A click on the board, right of the middle (UI units, the pointer's space).
  s.in.SetPointer({900, 400, 0}, true);
  s.w.Frame();
  s.in.SetPointer({900, 400, 0}, false);
  s.w.Frame();
  EXPECT_EQ(s.Count("Pinwheel"), 2);
  s.w.RunSeconds(2.2);
  EXPECT_EQ(s.Count("Pinwheel"), 0) << "each effect removes itself";
}

TEST(EffectsScene, TheDecorationsMoveAndNothingComplains) {
  EffectsScene s;
  SceneObject* drawer = s.w.Find("Drawer");
  SceneObject* door = s.w.Find("Door");
  SceneObject* table = s.w.Find("Turntable");
  ASSERT_TRUE(drawer && door && table);
  Quat tableAt = table->rotation();
  s.w.RunSeconds(6);
  EXPECT_NEAR(drawer->localPosition().x, 0.5f, 0.01f) << "0.6 wide over the range 1.2";
  EXPECT_LT(Angle(door->localRotation(), Quat::Euler(0, -90, 0)), 1);
  // The angle between two orientations leaves out whole turns, so 30 is the net result: a table
  // that turned 390 degrees would pass as well.
  EXPECT_NEAR(Angle(table->rotation(), tableAt), 30, 0.5f);
  for (const std::string& line : s.w.log().Lines())
    for (const char* who : {"GameManager:", "Move:", "h005_openAnim_S:", "SOMobileFXFlyOutGUI:"})
      EXPECT_EQ(line.find(who), std::string::npos) << line;
}

}  // namespace
}  // namespace recess
