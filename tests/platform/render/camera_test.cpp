/*
 * Checks which camera a world treats as current: an active one tagged MainCamera wins over one
 * created earlier, another active camera takes over when it goes off, and null remains when none
 * is active.
 */
#include <gtest/gtest.h>

#include "platform/render/render.h"

namespace recess {
namespace {

TEST(Camera, CurrentFollowsActiveCamerasPreferringTheMainOne) {
  World w;
  EXPECT_EQ(Camera::Current(w), nullptr);
  auto* dialogue = w.CreateObject("DialogueCam").AddComponent<Camera>();
  auto& mainObj = w.CreateObject("MainCam");
  mainObj.SetTag("MainCamera");
  auto* main = mainObj.AddComponent<Camera>();
  EXPECT_EQ(Camera::Current(w), main);
  mainObj.SetActive(false);  // what a camera switch does
  EXPECT_EQ(Camera::Current(w), dialogue);
  dialogue->SetEnabled(false);
  EXPECT_EQ(Camera::Current(w), nullptr);
}

}  // namespace
}  // namespace recess
