// Who hears a click: the listeners a button had at the moment it was clicked, even when the
// click's own authored actions hide the screen it sits on.

#include <gtest/gtest.h>

#include "platform/ui/widgets.h"

namespace recess {
namespace {

// Listens to its button while enabled and lets go when disabled, as a screen's triggers do.
class ListensWhileEnabled : public ComponentOf<ListensWhileEnabled> {
 public:
  static constexpr std::string_view kTypeName = "ListensWhileEnabled";
  int heard = 0;
  void OnEnable() override { token_ = GetComponent<Button>()->AddListener([this] { ++heard; }); }
  void OnDisable() override { GetComponent<Button>()->RemoveListener(token_); }

 private:
  int token_ = 0;
};

TEST(ButtonClick, AListenerHearsTheClickThatHidesItsScreen) {
  World w;
  SceneObject& screen = w.CreateObject("MainMenu");
  SceneObject& next = w.CreateObject("LevelSelection");
  next.SetActive(false);
  SceneObject& play = w.CreateObject("PlayButton", &screen);
  auto* button = play.AddComponent<Button>();
  // The bundled menu's Play: hide the menu, show the next screen.
  button->onClick = {UiAction::Show(screen, false), UiAction::Show(next, true)};
  auto* trigger = play.AddComponent<ListensWhileEnabled>();

  button->Click();
  EXPECT_FALSE(screen.activeSelf());
  EXPECT_TRUE(next.activeSelf());
  EXPECT_EQ(trigger->heard, 1) << "hiding the screen took the listener away before it heard its click";
  EXPECT_EQ(button->listenerCount(), 0u) << "and it has let go since";

  screen.SetActive(true);
  next.SetActive(false);
  button->Click();
  EXPECT_EQ(trigger->heard, 2) << "shown again, it hears the next click once";
}

}  // namespace
}  // namespace recess
