// A scripted click (an input script's "click", the bot's, a test's) presses a button by its
// object path, at its place among the input events of the next frame start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace recess {
namespace {

// Notes what a button's click counted when the frame's updates ran.
class ClickWatch : public ComponentOf<ClickWatch> {
 public:
  static constexpr std::string_view kTypeName = "ClickWatch";
  Button* button = nullptr;
  std::vector<int> seen;
  void Update() override { seen.push_back(button->clickCount()); }
};

struct ScriptedClick : ::testing::Test {
  static void SetUpTestSuite() { RegisterUiComponents(); }
  World w;
  Input& input = w.Get<Input>();
};

TEST_F(ScriptedClick, GoesByObjectPathAtTheNextFrameStart) {
  auto& root = w.CreateObject("Root");
  auto& panel = w.CreateObject("Panel", &root);
  auto& first = w.CreateObject("Ok", &panel);
  auto* ok = first.AddComponent<Button>();
  auto& other = w.CreateObject("Ok");  // the same name elsewhere: a path tells them apart
  auto* decoy = other.AddComponent<Button>();
  auto* watch = other.AddComponent<ClickWatch>();
  watch->button = ok;
  EXPECT_EQ(ObjectPath(first), "Root/Panel/Ok");
  input.Click(ObjectPath(first));
  EXPECT_EQ(ok->clickCount(), 0) << "queued, not run at once";
  w.Frame();
  EXPECT_EQ(ok->clickCount(), 1);
  EXPECT_EQ(decoy->clickCount(), 0);
  EXPECT_EQ(watch->seen, (std::vector<int>{1})) << "pressed before the frame's updates run";
  panel.SetActive(false);
  input.Click("Root/Panel/Ok");
  w.Frame();
  EXPECT_EQ(ok->clickCount(), 1) << "a hidden button takes no click";
  EXPECT_TRUE(w.log().Contains("no active button named \"Root/Panel/Ok\""));
  input.Click("Root/Panel");
  w.Frame();
  EXPECT_TRUE(w.log().Contains("no active button named \"Root/Panel\"")) << "an object without a button";
}

// Queued between a key's press and its release, the click's actions see the key held; what
// they queue comes in the next frame, in order with everything else.
TEST_F(ScriptedClick, IsPressedInItsPlaceAmongTheFramesEvents) {
  auto* ok = w.CreateObject("Ok").AddComponent<Button>();
  std::vector<std::string> seen;
  ok->AddListener([&] {
    seen.push_back(input.GetKey("z") ? "z held" : "z not held");
    input.Press("x");
  });
  std::vector<std::string> applied;
  input.SetRecorder([&](uint64_t frame, const InputEvent& e) {
    applied.push_back(std::to_string(frame) + " " + (e.kind == InputEvent::Kind::Click ? "click " : "key ") + e.name);
  });
  input.Press("z");
  input.Click("Ok");
  input.Release("z");
  w.Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"z held"}));
  EXPECT_TRUE(input.GetKeyUp("z"));
  EXPECT_FALSE(input.GetKey("x")) << "what a click queues waits for the next frame start";
  w.Frame();
  EXPECT_TRUE(input.GetKeyDown("x"));
  EXPECT_EQ(applied, (std::vector<std::string>{"1 key z", "1 click Ok", "1 key z", "2 key x"}));
}

}  // namespace
}  // namespace recess
