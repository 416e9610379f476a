/*
 * Drives the widgets directly, without pointer input, and checks what their clicks, actions and
 * value changes set off. Most tests attach a recorder to a target object and compare the lines it
 * adds to a shared list, so the order of effects is checked along with the effects themselves.
 * Authored actions name an operation that is looked up on the target when the action runs; a
 * missing target or an unsuitable operation is logged and skipped, and the remaining actions still
 * run. Values are clamped whichever way they are written, and a slider notifies after clamping and
 * rounding, not before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/widgets.h"
#include "tests/support/recorder.h"

namespace recess::test {
namespace {

using Lines = std::vector<std::string>;

// The call list is declared before the World and so is destroyed after it, which keeps it valid
// for as long as the recorders that write to it exist.
struct UiFixture : ::testing::Test {
  Lines calls;
  World w;
  SceneObject& target = w.CreateObject("target");
  SceneObject& ui = w.CreateObject("ui");
  void SetUp() override { AddRecorder(target, calls); }
};

// --- Button ------------------------------------------------------------------------------

using ButtonTest = UiFixture;

TEST_F(ButtonTest, AuthoredActionsRunBeforeListeners) {
  auto* b = ui.AddComponent<Button>();
  b->onClick = {UiAction::Call(target, "Note", std::string("first")), UiAction::Call(target, "Bump")};
  b->AddListener([&] { calls.push_back("listener:1"); });
  b->AddListener([&] { calls.push_back("listener:2"); });
  b->Click();
  EXPECT_EQ(calls, (Lines{"target:note:first", "target:bump", "listener:1", "listener:2"}));
}

TEST_F(ButtonTest, RemoveAllListenersKeepsAuthoredActions) {
  auto* b = ui.AddComponent<Button>();
  b->onClick = {UiAction::Call(target, "Bump")};
  b->AddListener([&] { calls.push_back("listener"); });
  b->RemoveAllListeners();
  // Clearing the listeners does not close the button to new ones: this one runs, after the
  // authored action.
  b->AddListener([&] { calls.push_back("replacement"); });
  b->Click();
  EXPECT_EQ(calls, (Lines{"target:bump", "replacement"}));
  EXPECT_EQ(b->onClick.size(), 1u);
}

TEST_F(ButtonTest, ClickDoesNothingUnlessInteractableEnabledAndShown) {
  struct Case {
    const char* what;
    bool interactable, enabled, shown;
  };
  const Case cases[] = {
      {"not interactable", false, true, true},
      {"component disabled", true, false, true},
      {"object hidden", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own object, so the click count starts at 0 and one condition alone is
    // what blocks the click.
    auto& o = w.CreateObject(c.what);
    auto* b = o.AddComponent<Button>();
    b->onClick = {UiAction::Call(target, "Bump")};
    b->AddListener([&] { calls.push_back("listener"); });
    b->interactable = c.interactable;
    b->SetEnabled(c.enabled);
    o.SetActive(c.shown);
    calls.clear();
    b->Click();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(b->clickCount(), 0);
    EXPECT_EQ(TypeOf<Button>().Call(*b, "Click"), true) << "the operation exists; it just does nothing";
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(ButtonTest, ListenerMayDestroyTheButtonsObject) {
  auto* b = ui.AddComponent<Button>();
  // The object is destroyed while the click is still going through its listeners. The second
  // listener must be reached all the same, and the object must be gone once the frame has run.
  b->AddListener([&] { w.Destroy(&ui); });
  b->AddListener([&] { calls.push_back("second"); });
  b->Click();
  w.Frame();
  EXPECT_EQ(calls, (Lines{"second"}));
  EXPECT_EQ(w.Find("ui"), nullptr);
}

// --- Image -------------------------------------------------------------------------------

/// Writes one float field by name, the way a scene loader does.
class SetFloatField : public FieldVisitor {
 public:
  // The name is kept as a view, so the caller's string has to outlive the visitor; the test passes
  // a literal.
  SetFloatField(const char* name, float value) : name_(name), value_(value) {}
  void Float(const char* name, float& v) override {
    // This assigns through the reference without going through SetFillAmount, so the clamping has
    // to come from the field visit itself.
    if (std::string_view(name) == name_) v = value_;
  }
  void Bool(const char*, bool&) override {}
  void Int(const char*, int&) override {}
  void String(const char*, std::string&) override {}
  void Vector(const char*, Vec3&) override {}
  void Colour(const char*, Color&) override {}
  void Enum(const char*, int&, std::span<const std::string_view>) override {}
  void Reference(const char*, RefSlot&) override {}
  void Array(const char*, ArraySlot&) override {}
  void Record(const char*, RecordSlot&) override {}

 private:
  std::string_view name_;
  float value_;
};

TEST(Image, FillAmountIsClampedOnEveryWrite) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, out;
  };
  // NaN compares false with everything, so a clamp built on comparisons alone can let it through;
  // here it has to end as 0. The infinities go to the nearer end of the range.
  const Case cases[] = {{-0.5f, 0}, {0, 0},      {0.3f, 0.3f}, {1, 1},
                        {1.7f, 1},  {inf, 1},    {-inf, 0},    {std::nanf(""), 0}};
  World w;
  auto* img = w.CreateObject("bar").AddComponent<Image>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // 0.5 is not the expected result of any case, so a write that was ignored would show up
    // instead of passing on an older value.
    img->SetFillAmount(0.5f);
    img->SetFillAmount(c.in);
    EXPECT_FLOAT_EQ(img->fillAmount(), c.out) << "setter";

    img->SetFillAmount(0.5f);
    ASSERT_TRUE(TypeOf<Image>().Call(*img, "SetFillAmount", OpArg{c.in}));
    EXPECT_FLOAT_EQ(img->fillAmount(), c.out) << "operation by name";

    SetFloatField load("fillAmount", c.in);
    img->VisitFields(load);
    EXPECT_FLOAT_EQ(img->fillAmount(), c.out) << "scene field";
  }
}

// --- EventHook and actions -----------------------------------------------------------------

using EventHookTest = UiFixture;

TEST_F(EventHookTest, RunsActionsInOrderAndSkipsADestroyedTarget) {
  auto& panel = w.CreateObject("panel");
  auto& gone = w.CreateObject("gone");
  AddRecorder(gone, calls);
  auto& last = w.CreateObject("last");
  AddRecorder(last, calls);
  auto* hook = ui.AddComponent<EventHook>();
  hook->actions = {UiAction::Call(target, "Note", std::string("a")), UiAction::Show(panel, false),
                   UiAction::Call(gone, "Bump"), UiAction::Call(last, "Count", 7)};
  // The hook was given its actions while this object was alive. Its action is third in the list,
  // and the log counts from 0, hence "action 2" below.
  w.Destroy(&gone);
  w.Frame();

  hook->Invoke();
  EXPECT_EQ(calls, (Lines{"target:note:a", "last:int:7"}));
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(w.log().Count("action 2 skipped: target gone"), 1u);

  hook->actions.back().target.reset();  // never set counts as gone too
  calls.clear();
  hook->Invoke();
  EXPECT_EQ(calls, (Lines{"target:note:a"}));
  // One skip comes from the first run and two from the second, where both the destroyed target and
  // the cleared one are passed over.
  EXPECT_EQ(w.log().Count("skipped: target gone"), 3u);
}

TEST_F(EventHookTest, PassesTheDeclaredArgument) {
  struct Case {
    const char* op;
    OpArg arg;
    const char* got;  ///< null: the operation does not take that argument
  };
  const Case cases[] = {
      {"Bump", {}, "target:bump"},
      {"Flag", true, "target:bool:true"},
      {"Count", -3, "target:int:-3"},
      {"Level", 0.25f, "target:float:0.250000"},
      {"Note", std::string("hi"), "target:note:hi"},
      {"Count", std::string("x"), nullptr},
      {"NoSuchOp", {}, nullptr},
  };
  auto* hook = ui.AddComponent<EventHook>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    calls.clear();
    // Without this, the message of a failed case would still be there when a later case expects an
    // empty log.
    w.log().Clear();
    hook->actions = {UiAction::Call(target, c.op, c.arg)};
    ASSERT_TRUE(TypeOf<EventHook>().Call(*hook, "Invoke"));
    if (c.got) {
      EXPECT_EQ(calls, (Lines{c.got}));
      EXPECT_TRUE(w.log().Lines().empty());
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_TRUE(w.log().Contains("no component of 'target' takes " + std::string(c.op)));
    }
  }
}

TEST_F(EventHookTest, ShowActionWakesAHiddenObject) {
  auto& panel = w.CreateObject("panel");
  panel.SetActive(false);
  auto* hook = ui.AddComponent<EventHook>();
  hook->actions = {UiAction::Show(panel, true), UiAction::Call(panel, "Bump")};
  // The recorder arrives after the actions were built, while the panel is hidden. The call still
  // finds it, because the component is looked up when the action runs, and the Show ahead of it
  // has already woken the panel.
  AddRecorder(panel, calls);
  hook->Invoke();
  EXPECT_TRUE(panel.activeInHierarchy());
  EXPECT_EQ(calls, (Lines{"panel:bump"}));
}

// --- Slider ------------------------------------------------------------------------------

using SliderTest = UiFixture;

TEST_F(SliderTest, NotifiesOnlyWhenTheClampedValueChanges) {
  auto* s = ui.AddComponent<Slider>();
  UiAction dyn = UiAction::Call(target, "Level");
  // A dynamic argument is filled in from the slider at each change, in place of one fixed when the
  // action was authored.
  dyn.arg = ActionArg::Dynamic;
  s->onValueChanged = {dyn};
  std::vector<float> heard;
  s->AddListener([&](float v) { heard.push_back(v); });

  struct Step {
    float set;
    float stored;
    bool fires;
  };
  // Changes are judged on the stored value: 3 and 7 both clamp to 1, so only the first fires, and
  // 0 after -2 is silent because -2 was already stored as 0.
  const Step steps[] = {{0.5f, 0.5f, true}, {0.5f, 0.5f, false}, {3, 1, true},
                        {7, 1, false},      {-2, 0, true},       {0, 0, false}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.set);
    size_t before = calls.size();
    s->SetValue(st.set);
    EXPECT_FLOAT_EQ(s->value(), st.stored);
    EXPECT_EQ(calls.size() - before, st.fires ? 1u : 0u);
    if (st.fires) {
      EXPECT_EQ(calls.back(), "target:float:" + std::to_string(st.stored)) << "dynamic argument is the new value";
      EXPECT_FLOAT_EQ(heard.back(), st.stored);
    }
  }
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(SliderTest, WholeNumbersAndRangeChanges) {
  auto* s = ui.AddComponent<Slider>();
  s->wholeNumbers = true;
  s->SetRange(0, 10);
  int fired = 0;
  s->AddListener([&](float) { ++fired; });
  // 6.4 is stored as 6 and fires once; 5.6 also rounds to 6, so comparing the raw numbers would
  // wrongly count a second change.
  s->SetValue(6.4f);
  EXPECT_FLOAT_EQ(s->value(), 6);
  s->SetValue(5.6f);  // rounds to the same value
  EXPECT_EQ(fired, 1);
  s->SetRange(0, 4);  // the value no longer fits: clamped, and that is a change
  EXPECT_FLOAT_EQ(s->value(), 4);
  EXPECT_EQ(fired, 2);
  s->SetValueWithoutNotify(1);
  EXPECT_FLOAT_EQ(s->value(), 1);
  EXPECT_EQ(fired, 2);
}

TEST(UiRegistry, WidgetsLoadByTypeName) {
  RegisterUiComponents();
  for (const char* name : {"Canvas", "RectTransform", "Text", "Image", "RawImage", "EventHook", "Button", "Slider"}) {
    SCOPED_TRACE(name);
    const ComponentType* t = Components().Find(name);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->make);
    // Asking the made component for its own type name catches a factory registered under another
    // widget's name.
    EXPECT_EQ(t->make()->Type().name, name);
  }
}

}  // namespace
}  // namespace recess::test
