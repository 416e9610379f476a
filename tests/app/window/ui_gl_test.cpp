// How the UI's draw lists are split between the flat and the textured program, checked on
// lists ImGui builds itself, without a display.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/window/ui_gl.h"

namespace recess::window {
namespace {

class UiRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1280, 720};
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas: its white pixel is known
    io.Fonts->SetTexID(atlas);
    ImGui::NewFrame();
    list = ImGui::GetBackgroundDrawList();
  }
  void TearDown() override {
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }
  // Runs of the list's only command: what UiGl would draw, in order.
  std::vector<UiRun> Runs() {
    const ImDrawCmd& cmd = list->CmdBuffer.back();
    std::vector<UiRun> runs;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    SplitFlatRuns(*list, cmd.IdxOffset, cmd.ElemCount, cmd.GetTexID() == atlas, white.x, white.y, runs);
    return runs;
  }
  std::string Kinds(const std::vector<UiRun>& runs) {
    std::string s;
    for (const UiRun& r : runs) s += r.opaque ? 'O' : r.flat ? 'F' : 'T';
    return s;
  }
  ImTextureID atlas = reinterpret_cast<ImTextureID>(intptr_t(7));
  ImDrawList* list = nullptr;
};

// Shapes, text between them and smoothed edges: the shapes need no texture, the glyphs do,
// and the order stays that of the list, so a panel drawn after a text still covers it.
TEST_F(UiRuns, ShapesAndTextAlternateInTheirOwnOrder) {
  const size_t before = list->CmdBuffer.size();
  list->AddRectFilled({10, 10}, {200, 60}, IM_COL32(40, 80, 200, 255), 8);
  list->AddText({20, 20}, IM_COL32_WHITE, "Play");
  list->AddCircleFilled({300, 300}, 40, IM_COL32(255, 255, 255, 40), 24);
  list->AddRect({10, 10}, {200, 60}, IM_COL32(255, 255, 255, 90), 8, 0, 1.5f);
  list->AddText({20, 100}, IM_COL32_WHITE, "Quit");
  ASSERT_EQ(list->CmdBuffer.size(), before) << "one command: one texture, one clip rectangle";
  std::vector<UiRun> runs = Runs();
  // The panel's inside covers what is under it; its smoothed rim fades out and blends.
  EXPECT_EQ(Kinds(runs), "OFTFT");
  const ImDrawCmd& cmd = list->CmdBuffer.back();
  unsigned next = cmd.IdxOffset;
  for (const UiRun& r : runs) {
    EXPECT_EQ(r.first, next) << "runs follow one another without a gap";
    EXPECT_EQ(r.count % 3, 0u);
    next += r.count;
  }
  EXPECT_EQ(next, cmd.IdxOffset + cmd.ElemCount) << "every triangle is drawn";
  // "Play" is four glyphs, two triangles each.
  EXPECT_EQ(runs[2].count, 4u * 6u);
}

// Only a shape opaque at every corner is drawn unblended: one see-through corner (a fade) or a
// see-through colour blends, and so does text, whose glyphs' edges fade in the atlas.
TEST_F(UiRuns, OnlyWhollyOpaqueShapesSkipBlending) {
  list->Flags &= ~ImDrawListFlags_AntiAliasedFill;  // no rim: each shape is one run
  struct Case {
    const char* what;
    ImU32 topLeft, topRight, bottomRight, bottomLeft;
    const char* kinds;
  } cases[] = {
      {"opaque", IM_COL32(40, 80, 200, 255), IM_COL32(40, 80, 200, 255), IM_COL32(40, 80, 200, 255),
       IM_COL32(40, 80, 200, 255), "O"},
      {"nearly opaque", IM_COL32(40, 80, 200, 254), IM_COL32(40, 80, 200, 254), IM_COL32(40, 80, 200, 254),
       IM_COL32(40, 80, 200, 254), "F"},
      {"one corner fades", IM_COL32(0, 0, 0, 255), IM_COL32(0, 0, 0, 255), IM_COL32(0, 0, 0, 0),
       IM_COL32(0, 0, 0, 255), "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->_ResetForNewFrame();
    list->PushClipRectFullScreen();
    list->PushTextureID(atlas);
    list->AddRectFilledMultiColor({10, 10}, {200, 60}, c.topLeft, c.topRight, c.bottomRight, c.bottomLeft);
    EXPECT_EQ(Kinds(Runs()), c.kinds);
  }
  list->_ResetForNewFrame();
  list->PushClipRectFullScreen();
  list->PushTextureID(atlas);
  list->AddText({20, 20}, IM_COL32_WHITE, "Go");
  list->AddRectFilled({10, 10}, {200, 60}, IM_COL32(40, 80, 200, 255));
  EXPECT_EQ(Kinds(Runs()), "TO") << "opaque white text still samples and blends its glyphs";
}

// A picture of its own (a sprite) samples its texture even where a corner's coordinates
// happen to match the atlas's white pixel.
TEST_F(UiRuns, ASpriteAlwaysSamplesItsTexture) {
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  list->AddImage(reinterpret_cast<ImTextureID>(intptr_t(9)), {0, 0}, {64, 64}, white, white);
  const ImDrawCmd* image = nullptr;
  for (const ImDrawCmd& c : list->CmdBuffer)
    if (c.GetTexID() == reinterpret_cast<ImTextureID>(intptr_t(9))) image = &c;
  ASSERT_NE(image, nullptr);
  const ImDrawCmd& cmd = *image;
  ASSERT_EQ(cmd.ElemCount, 6u);
  std::vector<UiRun> runs;
  SplitFlatRuns(*list, cmd.IdxOffset, cmd.ElemCount, cmd.GetTexID() == atlas, white.x, white.y, runs);
  EXPECT_EQ(Kinds(runs), "T");
}

}  // namespace
}  // namespace recess::window
