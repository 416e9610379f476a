// The persistent UI root in the bundled game: the Menu's Initializer copies it on every load,
// and every copy after the first is refused by its keeper as it wakes.

#include <gtest/gtest.h>

#include "app/boot.h"
#include "level/dont_destroy.h"
#include "profile/global_handler.h"
#include "platform/scene_io/scene_io.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"
#include "ui/initializer.h"

namespace recess {
namespace {

struct BundledMenu {
  testing::TempDir dir;
  std::unique_ptr<World> w;
  std::vector<std::string> events;  ///< everything the game told, saves handed to the writer aside
  BundledMenu() {
    WorldOptions wo;
    wo.dataDir = dir.path();
    w = std::make_unique<World>(wo);
    w->log().SetEcho(false);
    w->AddEventListener([this](const EngineEvent& e) {
      if (e.kind != EventKind::StoreWrite)
        events.push_back(std::string(ToString(e.kind)) + " " + e.text + " " + std::to_string(e.value));
    });
  }
  bool Boot() {
    if (!BootGame(*w, RECESS_CONTENT_DIR)) return false;
    w->RunFrames(3);
    return w->activeSceneName() == "Menu";
  }
  const SceneObject* UiTemplate() {
    auto* init = w->FindComponent<Initializer>();
    return init ? init->uiPrefab.get() : nullptr;
  }
  std::vector<std::string> Dump() {
    std::vector<std::string> out;
    for (SceneObject* root : w->Roots()) out.push_back(DumpObject(*root).dump());
    out.push_back("objects: " + std::to_string(w->ObjectCount()));
    return out;
  }
};

// What the Initializer's copy does once the UI root lives, built as far as it wakes, against
// the same copy built whole: the same events, then the same world.
TEST(Initializer, ALaterCopyOfTheUiRootRunsWhatAWholeCopyWouldAndLeavesTheSameWorld) {
  struct Run {
    std::vector<std::string> events, world;
    size_t built = 0;
  };
  auto play = [](bool whole) {
    BundledMenu m;
    Run r;
    EXPECT_TRUE(m.Boot());
    const SceneObject* ui = m.UiTemplate();
    EXPECT_NE(ui, nullptr);
    if (!ui) return r;
    m.events.push_back("-- copy");
    const size_t before = m.w->ObjectCount();
    const SceneObject* roots[] = {ui};
    SceneObject& copy = whole ? *m.w->Build(m.w->Record(roots)).front() : m.w->Instantiate(*ui);
    copy.SetName(Initializer::kRootName);
    r.built = m.w->ObjectCount() - before;
    m.events.push_back("-- frames");
    m.w->RunFrames(3);
    r.events = m.events;
    r.world = m.Dump();
    return r;
  };
  const Run whole = play(true), ours = play(false);
  EXPECT_EQ(ours.events, whole.events);
  EXPECT_EQ(ours.world, whole.world);
  EXPECT_GT(whole.built, 100u) << "the whole UI root";
  EXPECT_EQ(ours.built, 1u) << "its root alone: the keeper refuses the copy before anything under it wakes";
}

// The real path: the Menu loaded again keeps the first UI root and its controller, and the
// copy it made is gone after the switch's frame.
TEST(Initializer, TheMenuLoadedAgainKeepsTheFirstUiRoot) {
  BundledMenu m;
  ASSERT_TRUE(m.Boot());
  Ref<DontDestroy> keeper = DontDestroy::ins.get();
  Ref<GUIHandler> gui = GUIHandler::ins.get();
  ASSERT_TRUE(keeper);
  ASSERT_TRUE(gui);
  SceneObject* root = &keeper->gameObject();
  const size_t objects = m.w->ObjectCount();
  for (const char* scene : {"Loading", "Menu", "Menu"}) {
    m.w->LoadScene(scene);
    m.w->Frame();
    ASSERT_EQ(m.w->activeSceneName(), scene);
    EXPECT_EQ(DontDestroy::ins.ptr(), keeper.get()) << scene;
    EXPECT_EQ(GUIHandler::ins.ptr(), gui.get()) << scene;
    EXPECT_EQ(m.w->Find(Initializer::kRootName), root) << scene;
    EXPECT_EQ(m.w->FindComponents<DontDestroy>(true).size(), 1u) << scene << ": the refused copy is gone";
  }
  EXPECT_EQ(m.w->ObjectCount(), objects) << "the Menu again: the same objects as the first time";
}

}  // namespace
}  // namespace recess
