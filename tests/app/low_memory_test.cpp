// A phone's low-memory warning: the kept scene documents go, and the game goes on as if
// nothing had happened, each scene built again from its file when next switched to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "platform/core/world.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::TempDir;

// The bundled game played by the bot for `frames` frames, with memory released at the given
// frames (0: before the first); every engine event with its frame, as a trace has them.
std::vector<std::string> Play(const std::vector<uint64_t>& releaseAt, int frames, size_t* released = nullptr) {
  TempDir dir;
  WorldOptions o;
  o.dataDir = dir.path();
  o.seed = 7;
  World w(o);
  w.log().SetEcho(false);
  std::vector<std::string> events;
  w.AddEventListener([&](const EngineEvent& e) {
    // When a save is handed to the writer depends on when the disk finished the one before.
    if (e.kind == EventKind::StoreWrite) return;
    events.push_back(std::to_string(w.time().frameCount()) + " " + ToString(e.kind) + " " + e.text + " " +
                     std::to_string(e.value));
  });
  if (!BootGame(w, RECESS_CONTENT_DIR)) return {"no game"};
  EnableAutoplay(w);
  for (int f = 0; f < frames; ++f) {
    for (uint64_t at : releaseAt)
      if (at == w.time().frameCount()) {
        size_t n = w.ReleaseMemory();
        if (released) *released += n;
      }
    w.Frame();
  }
  return events;
}

// Released before the game starts, in the menu, in the middle of the first level and twice in
// a row: the bot plays the same game, event for event, as it does with nothing released.
TEST(LowMemory, SceneSwitchesAfterAReleaseBuildTheSameWorld) {
  const int frames = 60 * 150;  // the menu, the first levels and the scene switches between them
  const auto plain = Play({}, frames);
  ASSERT_GT(plain.size(), 20u);
  size_t scenes = 0;
  for (std::string e : plain) scenes += e.find(" scene ") != std::string::npos;
  ASSERT_GE(scenes, 3u) << "the run switches scenes";
  size_t released = 0;
  const auto afterReleases = Play({0, 200, 1500, 1501, 4000}, frames, &released);
  // The first event that differs says more than two long lists.
  size_t i = 0;
  while (i < plain.size() && i < afterReleases.size() && plain[i] == afterReleases[i]) ++i;
  EXPECT_EQ(i, plain.size()) << "first difference at event " << i << ": "
                             << (i < plain.size() ? plain[i] : "(end)") << " | "
                             << (i < afterReleases.size() ? afterReleases[i] : "(end)");
  EXPECT_EQ(afterReleases.size(), plain.size());
  EXPECT_GE(released, 4u) << "the documents went, and went again after being made anew";
}

}  // namespace
}  // namespace recess
