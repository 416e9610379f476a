// Content folders: templates first, scenes registered by name and build position and built on
// each switch; and the check that reports every broken file.

#include <gmock/gmock.h>

#include <sstream>

#include "fixtures.h"

namespace recess::test {
namespace {

using testing::HasSubstr;

// "Aa" sorts first but needs "Zz": the loader must not depend on file order.
void WriteGoodContent(const TempFolder& dir) {
  dir.Write("prefabs/Aa.json", R"({"template": "Aa", "root": {"name": "Aa", "components": [
      {"type": "TestMover", "fields": {"spawn": "template:Zz"}}]}})");
  dir.Write("prefabs/Zz.json", R"({"template": "Zz", "root": {"name": "Zz"}})");
  // Game.json sorts before Menu.json but asks for position 1, so positions that followed file
  // order would come out swapped.
  dir.Write("scenes/Game.json", R"({"scene": "Game", "buildIndex": 1, "objects": [
      {"name": "Spawner", "components": [{"type": "TestMover", "fields": {"spawn": "template:Aa"}}]}]})");
  dir.Write("scenes/Menu.json", R"({"scene": "Menu", "buildIndex": 0, "objects": [{"name": "Title"}]})");
  // Sorts first among the scenes and gives no position. Handing it one at once would use up 0,
  // which Menu asks for, so it has to wait and ends up at 2.
  dir.Write("scenes/Extra.json", R"({"scene": "Extra", "objects": [{"name": "Bonus"}]})");
}

TEST_F(SceneTest, ContentFolderLoadsTemplatesAndRegistersScenesByPosition) {
  TempFolder dir;
  WriteGoodContent(dir);
  ContentReport report = loader.LoadContent(dir.path());
  EXPECT_TRUE(report) << testing::PrintToString(report.errors);
  EXPECT_EQ(report.templates, 2);
  EXPECT_EQ(report.scenes, 3);
  EXPECT_EQ(w.log().Lines().size(), 0u) << "a template waiting for another one is not an error";
  ASSERT_NE(loader.FindTemplate("Aa"), nullptr);
  // Compares pointers: the reference leads to the loaded template itself, not to a copy of it.
  EXPECT_EQ(loader.FindTemplate("Aa")->GetComponent<Mover>()->spawn.get(), loader.FindTemplate("Zz"));
  // The two are the roots of Aa and Zz, since objects of templates are counted too.
  EXPECT_EQ(w.ObjectCount(), 2u) << "scenes are not built until switched to";

  ASSERT_TRUE(w.LoadScene(0));
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Menu");
  EXPECT_NE(w.Find("Title"), nullptr);
  ASSERT_TRUE(w.LoadScene(2));
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Extra") << "a scene without a position takes the next free one";
  ASSERT_TRUE(w.LoadScene("Game"));
  w.Frame();
  EXPECT_EQ(w.activeSceneBuildIndex(), 1);
  // Title belonged to Menu, two switches ago, and must not have been carried along.
  EXPECT_EQ(w.Find("Title"), nullptr);
  SceneObject* spawner = w.Find("Spawner");
  ASSERT_NE(spawner, nullptr);
  EXPECT_EQ(spawner->GetComponent<Mover>()->spawn.get(), loader.FindTemplate("Aa"));
}

TEST_F(SceneTest, EachSwitchBuildsFromTheDocumentReadAtRegistration) {
  TempFolder dir;
  auto file = dir.Write("Level.json", R"({"scene": "Level", "objects": [{"name": "Old"}]})");
  ASSERT_TRUE(loader.RegisterSceneFile(file));
  // The file changes and then goes: switches neither read nor parse it again.
  dir.Write("Level.json", R"({"scene": "Level", "objects": [{"name": "New"}, {"name": "Newer"}]})");
  // The first pass runs with the file rewritten and the second with it deleted. Finding Old both
  // times shows that the scene comes from the document kept since registration.
  for (int i = 0; i < 2; ++i) {
    w.LoadScene("Level");
    w.Frame();
    EXPECT_NE(w.Find("Old"), nullptr);
    EXPECT_EQ(w.Find("New"), nullptr);
    EXPECT_EQ(w.ObjectCount(), 1u);
    // On the second pass the file is already gone; remove() then returns false and does not throw.
    std::filesystem::remove(file);
  }
}

TEST_F(SceneTest, ContentFolderSkipsBrokenFilesAndReportsEach) {
  TempFolder dir;
  WriteGoodContent(dir);
  // Loop1 and Loop2 each need the other, so neither can be loaded first. The loader has to give up
  // on both and report each, rather than wait forever.
  dir.Write("prefabs/Loop1.json", R"({"template": "Loop1", "root": {"name": "L", "components": [
      {"type": "TestMover", "fields": {"spawn": "template:Loop2"}}]}})");
  dir.Write("prefabs/Loop2.json", R"({"template": "Loop2", "root": {"name": "L", "components": [
      {"type": "TestMover", "fields": {"spawn": "template:Loop1"}}]}})");
  // Valid JSON with neither key, so it cannot be taken for a scene or a template.
  dir.Write("notes.json", R"({"todo": []})");
  ContentReport report = loader.LoadContent(dir.path());
  // The counts cover what loaded, so the good files are unaffected by the three broken ones beside
  // them.
  EXPECT_EQ(report.templates, 2);
  EXPECT_EQ(report.scenes, 3);
  // Unordered, so the test does not depend on the order in which files are visited or retried.
  EXPECT_THAT(report.errors, testing::UnorderedElementsAre(HasSubstr("Loop1.json: /root/components/0/fields/spawn: unknown template 'Loop2'"),
                                                           HasSubstr("Loop2.json: /root/components/0/fields/spawn: unknown template 'Loop1'"),
                                                           HasSubstr("notes.json: (top level): expected an object with a \"scene\" or a \"template\" key")));
  EXPECT_EQ(w.log().Lines().size(), 3u);
  EXPECT_EQ(loader.FindTemplate("Loop1"), nullptr);
}

// A plain TEST without the fixture: CheckScenes is given only a folder and a stream, so the
// component types are registered here by hand.
TEST(CheckScenes, ReportsEveryBrokenFileOnItsOwnLine) {
  RegisterTestComponents();
  TempFolder dir;
  dir.Write("scenes/Good.json", R"({"scene": "Good", "objects": [{"name": "A", "components": [{"type": "TestMover"}]}]})");
  dir.Write("scenes/Typo.json", R"({"scene": "Typo", "objects": [{"name": "A", "components": [
      {"type": "TestMover", "fields": {"sped": 1}}]}]})");
  // Stops where a value is due, so the error gives a line and column instead of a pointer.
  dir.Write("prefabs/Cut.json", R"({"template": "Cut", "root": {"name": )");
  // The counter is static and may still hold wakes from earlier tests in this process.
  Mover::awakes = 0;
  std::ostringstream out;
  // Two files are broken and the result is still 1: it says that something failed, not how many.
  EXPECT_EQ(CheckScenes(dir.path(), out), 1);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Exactly two lines, so Good.json adds none and no summary follows the errors.
  EXPECT_THAT(lines, testing::UnorderedElementsAre(
                         HasSubstr("Typo.json: /objects/0/components/0/fields/sped: unknown field \"sped\""),
                         HasSubstr("Cut.json: line 1, column")));
  EXPECT_EQ(Mover::awakes, 0) << "checking builds scenes without waking them";
}

TEST(CheckScenes, GoodFolderGetsASummary) {
  RegisterTestComponents();
  TempFolder dir;
  WriteGoodContent(dir);
  std::ostringstream out;
  EXPECT_EQ(CheckScenes(dir.path(), out), 0);
  std::string text = out.str();
  EXPECT_THAT(text, HasSubstr("2 template(s) and 3 scene(s), no errors"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(CheckScenes, BuildsScenesFullyNotJustTheirHeaders) {
  RegisterTestComponents();
  TempFolder dir;
  // The header is valid and A has a child B but no C, so the fault appears only when the objects
  // are built and references resolved.
  dir.Write("Deep.json", R"({"scene": "Deep", "objects": [{"name": "A", "children": [{"name": "B",
      "components": [{"type": "TestMover", "fields": {"target": "A/C"}}]}]}]})");
  std::ostringstream out;
  EXPECT_EQ(CheckScenes(dir.path(), out), 1);
  EXPECT_THAT(out.str(), HasSubstr("Deep.json: /objects/0/children/0/components/0/fields/target: dangling reference"));
}

TEST(CheckScenes, AMissingFolderIsAnError) {
  std::ostringstream out;
  EXPECT_EQ(CheckScenes("/nonexistent/content", out), 1);
  EXPECT_THAT(out.str(), HasSubstr("/nonexistent/content: not a folder"));
}

}  // namespace
}  // namespace recess::test
