// Each kind of broken file: one message naming the file, the place in it and what was
// expected, and nothing of the file left in the world.

#include <gmock/gmock.h>

#include "tests/support/param_name.h"
#include "fixtures.h"

namespace recess::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Feeds faulty scene and template texts to the scene loader, then checks the error message and the
// state of the world. Cases() builds the table, with Scene() and WithFields() wrapping a small
// faulty fragment in an otherwise valid document, and BrokenFiles runs one body over each row, As
// choosing the loader call. Its SetUp must come first, since some rows need the template it loads.
// The plain tests that follow cover the JSON reader's limits, files on disk, and scenes registered
// first and built at a later switch.
enum class As { kScene, kTemplate };

struct BrokenCase {
  const char* label;
  As as;
  std::string text;
  std::string where;     ///< JSON pointer (or line and column)
  std::string expected;  ///< part of the message
};
// gtest prints a failing row through this; without it the struct would appear as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

// Objects that exist before the failing part, so a half-load would show.
const std::string kGood = R"({"name": "Early", "components": [{"type": "TestMover"}], "children": [{"name": "Kid"}]})";

// kGood comes first, so the object under test has index 1 and its places begin with /objects/1. An
// empty `objects` would leave a trailing comma, and the row would fail as bad JSON instead.
std::string Scene(const std::string& objects) { return R"({"scene": "S", "objects": [)" + kGood + "," + objects + "]}"; }
// Takes the members of the fields object without its braces. They are spliced in as text, so a row
// can even repeat a key.
std::string WithFields(const std::string& fields) {
  return Scene(R"({"name": "Root", "components": [{"type": "TestMover", "fields": {)" + fields + "}}]}");
}
// Index 1 is Root, behind kGood, and 0 is its only component. Rows append the rest: kF +
// "/steps/1" is the second element of steps.
const std::string kF = "/objects/1/components/0/fields";

// A missing key is placed at the object that lacks it, a wrong value or unknown key at the key
// itself, and a duplicate name at the second object. Places are JSON pointers, so within a key '/'
// becomes ~1 and '~' becomes ~0: field a/b~c ends in /a~1b~0c. The out-of-range numbers are valid
// JSON and fail only on conversion: 3000000000 is above 2147483647, and 1e39 is above the largest
// float, about 3.4e38.
std::vector<BrokenCase> Cases() {
  return {
      {"not JSON", As::kScene, "{\"scene\": \"S\",\n  \"objects\": [\n    {\"name\": \"x\",}\n]}", "line 3, column",
       "not valid JSON"},
      {"empty file", As::kScene, "", "line 1, column 1", "not valid JSON"},
      {"top level not an object", As::kScene, "[1, 2]", "(top level)", "expected a scene object"},
      {"scene name missing", As::kScene, R"({"objects": []})", "(top level)", "missing key \"scene\""},
      {"scene name empty", As::kScene, R"({"scene": ""})", "/scene", "expected a non-empty string"},
      {"unknown top-level key", As::kScene, R"({"scene": "S", "object": []})", "/object", "unknown key \"object\""},
      {"objects not an array", As::kScene, R"({"scene": "S", "objects": {}})", "/objects", "expected an array"},
      {"build index negative", As::kScene, R"({"scene": "S", "buildIndex": -1})", "/buildIndex",
       "expected an integer from 0 to 1023"},
      {"build index huge", As::kScene, R"({"scene": "S", "buildIndex": 99999999999})", "/buildIndex",
       "expected an integer from 0 to 1023"},
      {"object name missing", As::kScene, Scene(R"({"tag": "A"})"), "/objects/1", "missing key \"name\""},
      {"object name not a string", As::kScene, Scene(R"({"name": 3})"), "/objects/1/name", "expected a non-empty string"},
      {"object name with slash", As::kScene, Scene(R"({"name": "a/b"})"), "/objects/1/name", "without '/'"},
      {"object named dot", As::kTemplate, R"({"template": "T", "root": {"name": "T", "children": [{"name": "."}]}})",
       "/root/children/0/name", "other than \".\""},
      {"unknown object key", As::kScene, Scene(R"({"name": "R", "postion": [0, 0, 0]})"), "/objects/1/postion",
       "unknown key \"postion\""},
      {"position too short", As::kScene, Scene(R"({"name": "R", "position": [1, 2]})"), "/objects/1/position",
       "expected [x, y, z]"},
      {"rotation not numbers", As::kScene, Scene(R"({"name": "R", "rotation": [0, "up", 0]})"), "/objects/1/rotation/1",
       "expected a number"},
      {"active not a bool", As::kScene, Scene(R"({"name": "R", "active": "yes"})"), "/objects/1/active",
       "expected true or false"},
      {"duplicate top-level name", As::kScene, Scene(R"({"name": "Early"})"), "/objects/1/name",
       "duplicate object path 'Early'"},
      {"duplicate sibling name", As::kScene,
       Scene(R"({"name": "R", "children": [{"name": "Twin"}, {"name": "Twin"}]})"), "/objects/1/children/1/name",
       "duplicate object path 'R/Twin'"},
      {"children not an array", As::kScene, Scene(R"({"name": "R", "children": {"name": "c"}})"),
       "/objects/1/children", "expected an array of objects"},
      {"component type missing", As::kScene, Scene(R"({"name": "R", "components": [{"fields": {}}]})"),
       "/objects/1/components/0", "missing key \"type\""},
      {"unknown component type", As::kScene,
       Scene(R"({"name": "R", "components": [{"type": "TestGun"}, {"type": "Nope"}]})"),
       "/objects/1/components/1/type", "unknown component type \"Nope\""},
      {"component enabled not a bool", As::kScene,
       Scene(R"({"name": "R", "components": [{"type": "TestGun", "enabled": 0}]})"),
       "/objects/1/components/0/enabled", "expected true or false"},
      {"unknown field", As::kScene, WithFields(R"("sped": 3)"), kF + "/sped",
       "unknown field \"sped\" of TestMover (its fields: loop, laps, speed,"},
      {"field given twice", As::kScene, WithFields(R"("speed": 1, "laps": 2, "speed": 3)"), kF + "/speed",
       "a key repeated within one object"},
      {"object key given twice", As::kScene, R"({"scene": "S", "objects": [{"name": "a"}, {"name": "b", "name": "c"}]})",
       "/objects/1/name", "a key repeated"},
      {"unknown field named with a slash and a tilde", As::kScene, WithFields(R"("a/b~c": 1)"), kF + "/a~1b~0c",
       "unknown field \"a/b~c\""},
      {"unknown record field", As::kScene, WithFields(R"("home": {"wiat": 1})"), kF + "/home/wiat",
       "unknown field \"wiat\" of TestMover.home"},
      {"bool from a number", As::kScene, WithFields(R"("loop": 1)"), kF + "/loop", "expected true or false"},
      {"int from a fraction", As::kScene, WithFields(R"("laps": 2.5)"), kF + "/laps",
       "expected an integer, got a fractional number"},
      {"int from a string", As::kScene, WithFields(R"("laps": "3")"), kF + "/laps", "expected an integer, got a string"},
      {"int out of range", As::kScene, WithFields(R"("laps": 3000000000)"), kF + "/laps", "expected an integer"},
      {"float from a string", As::kScene, WithFields(R"("speed": "fast")"), kF + "/speed", "expected a number"},
      {"float out of range", As::kScene, WithFields(R"("speed": 1e39)"), kF + "/speed", "within float range"},
      {"string from a number", As::kScene, WithFields(R"("label": 5)"), kF + "/label", "expected a string"},
      {"vector too long", As::kScene, WithFields(R"("offset": [1, 2, 3, 4])"), kF + "/offset", "expected [x, y, z]"},
      {"colour too short", As::kScene, WithFields(R"("tint": [1, 2])"), kF + "/tint", "expected a colour"},
      {"colour object without g", As::kScene, WithFields(R"("tint": {"r": 1, "b": 1})"), kF + "/tint",
       "missing key \"g\""},
      {"unknown enum name", As::kScene, WithFields(R"("mood": "Furious")"), kF + "/mood",
       "expected one of \"Calm\", \"Angry\", \"Asleep\", got \"Furious\""},
      {"enum from a number", As::kScene, WithFields(R"("mood": 1)"), kF + "/mood", "got an integer"},
      {"array from an object", As::kScene, WithFields(R"("steps": {})"), kF + "/steps", "expected an array"},
      {"bad array element", As::kScene, WithFields(R"("steps": [1, "x"])"), kF + "/steps/1", "expected an integer"},
      {"bad field in a record in an array", As::kScene, WithFields(R"("route": [{}, {"at": "here"}])"),
       kF + "/route/1/at", "expected [x, y, z]"},
      {"record from an array", As::kScene, WithFields(R"("home": [])"), kF + "/home", "expected an object of fields"},
      {"reference from a number", As::kScene, WithFields(R"("target": 5)"), kF + "/target",
       "expected an object path (a string) or null"},
      {"dangling reference", As::kScene, WithFields(R"("target": "Early/Nobody")"), kF + "/target",
       "dangling reference: no object at 'Early/Nobody'"},
      {"component reference to an object without one", As::kScene, WithFields(R"("gun": "Early/Kid")"), kF + "/gun",
       "'Early/Kid' has no component of the type this reference needs"},
      {"unknown template", As::kScene, WithFields(R"("spawn": "template:Ghost")"), kF + "/spawn",
       "unknown template 'Ghost'"},
      {"missing object in a template", As::kScene, WithFields(R"("spawn": "template:Shot/Nope")"), kF + "/spawn",
       "template 'Shot' has no object at 'Nope'"},
      {"objects nested too deep", As::kScene,
       [] {
         // Each level opens an object and an array, so 200 levels with the leaf, the scene object
         // and its objects array nest 403 deep. That is under the reader's 576, so the limit of
         // 128 on objects is the one that trips.
         std::string s;
         for (int i = 0; i < 200; ++i) s += R"({"name": "n", "children": [)";
         s += R"({"name": "leaf"})";
         for (int i = 0; i < 200; ++i) s += "]}";
         return Scene(s);
       }(),
       "/objects/1/children/0", "nested deeper than 128"},
      {"template name missing", As::kTemplate, R"({"root": {"name": "R"}})", "(top level)", "missing key \"template\""},
      {"template root missing", As::kTemplate, R"({"template": "T"})", "(top level)", "missing key \"root\""},
      {"template root not an object", As::kTemplate, R"({"template": "T", "root": []})", "/root",
       "expected an object {\"name\": ...}"},
      {"template already loaded", As::kTemplate, R"({"template": "Shot", "root": {"name": "Shot"}})", "/template",
       "a template named 'Shot' is already loaded"},
      {"template path written from its root's name", As::kTemplate,
       R"({"template": "T", "root": {"name": "T", "children": [{"name": "Arm"}],
           "components": [{"type": "TestMover", "fields": {"target": "T/Arm"}}]}})",
       "/root/components/0/fields/target", "relative to its root"},
      {"template with an unknown type in a child", As::kTemplate,
       R"({"template": "T", "root": {"name": "T", "children": [{"name": "A", "components": [{"type": "Nope"}]}]}})",
       "/root/children/0/components/0/type", "unknown component type"},
  };
}

struct BrokenFiles : SceneTest, testing::WithParamInterface<BrokenCase> {
  void SetUp() override {
    SceneTest::SetUp();
    // The rows about an already loaded template and a missing object inside a template run against
    // Shot. Its own file name keeps this load out of the broken.json count.
    ASSERT_TRUE(loader.LoadTemplateText(R"({"template": "Shot", "root": {"name": "Shot"}})", "Shot.json"));
    // Gives the world something to lose: if it were empty, a failure that wiped it would look like
    // one that left it alone.
    w.CreateObject("AlreadyHere");
    w.log().Clear();
  }
};

TEST_P(BrokenFiles, FailWithOneMessageAndLeaveTheWorldAsItWas) {
  const BrokenCase& c = GetParam();
  size_t before = w.ObjectCount();
  SceneLoadResult r = c.as == As::kScene ? loader.LoadSceneText(c.text, "broken.json")
                                         : loader.LoadTemplateText(c.text, "broken.json");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.error, StartsWith("broken.json: " + c.where));
  EXPECT_THAT(r.error, HasSubstr(c.expected));
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  EXPECT_TRUE(r.roots.empty());
  // The failure is returned in r.error and also logged, but once: a second report from an outer
  // step would make this 2.
  EXPECT_EQ(w.log().Count("broken.json"), 1u);
  EXPECT_EQ(w.ObjectCount(), before);
  // Rows built by Scene() hold a valid TestMover ahead of the fault, and nothing may be woken
  // before the whole document is accepted.
  EXPECT_EQ(Mover::awakes, 0);
  // The template rows with a missing or faulty root are named T, so a template registered before
  // its root was checked would be found here.
  EXPECT_EQ(loader.FindTemplate("T"), nullptr);
  // Lets work put off until the next frame take effect, so objects queued by a half-load would
  // change the count checked again below.
  w.Frame();
  EXPECT_EQ(w.ObjectCount(), before);
  EXPECT_EQ(w.Find("Early"), nullptr);
  EXPECT_NE(w.Find("AlreadyHere"), nullptr);
}

// ParamName turns the label into the test's name. gtest requires these names to be unique within
// the suite, so two rows must not share a label.
INSTANTIATE_TEST_SUITE_P(All, BrokenFiles, testing::ValuesIn(Cases()),
                         [](const auto& info) { return test_names::ParamName(info.param.label); });

// The reader stops a document at its nesting depth or value count before building it, and
// names the exact place it stopped at.
TEST_F(SceneTest, JsonPastTheReadersLimitsIsRefusedWhereItStops) {
  struct Case {
    const char* label;
    std::string text;
    std::string error;
  };
  // The scene object is level 1 and the first array, at /x, is level 2. The 576th array is
  // therefore level 577, the first one refused, and its place is /x followed by 575 times /0.
  std::string deepAt = "/x";
  for (int i = 0; i < 575; ++i) deepAt += "/0";
  // Keys count as well as values: the scene object, two keys, "S" and the outer array make 5.
  // Element 262138 is then number 262144, still allowed, and element 262139 goes over.
  std::string many = R"({"scene": "S", "x": [)";
  // Empty lists: each counts as it opens, so the count also stops at an opening bracket.
  for (int i = 0; i < 262140; ++i) many += "[],";
  many += "[]]}";
  // The count passes its limit at a key: the place is still the last key read before it.
  std::string keys = R"({"x": [{)";
  // The object, key x, the array and the inner object make 4, and each pair adds 2. Up to a131069
  // that is 4 + 2 * 131070 = 262144, so key a131070 goes over.
  for (int i = 0; i <= 131070; ++i) keys += (i ? ", \"a" : "\"a") + std::to_string(i) + "\": 0";
  keys += "}]}";
  // The last row sits exactly on the depth limit, 575 arrays inside one object. It passes the
  // reader and is refused later for its unknown key, which shows that 576 levels are still
  // accepted.
  const Case cases[] = {
      {"more values than its count, at a key", keys, "broken.json: /x/0/a131069: more than 262144 values in one file"},
      {"nested deeper than its depth", R"({"scene": "S", "x": )" + std::string(600, '[') + std::string(600, ']') + "}",
       "broken.json: " + deepAt + ": nested deeper than 576 levels"},
      {"more values than its count", many, "broken.json: /x/262139: more than 262144 values in one file"},
      {"within both", R"({"scene": "S", "x": )" + std::string(575, '[') + std::string(575, ']') + "}",
       "broken.json: /x: unknown key \"x\" (expected one of: scene, buildIndex, objects)"},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = loader.LoadSceneText(c.text, "broken.json");
    EXPECT_FALSE(r) << c.label;
    EXPECT_EQ(r.error, c.error) << c.label;
  }
}

// With a file on disk, the path as passed in takes the place that the broken.json label has in the
// text tests.
TEST_F(SceneTest, AMissingFileNamesItself) {
  auto r = loader.LoadScene("/nonexistent/Level.json");
  EXPECT_FALSE(r);
  EXPECT_THAT(r.error, StartsWith("/nonexistent/Level.json: "));
  EXPECT_THAT(r.error, HasSubstr("cannot open"));
  EXPECT_FALSE(loader.LoadTemplate("/nonexistent/T.json"));
}

TEST_F(SceneTest, ABrokenSceneBodyFailsItsSwitchAndLeavesAnEmptyScene) {
  TempFolder dir;
  auto file = dir.Write("Broken.json", R"({"scene": "Broken", "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Nope"}]}]})");
  ASSERT_TRUE(loader.RegisterSceneFile(file)) << "the header alone is fine";
  // True although the body cannot be built: the failure shows only in the log and in the empty
  // scene after the frame.
  ASSERT_TRUE(w.LoadScene("Broken"));
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Broken");
  // Object A is valid and comes before the fault, yet it is not kept. The scene's name has still
  // changed, so a failed build does not go back to the previous scene.
  EXPECT_EQ(w.ObjectCount(), 0u);
  EXPECT_TRUE(w.log().Contains("Broken.json: /objects/1/components/0/type: unknown component type \"Nope\""));
  EXPECT_TRUE(w.log().Contains("failed to build"));
}

TEST_F(SceneTest, RegisteringRefusesBadHeadersAndClashes) {
  TempFolder dir;
  auto menu = dir.Write("Menu.json", R"({"scene": "Menu", "buildIndex": 0})");
  // Takes Menu's name with a free build index, so only the name can be refused. Clash is the
  // reverse: a free name with index 0 already taken.
  auto other = dir.Write("Other.json", R"({"scene": "Menu", "buildIndex": 1})");
  auto clash = dir.Write("Clash.json", R"({"scene": "Clash", "buildIndex": 0})");
  auto bad = dir.Write("Bad.json", R"({"scene": 4})");
  ASSERT_TRUE(loader.RegisterSceneFile(menu));
  EXPECT_TRUE(loader.RegisterSceneFile(menu)) << "the same file again is fine";
  auto r = loader.RegisterSceneFile(other);
  EXPECT_THAT(r.error, HasSubstr("Other.json: /scene: a scene named 'Menu' is already registered from"));
  r = loader.RegisterSceneFile(clash);
  EXPECT_THAT(r.error, HasSubstr("Clash.json: /buildIndex: build position 0 is already taken by scene 'Menu'"));
  r = loader.RegisterSceneFile(bad);
  EXPECT_THAT(r.error, HasSubstr("Bad.json: /scene: expected a non-empty string"));
  // A refused file leaves no entry, and registering Menu twice adds no second one.
  EXPECT_FALSE(w.HasScene("Clash"));
  EXPECT_EQ(w.sceneCount(), 1);
}

}  // namespace
}  // namespace recess::test
