// The level controller and the UI controller authored in a scene file: fields, nested
// records, enumerations by name, widget references and an event hook.

#include <gtest/gtest.h>

#include "level/game_play.h"
#include "level/register.h"
#include "platform/register.h"
#include "platform/scene_io/scene_io.h"
#include "ui/gui_handler.h"
#include "ui/register.h"

namespace recess {
namespace {

// Widgets are named by object path or plain name and resolved on loading. The first level fills in
// many fields, while the second gives just its name, so the test can tell authored values from
// defaults. The window winLevelUp starts inactive and is the target of the authored levelUpEvent.
const char* kScene = R"({
  "scene": "School",
  "objects": [
    {"name": "MainParent", "components": [{"type": "GUIHandler", "fields": {
       "topCanvas": "MainParent/top",
       "gamePlayUI": {"winLevelUp": "MainParent/winLevelUp", "txtTime": "MainParent/time", "timeStop": false},
       "inventory": {"txtCash": "MainParent/cash"},
       "levelUpEvent": [{"target": "MainParent/winLevelUp", "kind": "SetActive", "boolValue": true}]}}],
     "children": [
       {"name": "top"}, {"name": "winLevelUp", "active": false},
       {"name": "time", "components": [{"type": "Text"}]}, {"name": "cash", "components": [{"type": "Text"}]}]},
    {"name": "GamePlay", "components": [{"type": "GamePlay", "fields": {
       "winMap": "Map", "players": ["Hero"],
       "levels": [
         {"name": "first", "lvlObj": "L1", "lvlFun": "InsideClass", "lvlType": "_2D", "showInstruction": true,
          "instruction": "Sit down",
          "levelData": {"isTimeBased": true, "timeForLevel": 45, "startDialogues": "onCompelete",
                        "lookAtObj": ["Map", "Hero"]}},
         {"name": "second"}]}}]},
    {"name": "Map"}, {"name": "Hero"}, {"name": "L1"}
  ]
})";

TEST(Authoring, ControllersLoadFromASceneFile) {
  // The scene text names its component types as strings, so the types are registered before the
  // text is loaded.
  RegisterPlatformComponents();
  RegisterLevelComponents();
  RegisterGameUiComponents();
  World w;
  w.log().SetEcho(false);
  SceneLoadResult r = w.Get<SceneLoader>().LoadSceneText(kScene, "School.json");
  ASSERT_TRUE(r) << r.error;
  // No frame has run yet: loading alone must have set both static instances.
  GUIHandler* gui = GUIHandler::ins.ptr();
  GamePlay* gp = GamePlay::ins.ptr();
  ASSERT_TRUE(gui && gp);
  EXPECT_EQ(gui->topCanvas.get(), w.Find("top"));
  ASSERT_TRUE(gui->gamePlayUI.txtTime);
  // The JSON gives the path of an object, but the field refers to the Text on it, so the
  // comparison goes through the component's owner.
  EXPECT_EQ(&gui->gamePlayUI.txtTime->gameObject(), w.Find("time"));
  ASSERT_EQ(gp->levels.size(), 2u);
  const Levels& first = gp->levels[0];
  EXPECT_EQ(first.lvlFun, LevelFunction::InsideClass);
  EXPECT_EQ(first.lvlType, LevelType::_2D);
  EXPECT_EQ(first.instruction, "Sit down");
  EXPECT_FLOAT_EQ(first.levelData.timeForLevel, 45);
  EXPECT_EQ(first.levelData.startDialogues, DialoguesStart::onCompelete);
  EXPECT_EQ(first.levelData.lookAtObj.size(), 2u);
  // The first entry sets _2D and 45 s. Seeing _3D and 60 s here also shows that nothing carried
  // over from one array entry to the next.
  EXPECT_EQ(gp->levels[1].lvlType, LevelType::_3D) << "an entry left out keeps the record's defaults";
  EXPECT_FLOAT_EQ(gp->levels[1].levelData.timeForLevel, 60);

  gui->LevelUpFunction();
  EXPECT_TRUE(w.Find("winLevelUp")) << "the authored hook opened the window";
  // The field holds a more general widget type. The unchecked cast is valid because the scene puts
  // a Text on the cash object.
  EXPECT_NE(static_cast<const Text*>(gui->inventory.txtCash.get())->text, "");
  EXPECT_NE(Components().Find("GUIHandler"), nullptr);
  EXPECT_NE(Components().Find("GamePlay"), nullptr);
}

}  // namespace
}  // namespace recess
