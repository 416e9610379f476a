#pragma once
// A small scene built in code, for trying the window (and its screenshot test) before the
// game has scene files: `recess --demo-scene`. Ground, a red box straight ahead of the camera,
// a blue sphere, a yellow player capsule moved by the arrow keys (escape quits), and a canvas with a title,
// a bar, a slider, a button that plays a sound and a two-line dialogue.

namespace recess {
class World;
}

namespace recess::window {

void BuildDemoScene(World& world);

}  // namespace recess::window
