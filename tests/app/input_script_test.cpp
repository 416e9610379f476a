#include <gtest/gtest.h>

#include "tests/support/param_name.h"
#include "app/input_script.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace recess {
namespace {

struct BadLine {
  const char* text;
  const char* expected;  // part of the message
};
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.text; }
class InputScriptRejects : public testing::TestWithParam<BadLine> {};

TEST_P(InputScriptRejects, NamingFileAndLine) {
  auto r = ParseInputScript(std::string("10 press space\n") + GetParam().text + "\n", "run.input");
  EXPECT_TRUE(r.commands.empty());
  EXPECT_NE(r.error.find("run.input:2: "), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(GetParam().expected), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Lines, InputScriptRejects,
                         testing::Values(BadLine{"x press a", "frame number"}, BadLine{"0 press a", "frame number"},
                                         BadLine{"5", "command"}, BadLine{"5 jump", "unknown command"},
                                         BadLine{"5 press", "FRAME press NAME"},
                                         BadLine{"5 pointer 1 2 sideways", "\"down\" or \"up\""},
                                         BadLine{"5 tap one 2", "numbers"}),
                         [](const auto& info) { return test_names::ParamName(info.param.text); });

TEST(InputScript, CommandsTakeEffectInTheFrameTheyName) {
  World w;
  auto& input = w.Get<Input>();
  auto& player = w.Get<InputScriptPlayer>();
  auto& okObj = w.CreateObject("OkButton");
  auto* ok = okObj.AddComponent<Button>();
  auto r = ParseInputScript("# a comment\n3 press space\n5 release space\n4 click OkButton\n6 click Missing\n", "s");
  ASSERT_TRUE(r.error.empty()) << r.error;
  player.SetScript(r.commands);

  std::vector<uint64_t> downFrames, upFrames;
  for (int i = 0; i < 7; ++i) {
    w.Frame();
    if (input.GetKeyDown("space")) downFrames.push_back(w.time().frameCount());
    if (input.GetKeyUp("space")) upFrames.push_back(w.time().frameCount());
    if (w.time().frameCount() == 3) {
      EXPECT_EQ(ok->clickCount(), 0);
    }
  }
  EXPECT_EQ(downFrames, (std::vector<uint64_t>{3}));
  EXPECT_EQ(upFrames, (std::vector<uint64_t>{5}));
  EXPECT_EQ(ok->clickCount(), 1);
  EXPECT_TRUE(w.log().Contains("no active button named \"Missing\""));
  EXPECT_TRUE(player.finished());
}

}  // namespace
}  // namespace recess
