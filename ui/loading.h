#pragma once
// The loading scene: a bar that fills while the gameplay scene loads in the background,
// a panel that removes itself, and scene shortcuts by build position.

#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace recess {

class Loading : public ComponentOf<Loading> {
 public:
  static constexpr std::string_view kTypeName = "Loading";
  static inline const std::string kLoadingText = "Loading...";
  static inline const std::string kWaitText = "Please wait...";

  /// The instance created last.
  static inline ClassWide<Ref<Loading>> ins{};

  float speed = 200;  ///< whole bars per second
  Ref<Text> text;        ///< the percentage
  Ref<Text> textNormal;  ///< the status text
  std::string levelToLoad;
  Color oldColor = Color::White();

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  /// Empties the bar and starts the background load; runs on every enable.
  void StartFun();

  /// The background load, once started (0.1 s after the last enable).
  const std::shared_ptr<SceneLoad>& backgroundLoad() const { return async; }

  void VisitFields(FieldVisitor& v) override {
    Field(v, "speed", speed);
    Field(v, "text", text);
    Field(v, "textNormal", textNormal);
    Field(v, "levelToLoad", levelToLoad);
    Field(v, "oldColor", oldColor);
  }
  static void DescribeOps(OpTable<Loading>& t) { t.Op("StartFun", &Loading::StartFun); }

 private:
  void ChangeColor(Color col);
  Routine iSceneActivate();

  Ref<RectTransform> rectComponent;
  Ref<Image> imageComp;
  std::shared_ptr<SceneLoad> async;
};

/// A panel that removes itself 7 seconds after its first frame.
class loadingPanel : public ComponentOf<loadingPanel> {
 public:
  static constexpr std::string_view kTypeName = "loadingPanel";
  void Start() override;
};

/// Loads scenes by build position.
class test : public ComponentOf<test> {
 public:
  static constexpr std::string_view kTypeName = "test";
  void Scene();
  void Scene1();
  static void DescribeOps(OpTable<test>& t) { t.Op("Scene", &test::Scene).Op("Scene1", &test::Scene1); }
};

}  // namespace recess
