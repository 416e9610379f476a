#include "ui/loading.h"

#include "ui/gui_handler.h"

namespace recess {

void Loading::Awake() { ins = Ref<Loading>(this); }

void Loading::OnEnable() { StartFun(); }

void Loading::StartFun() {
  rectComponent = Ref<RectTransform>(GetComponent<RectTransform>());
  imageComp = Ref<Image>(rectComponent ? rectComponent->GetComponent<Image>() : GetComponent<Image>());
  if (imageComp) imageComp->SetFillAmount(0);
  ChangeColor(oldColor);
  // A load started by an earlier enable stays held until the new one replaces it 0.1 s later;
  // the world drops held loads that nobody can let through any more at the next scene switch.
  StartRoutine(iSceneActivate());
}

void Loading::ChangeColor(Color col) {
  if (textNormal) textNormal->color = col;
  if (text) text->color = col;
  if (imageComp) imageComp->color = col;
}

Routine Loading::iSceneActivate() {
  co_await Wait(0.1);
  async = world().LoadSceneAsync(levelToLoad);
  if (async) async->allowSceneActivation = false;
}

void Loading::Update() {
  if (!imageComp) return;
  if (imageComp->fillAmount() > 1) return;
  imageComp->SetFillAmount(imageComp->fillAmount() + world().time().deltaTime() * speed);
  const int p = static_cast<int>(imageComp->fillAmount() * 100);
  if (p >= 1 && p <= 67) {
    if (textNormal) textNormal->SetText(kLoadingText);
  } else if (p >= 68 && p <= 100) {
    if (textNormal) textNormal->SetText(kWaitText);
    ChangeColor(Color::Green());
  }
  if (text) text->SetText(std::to_string(p) + "%");
  if (p >= 100 && async) {
    async->allowSceneActivation = true;
    if (GUIHandler* gui = GUIHandler::ins.ptr()) gui->StartRoutine(gui->LoadingFun());
  }
}

void loadingPanel::Start() {
  world().time().SetTimeScale(1);
  world().Destroy(&gameObject(), 7);
}

void test::Scene() { world().LoadScene(0); }
void test::Scene1() { world().LoadScene(1); }

}  // namespace recess
