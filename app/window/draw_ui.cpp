#include "app/window/draw_ui.h"

#include <GLES3/gl3.h>
#include <imgui.h>
#include <imgui_internal.h>  // the path's points, IM_PI
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window/draw_scene.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/packages/character.h"
#include "platform/packages/dialogue.h"
#include "platform/packages/minimap.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace recess::window {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Must stay in ascending order, since FontFor takes the first size that is large enough: 24 px
// text uses the 36 font, and text above 72 px stretches the last one.
constexpr float kFontSizes[3] = {20, 36, 72};  // baked sizes; drawn sizes pick the next one up

// Dimming scales the colour but leaves alpha alone, so a disabled button turns darker instead of
// see-through.
ImU32 Rgba(Color c, float dim = 1) {
  return ImGui::ColorConvertFloat4ToU32({c.r * dim, c.g * dim, c.b * dim, c.a});
}

// The words of `text` in lines no wider than `width` at this font and size.
std::vector<std::string> Wrap(ImFont* font, float size, const std::string& text, float width) {
  // Greedy: words join the line until the next would pass the width. A single word wider than the
  // width keeps its own line and overflows, which Painter::Text answers by shrinking the font. The
  // outer loop runs while start <= size, so empty text gives one empty line and "a\n" gives "a"
  // and an empty line.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      std::string tryLine = line.empty() ? word : line + " " + word;
      if (!line.empty() && font->CalcTextSizeA(size, FLT_MAX, 0, tryLine.c_str()).x > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = tryLine;
      }
      if (sp == std::string::npos) break;
      i = sp + 1;
    }
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Fills the convex outline in `dl`'s path (then cleared) as ImGui would, smoothed edge and
// all, but cut into bands across it from its top down instead of a fan from one corner: a
// software rasteriser shades every 4x4 block a triangle touches, and a fan's slivers all touch
// the blocks round their common corner, many times over.
void FillPath(ImDrawList& dl, ImU32 col) {
  const int n = dl._Path.Size;
  // Nothing to fill, but the path must still be cleared or its points would join the next shape's
  // outline.
  if (n < 3 || (col & IM_COL32_A_MASK) == 0) {
    dl.PathClear();
    return;
  }
  const ImVec2* p = dl._Path.Data;
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  const bool smooth = (dl.Flags & ImDrawListFlags_AntiAliasedFill) != 0;
  // Which way round the outline goes decides which side of an edge is outside.
  float area = 0;
  // Twice the signed area. For the square (0,0), (1,0), (1,1), (0,1) the sum is 2, so out is 1 and
  // the top edge gets the normal (0,-1), which points up and out of the square.
  for (int i = 0, j = n - 1; i < n; j = i++) area += (p[j].x - p[i].x) * (p[j].y + p[i].y);
  const float out = area < 0 ? -1.0f : 1.0f;
  // Kept between calls to reuse their memory. The inner ring starts as the outline itself, which
  // is what gets drawn when smoothing is off.
  thread_local std::vector<ImVec2> inner, outer, normals;
  inner.assign(p, p + n);
  if (smooth) {
    // Each corner moves half a pixel in and out along its two edges' mean normal.
    normals.resize(size_t(n));
    outer.resize(size_t(n));
    for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
      float dx = p[i1].x - p[i0].x, dy = p[i1].y - p[i0].y, len2 = dx * dx + dy * dy;
      // Two equal neighbouring points make an edge without length; it keeps a zero normal instead
      // of dividing by zero.
      if (len2 > 0) {
        const float inv = 1 / std::sqrt(len2);
        dx *= inv;
        dy *= inv;
      }
      normals[size_t(i0)] = {dy * out, -dx * out};
    }
    const float half = dl._FringeScale * 0.5f;
    for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
      float mx = (normals[size_t(i0)].x + normals[size_t(i1)].x) * 0.5f, my = (normals[size_t(i0)].y + normals[size_t(i1)].y) * 0.5f;
      // Dividing the mean normal by its squared length moves both edges by the same half pixel. At
      // a right angle the normals (0,-1) and (1,0) average to (0.5,-0.5), d2 is 0.5, and the
      // result (1,-1) shifts the corner by half a pixel on each axis. The cap of 100 keeps a very
      // sharp corner from shooting far out.
      const float d2 = mx * mx + my * my;
      if (d2 > 0.000001f) {
        const float inv2 = std::min(1 / d2, 100.0f);
        mx *= inv2;
        my *= inv2;
      }
      inner[size_t(i1)] = {p[i1].x - mx * half, p[i1].y - my * half};
      outer[size_t(i1)] = {p[i1].x + mx * half, p[i1].y + my * half};
    }
  }
  // A convex outline of n corners takes n - 2 triangles, and smoothing adds two more per edge.
  // Eight smoothed corners need 16 vertices and 18 + 48 = 66 indices. These counts must match
  // exactly what is written below, as PrimReserve grows the buffers by them.
  const int vertices = smooth ? 2 * n : n, indices = (n - 2) * 3 + (smooth ? n * 6 : 0);
  dl.PrimReserve(indices, vertices);
  // Read after PrimReserve, which may start a new vertex offset, and before the writes, which
  // advance the counter. The inner ring takes vertices 0 to n - 1 from here and the transparent
  // outer ring n to 2n - 1.
  const auto base = ImDrawIdx(dl._VtxCurrentIdx);
  for (int i = 0; i < n; ++i) dl.PrimWriteVtx(inner[size_t(i)], uv, col);
  if (smooth)
    for (int i = 0; i < n; ++i) dl.PrimWriteVtx(outer[size_t(i)], uv, col & ~IM_COL32_A_MASK);
  auto tri = [&](int a, int b, int c) {
    dl.PrimWriteIdx(ImDrawIdx(base + a));
    dl.PrimWriteIdx(ImDrawIdx(base + b));
    dl.PrimWriteIdx(ImDrawIdx(base + c));
  };
  // From the topmost corner down both sides at once, always taking the higher next corner.
  int top = 0;
  for (int i = 1; i < n; ++i)
    if (p[i].y < p[top].y) top = i;
  // a walks forwards and b backwards round the outline, and the edge between them is the lower
  // side of what is filled so far. Each step adds one triangle below it, until the two meet.
  int a = (top + 1) % n, b = (top + n - 1) % n;
  tri(top, a, b);
  while ((a + 1) % n != b) {
    const int na = (a + 1) % n, nb = (b + n - 1) % n;
    // Both sides have reached the same last corner, so one triangle closes the shape.
    if (na == nb) {
      tri(a, b, na);
      break;
    }
    if (p[na].y <= p[nb].y) {
      tri(a, b, na);
      a = na;
    } else {
      tri(a, b, nb);
      b = nb;
    }
  }
  if (smooth)
    for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
      tri(i0, i1, n + i1);
      tri(i0, n + i1, n + i0);
    }
  dl.PathClear();
}

// AddRectFilled and AddCircleFilled with the same outlines, filled by FillPath.
void FillRect(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 col, float rounding, ImDrawFlags flags = 0) {
  if (rounding < 0.5f) {
    dl.AddRectFilled(a, b, col);  // two triangles already
    return;
  }
  dl.PathRect(a, b, rounding, flags);
  FillPath(dl, col);
}

void FillCircle(ImDrawList& dl, ImVec2 c, float r, ImU32 col, int segments = 0) {
  if (r < 0.5f) return;
  if (segments <= 0) {
    dl._PathArcToFastEx(c, r, 0, IM_DRAWLIST_ARCFAST_SAMPLE_MAX, 0);
    // The arc's last sample falls on its first, so it is dropped to leave no doubled corner.
    dl._Path.Size--;
  } else {
    // Stops one segment short of the full turn for the same reason: 16 segments take 15 steps over
    // 15/16 of the circle, giving 16 different points.
    const float last = IM_PI * 2 * float(segments - 1) / float(segments);
    dl.PathArcTo(c, r, 0, last, segments - 1);
  }
  FillPath(dl, col);
}

}  // namespace

// Draws one frame of the UI into ImGui's background list.
struct Painter {
  UiDrawer& d;
  ImDrawList* dl;
  float ppu;      // pixels per UI unit
  float screenH;  // pixels

  // A Rect's y is its bottom edge, so the top in pixels comes from y + h. With ppu 2 on a 1000 px
  // high screen, y 20 and h 130 span 700 to 960 px.
  ImVec2 Min(const Rect& r) const { return {r.x * ppu, screenH - (r.y + r.h) * ppu}; }
  ImVec2 Max(const Rect& r) const { return {(r.x + r.w) * ppu, screenH - r.y * ppu}; }
  ImVec2 Point(Vec3 p) const { return {p.x * ppu, screenH - p.y * ppu}; }

  // Bold has one baked size, used for every drawn size. When no TrueType font was loaded the
  // pointers are null and ImGui's current font is used.
  ImFont* FontFor(float px, bool bold) const {
    if (bold && d.bold_) return d.bold_;
    for (int i = 0; i < 3; ++i)
      if (d.fonts_[i] && kFontSizes[i] >= px) return d.fonts_[i];
    return d.fonts_[2] ? d.fonts_[2] : ImGui::GetFont();
  }

  void Image(const recess::Image& img, const Rect& r, float dim, bool isButton, bool fullScreen) {
    ImVec2 a = Min(r), b = Max(r);
    float fill = img.type == ImageType::Filled ? img.fillAmount() : 1.0f;
    const UiDrawer::Texture* tex = img.sprite.empty() ? nullptr : &d.Sprite(img.sprite);
    if (tex && tex->id) {
      if (img.preserveAspect && tex->w > 0 && tex->h > 0) {
        float aspect = float(tex->w) / float(tex->h), w = b.x - a.x, h = b.y - a.y;
        // Fits the picture inside the rectangle, centred. A square sprite in a 200 x 100 box is
        // limited by the height: it becomes 100 wide and moves 50 to the right.
        if (w / h > aspect) {
          float nw = h * aspect;
          a.x += (w - nw) / 2;
          b.x = a.x + nw;
        } else {
          float nh = w / aspect;
          a.y += (h - nh) / 2;
          b.y = a.y + nh;
        }
      }
      // The button's darker lower edge goes first, so that the button itself then covers all but
      // the bottom 4 px of it.
      if (isButton) dl->AddImage((ImTextureID)(intptr_t)tex->id, {a.x, a.y + 4}, {b.x, b.y + 4}, {0, 0}, {1, 1},
                                 Rgba(img.color, 0.55f * dim));
      // The rectangle and the texture coordinates are cut by the same share, so a partly filled
      // picture is revealed from the left and not squashed: 0.25 of 200 px shows its left quarter
      // in 50 px.
      b.x = a.x + (b.x - a.x) * fill;
      dl->AddImage((ImTextureID)(intptr_t)tex->id, a, b, {0, 0}, {fill, 1}, Rgba(img.color, dim));
      return;
    }
    // Panels and buttons have rounded corners; a cover over the whole screen has the screen's.
    float rounding = fullScreen ? 0 : std::min(12.0f * ppu, std::min(b.x - a.x, b.y - a.y) * 0.25f);
    if (img.type == ImageType::Filled) {
      // A bar: its whole length dark, the filled part in its colour.
      Color track{img.color.r * 0.25f, img.color.g * 0.25f, img.color.b * 0.25f, 0.6f};
      FillRect(*dl, a, b, Rgba(track), rounding);
      if (fill > 0) FillRect(*dl, a, {a.x + (b.x - a.x) * fill, b.y}, Rgba(img.color, dim), rounding);
      return;
    }
    if (isButton) {
      // The darker copy 4 px lower shows only below an opaque button: just that strip is
      // drawn, tall enough for its rounded corners (every pixel filled costs).
      const float top = img.color.a >= 1 ? std::max(a.y + 4, b.y - rounding - 2) : a.y + 4;
      FillRect(*dl, {a.x, top}, {b.x, b.y + 4}, Rgba(img.color, 0.5f * dim), rounding,
               top > a.y + 4 ? ImDrawFlags_RoundCornersBottom : ImDrawFlags_None);
    }
    FillRect(*dl, a, b, Rgba(img.color, dim), rounding);
  }

  void Slider(const recess::Slider& s, const recess::Image* fillImage, const Rect& r, float dim) {
    ImVec2 a = Min(r), b = Max(r);
    // An empty or reversed range reads as 0 instead of dividing by zero. The clamp after it keeps
    // the bar and the knob within the track when the value lies outside its range.
    float h = b.y - a.y, t = s.maxValue() > s.minValue() ? (s.value() - s.minValue()) / (s.maxValue() - s.minValue()) : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    Color fill = fillImage ? fillImage->color : Color{0.3f, 0.65f, 1, 1};
    float rounding = h / 2;
    FillRect(*dl, a, b, IM_COL32(20, 24, 36, 170), rounding);
    if (t > 0) FillRect(*dl, a, {a.x + (b.x - a.x) * t, b.y}, Rgba(fill, dim), rounding);
    dl->AddRect(a, b, IM_COL32(255, 255, 255, 90), rounding, 0, 1.5f);
    // Without a knob a slider that can't be moved looks like a plain progress bar.
    if (s.interactable) {
      ImVec2 knob{a.x + (b.x - a.x) * t, (a.y + b.y) / 2};
      FillCircle(*dl, knob, h * 0.75f, IM_COL32(245, 245, 250, 255));
      dl->AddCircle(knob, h * 0.75f, IM_COL32(0, 0, 0, 90), 0, 2);
    }
  }

  void Text(const recess::Text& t, const Rect& r, float unit, float dim) {
    if (t.text.empty()) return;
    ImVec2 a = Min(r), b = Max(r);
    float boxW = std::max(b.x - a.x, 1.0f), boxH = std::max(b.y - a.y, 1.0f);
    float px = float(std::max(t.fontSize, 1)) * unit * ppu;
    // Decided by the font size asked for, not by the shrunken pixel size, so shrinking a heading
    // doesn't change its weight.
    bool bold = t.fontSize >= 32;
    // Shrink until the wrapped text fits its rectangle: a text never spills onto its neighbours.
    ImFont* font = FontFor(px, bold);
    std::vector<std::string> lines;
    float lineH = 0, widest = 0;
    // Each try wraps again, because smaller letters fit more words on a line: 40 px goes to 36,
    // then 32.4. A little overflow is accepted, 10% in height and 2% in width, and below 9 px
    // shrinking stops; the clip rectangle then cuts what still sticks out.
    for (int tries = 0; tries < 24; ++tries) {
      font = FontFor(px, bold);
      lines = Wrap(font, px, t.text, boxW);
      lineH = px * 1.15f;
      widest = 0;
      for (auto& l : lines) widest = std::max(widest, font->CalcTextSizeA(px, FLT_MAX, 0, l.c_str()).x);
      if ((float(lines.size()) * lineH <= boxH * 1.1f && widest <= boxW * 1.02f) || px < 9) break;
      px *= 0.9f;
    }
    float total = float(lines.size()) * lineH;
    // Only the y of this is used. Centred lines differ in width, so each works out its own x
    // below.
    Vec3 at = AlignText({a.x, a.y, boxW, boxH}, widest, total, t.alignment);
    bool centre = t.alignment == TextAnchor::UpperCenter || t.alignment == TextAnchor::MiddleCenter;
    dl->PushClipRect({a.x - 4, a.y - 4}, {b.x + 4, b.y + 4}, true);
    float y = at.y;
    for (auto& l : lines) {
      float w = font->CalcTextSizeA(px, FLT_MAX, 0, l.c_str()).x;
      float x = centre ? a.x + (boxW - w) / 2 : a.x;
      float shadow = std::max(1.0f, px / 18);
      // The shadow's alpha follows the text's, so both fade out together.
      dl->AddText(font, px, {x + shadow, y + shadow}, IM_COL32(0, 0, 0, int(110 * t.color.a)), l.c_str());
      dl->AddText(font, px, {x, y}, Rgba(t.color, dim), l.c_str());
      y += lineH;
    }
    dl->PopClipRect();
  }

  // The stick's positions and radius are in UI units like the rectangles, so they go through the
  // same scaling and y flip.
  void Joystick(const recess::Joystick& j) {
    ImVec2 c = Point(j.startPosition()), k = Point(j.knobPosition());
    float r = j.radius * ppu;
    FillCircle(*dl, c, r, IM_COL32(255, 255, 255, 40), 48);
    dl->AddCircle(c, r, IM_COL32(255, 255, 255, 130), 48, 3);
    FillCircle(*dl, k, r * 0.42f, IM_COL32(250, 250, 255, j.dragging() ? 210 : 150), 32);
    dl->AddCircle(k, r * 0.42f, IM_COL32(0, 0, 0, 60), 32, 2);
  }
};

UiDrawer::~UiDrawer() {
  if (heard_) heard_->Unsubscribe(hearing_);
  ReleaseTextures();
}

// Needs the context that made the textures. The cache is emptied too, so a later Sprite call loads
// again instead of returning a deleted texture.
void UiDrawer::ReleaseTextures() {
  for (auto& [name, t] : sprites_)
    if (t.id) glDeleteTextures(1, &t.id);
  sprites_.clear();
}

void UiDrawer::Init(const std::string& spriteDir) {
  spriteDir_ = spriteDir;
  ImGuiIO& io = ImGui::GetIO();
  std::string regular = std::string(kFontDir) + "DejaVuSans.ttf", boldPath = std::string(kFontDir) + "DejaVuSans-Bold.ttf";
  // The error_code form makes an unreadable folder count as "no font" instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(regular, ec)) {
    ImFontConfig cfg;
    // Small sizes are sharper oversampled; the large ones are drawn near their baked size and
    // would only make the atlas (built before the first frame) four times the work.
    for (int i = 0; i < 3; ++i) {
      cfg.OversampleH = kFontSizes[i] < 30 ? 2 : 1;
      fonts_[i] = io.Fonts->AddFontFromFileTTF(regular.c_str(), kFontSizes[i], &cfg);
    }
    cfg.OversampleH = 1;
    if (std::filesystem::is_regular_file(boldPath, ec)) bold_ = io.Fonts->AddFontFromFileTTF(boldPath.c_str(), 72, &cfg);
    // All three sizes are required, or the built-in font takes over. Bold is optional, as FontFor
    // falls back to the regular sizes.
    trueType_ = fonts_[0] && fonts_[1] && fonts_[2];
  }
  if (!trueType_) {
    std::fprintf(stderr, "recess: no DejaVu Sans in %s (Debian's fonts-dejavu-core); using the built-in font\n", kFontDir);
    // Clearing the atlas destroys its fonts, so the pointers to them are dropped first.
    for (auto& f : fonts_) f = nullptr;
    bold_ = nullptr;
    io.Fonts->Clear();
    io.Fonts->AddFontDefault();
  }
}

const ImFont* UiDrawer::WorldFont() const { return fonts_[2] ? fonts_[2] : ImGui::GetFont(); }

// Failures are cached as well, as a texture with id 0. A missing file is therefore tried and
// reported once, not every frame, and callers must check the id before drawing.
const UiDrawer::Texture& UiDrawer::Sprite(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  Texture t;
  // Names are plain file names: a sprite cannot reach outside its folder.
  bool plain = !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
  std::string path = spriteDir_ + "/" + name + ".png";
  int channels = 0;
  // The 4 asks for RGBA whatever the file holds, which is the layout the upload below expects.
  unsigned char* pixels = plain ? stbi_load(path.c_str(), &t.w, &t.h, &channels, 4) : nullptr;
  if (pixels && t.w > 0 && t.h > 0 && t.w <= 4096 && t.h <= 4096) {
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // The default minifying filter wants mipmaps. None are made here, so without this line the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    std::fprintf(stderr, "recess: sprite \"%s\" not found as %s; drawn as a plain shape\n", name.c_str(), path.c_str());
    // The size may already be filled in, for instance by a picture over 4096 pixels; resetting it
    // leaves a plain "no texture" entry.
    t = {};
  }
  if (pixels) stbi_image_free(pixels);
  return sprites_.emplace(name, t).first->second;
}

namespace {

// The map in the top-right corner: the followed player in the middle, markers around it.
void DrawMinimap(Painter& p, World& world, float screenW) {
  MapController* map = world.FindComponent<MapController>();
  if (!map || !map->isActiveAndEnabled()) return;
  const float size = 170 * p.ppu, margin = 20 * p.ppu;
  ImVec2 a{screenW - margin - size, 110 * p.ppu}, b{a.x + size, a.y + size};
  ImVec2 c{(a.x + b.x) / 2, (a.y + b.y) / 2};
  FillRect(*p.dl, a, b, IM_COL32(15, 25, 20, 150), 14 * p.ppu);
  p.dl->AddRect(a, b, IM_COL32(255, 255, 255, 120), 14 * p.ppu, 0, 2);
  // Zoom 1 shows 25 metres from centre to edge and zoom 2 shows 12.5. The floor of 0.1 prevents a
  // division by zero and limits the view to 250 metres.
  const float metres = 25 / std::max(map->zoom, 0.1f);  // from the centre to the edge
  // Pixels per metre, with 8 units held back so that markers on the rim stay inside the frame. At
  // ppu 1 and zoom 1 this is 77 / 25 = 3.08, so something 50 metres away would land at 154 and is
  // pulled back to 77.
  const float k = (size / 2 - 8 * p.ppu) / metres;
  Vec3 centre = map->centre();
  auto place = [&](Vec3 w) {
    float dx = (w.x - centre.x) * k, dy = -(w.z - centre.z) * k;
    float len = std::sqrt(dx * dx + dy * dy), edge = size / 2 - 8 * p.ppu;
    if (len > edge) {  // beyond the map: on its rim, pointing the way
      dx *= edge / len;
      dy *= edge / len;
    }
    return ImVec2{c.x + dx, c.y + dy};
  };
  p.dl->PushClipRect(a, b, true);
  auto dot = [&](Vec3 w, ImU32 col, float r) { FillCircle(*p.dl, place(w), r * p.ppu, col, 16); };
  for (SceneObject* e : world.FindAllWithTag("Enemy")) dot(e->position(), IM_COL32(235, 70, 60, 255), 5);
  for (SceneObject* h : world.FindAllWithTag("homework")) dot(h->position(), IM_COL32(255, 215, 60, 255), 5);
  SceneObject* followed = map->followed();
  for (MapMarker* m : map->VisibleMarkers()) {
    // The followed object is drawn last as an arrow, on top of the dots.
    if (&m->gameObject() == followed) continue;
    dot(m->gameObject().position(), Rgba(m->color), 6);
  }
  if (followed) {
    Vec3 f = followed->forward();
    ImVec2 o = place(followed->position());
    float r = 9 * p.ppu, fx = f.x, fy = -f.z, len = std::sqrt(fx * fx + fy * fy);
    // Facing straight up or down leaves no direction on the map, so the arrow points to the top
    // instead of dividing by almost zero.
    if (len < 1e-4f) fx = 0, fy = -1, len = 1;
    fx /= len;
    fy /= len;
    // The tip lies 1.4 r ahead; the two back corners lie r behind and 0.8 r to either side, along
    // the perpendicular (-fy, fx).
    p.dl->AddTriangleFilled({o.x + fx * r * 1.4f, o.y + fy * r * 1.4f}, {o.x - fx * r - fy * r * 0.8f, o.y - fy * r + fx * r * 0.8f},
                            {o.x - fx * r + fy * r * 0.8f, o.y - fy * r - fx * r * 0.8f}, IM_COL32(60, 160, 255, 255));
  }
  p.dl->PopClipRect();
}

void DrawDialogue(Painter& p, float screenW) {
  DialogueManager* manager = DialogueManager::ins.ptr();
  Conversation* talk = manager ? manager->current() : nullptr;
  if (!talk || !talk->isRunning() || !talk->currentLine()) return;
  float w = std::min(screenW * 0.8f, 900 * p.ppu), h = 130 * p.ppu;
  // Back in UI units, because Painter takes those. At ppu 2 on a 2000 px wide screen, w is 1600
  // px, so the box is 800 units wide and starts at x 100.
  Rect box{(screenW / p.ppu - w / p.ppu) / 2, 20, w / p.ppu, h / p.ppu};
  FillRect(*p.dl, p.Min(box), p.Max(box), IM_COL32(15, 18, 30, 225), 16 * p.ppu);
  p.dl->AddRect(p.Min(box), p.Max(box), IM_COL32(255, 255, 255, 90), 16 * p.ppu, 0, 2);
  // Temporary text components, so that the dialogue gets the same wrapping, shrinking and shadow
  // as the rest of the UI.
  recess::Text speaker;
  speaker.text = talk->speaker();
  speaker.fontSize = 24;
  speaker.color = {1, 0.82f, 0.3f, 1};
  recess::Text line;
  line.text = talk->text();
  line.fontSize = 24;
  line.color = Color::White();
  recess::Text hint;
  hint.text = "tap to go on";
  hint.fontSize = 15;
  hint.color = {1, 1, 1, 0.6f};
  p.Text(speaker, {box.x + 24, box.y + box.h - 44, box.w - 48, 32}, 1, 1);
  p.Text(line, {box.x + 24, box.y + 26, box.w - 48, box.h - 72}, 1, 1);
  hint.alignment = TextAnchor::UpperLeft;
  p.Text(hint, {box.x + box.w - 130, box.y + 6, 120, 20}, 1, 1);
}

// A visible image or raw image over every pixel of the screen.
bool CoversScreen(const SceneObject& o, const Rect& r, const Rect& screen) {
  const Color* c = nullptr;
  if (auto* img = o.GetComponent<recess::Image>(); img && img->enabled()) c = &img->color;
  else if (auto* raw = o.GetComponent<RawImage>(); raw && raw->enabled()) c = &raw->color;
  // A cover faded to almost nothing doesn't count, so a finished fade no longer decides where the
  // map is drawn.
  return c && c->a > 0.01f && r.x <= screen.x && r.y <= screen.y && r.x + r.w >= screen.w && r.y + r.h >= screen.h;
}

}  // namespace

size_t PlayLayerEnd(const std::vector<UiElement>& elements, const Rect& screen) {
  for (size_t i = 0; i < elements.size(); ++i)
    if (CoversScreen(*elements[i].object, elements[i].rect, screen)) return i;
  return elements.size();
}

namespace {

// The nearest button wins, starting with the object itself, so a label deep inside a button finds
// the one it belongs to.
const Button* OwningButton(const SceneObject& o) {
  for (const SceneObject* s = &o; s; s = s->parent())
    if (auto* b = s->GetComponent<Button>()) return b;
  return nullptr;
}

}  // namespace

void UiDrawer::Draw(World& world) {
  const ImGuiIO& io = ImGui::GetIO();
  UiModel& model = world.Get<UiModel>();
  model.Build();
  Painter p{*this, ImGui::GetBackgroundDrawList(), CanvasScale(kUiReference, io.DisplaySize.x, io.DisplaySize.y),
            io.DisplaySize.y};
  // The map and the conversation line are part of the play screen: whatever covers the whole
  // screen (an open window's dim, the fade, the loading screen) lies over them.
  const Rect screen{0, 0, io.DisplaySize.x / p.ppu, io.DisplaySize.y / p.ppu};
  const std::vector<UiElement>& elements = model.elements();
  const size_t playEnd = PlayLayerEnd(elements, screen);
  if (heard_ != &world) {
    if (heard_) heard_->Unsubscribe(hearing_);
    heard_ = &world;
    hearing_ = world.AddEventListener([this](const EngineEvent& e) { juice_.Hear(e); });
    lastTime_ = world.time().unscaledTime();
  }
  for (size_t i = 0; i <= elements.size(); ++i) {
    if (i == playEnd) {
      DrawMinimap(p, world, io.DisplaySize.x);
      DrawDialogue(p, io.DisplaySize.x);
    }
    if (i == elements.size()) break;
    const UiElement& e = elements[i];
    const SceneObject& o = *e.object;
    const bool cover = CoversScreen(o, e.rect, screen);
    float dim = 1;
    if (const Button* b = e.underButton || o.GetComponent<Button>() ? OwningButton(o) : nullptr; b && !b->interactable)
      dim = 0.5f;
    auto* slider = o.GetComponent<recess::Slider>();
    auto* image = o.GetComponent<recess::Image>();
    if (slider && slider->enabled()) {
      p.Slider(*slider, image && image->enabled() ? image : nullptr, e.rect, dim);
    } else if (image && image->enabled()) {
      p.Image(*image, e.rect, dim, o.GetComponent<Button>() != nullptr, cover);
    } else if (auto* raw = o.GetComponent<RawImage>(); raw && raw->enabled()) {
      // Its texture when there is a picture of that name, else a plain block of its colour.
      const Texture* tex = raw->texture.empty() ? nullptr : &Sprite(raw->texture);
      if (tex && tex->id)
        p.dl->AddImage((ImTextureID)(intptr_t)tex->id, p.Min(e.rect), p.Max(e.rect), {0, 0}, {1, 1}, Rgba(raw->color, dim));
      else
        p.dl->AddRectFilled(p.Min(e.rect), p.Max(e.rect), Rgba(raw->color, dim));
    }
    if (auto* t = o.GetComponent<recess::Text>(); t && t->enabled()) p.Text(*t, e.rect, e.unit, dim);
    if (auto* j = o.GetComponent<recess::Joystick>(); j && j->isActiveAndEnabled()) p.Joystick(*j);
  }
  // The gamepad's focus: a bright frame round the button A would press.
  if (const Button* f = model.focused())
    if (const UiElement* e = model.Find(f->gameObject()))
      p.dl->AddRect(p.Min(e->rect), p.Max(e->rect), IM_COL32(255, 230, 80, 255), 12 * p.ppu, 0, 4);
  // The window on top: the last thing drawn that covers the whole screen.
  const void* top = nullptr;
  for (size_t i = elements.size(); i-- > playEnd;)
    if (CoversScreen(*elements[i].object, elements[i].rect, screen)) {
      top = elements[i].object;
      break;
    }
  DrawJuice(world, p, top);
}

// Over everything, for the moment they last: coins spilling from the cash counter, confetti.
void UiDrawer::DrawJuice(World& world, Painter& p, const void* top) {
  const double now = world.time().unscaledTime();
  const float dt = float(std::clamp(now - lastTime_, 0.0, 0.25));
  lastTime_ = now;
  const Rect screen{0, 0, ImGui::GetIO().DisplaySize.x / p.ppu, ImGui::GetIO().DisplaySize.y / p.ppu};
  Vec3 from{screen.w / 2, screen.h - 40, 0};
  if (SceneObject* counter = world.Find("CashIcon"))
    if (auto r = world.Get<UiModel>().RectOf(*counter)) from = {r->centre().x, r->centre().y, 0};
  // Where each body's chest is on the screen, through the same view the scene is drawn with.
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const Mat4 viewProj = ViewProjection(ChooseView(world), int(size.x), int(size.y));
  std::vector<Juice::Body> bodies;
  for (HealthController* h : world.Live<HealthController>()) {
    const Vec3 where = h->gameObject().position();
    const Vec4 c = Transform(viewProj, where + Vec3{0, 1.3f, 0}), f = Transform(viewProj, where);
    Juice::Body b{reinterpret_cast<uint64_t>(&h->gameObject()), h->currentHealth, {}, c.w > 0.01f && f.w > 0.01f, where, {}};
    b.player = h->gameObject().tag() == "Player";
    b.maxHealth = float(h->maxHealth);
    if (b.inSight) {
      b.at = {(c.x / c.w * 0.5f + 0.5f) * screen.w, (c.y / c.w * 0.5f + 0.5f) * screen.h, 0};
      b.feet = {(f.x / f.w * 0.5f + 0.5f) * screen.w, (f.y / f.w * 0.5f + 0.5f) * screen.h, 0};
    }
    bodies.push_back(b);
  }
  juice_.Covered(top);
  juice_.Watch(bodies, dt);
  juice_.Advance(dt, from, screen);
  for (const Juice::Piece& piece : juice_.pieces()) {
    const ImVec2 c = p.Point({piece.x, piece.y, 0});
    const float fade = std::clamp((piece.life - piece.age) / 0.3f, 0.0f, 1.0f);
    Color col = piece.color;
    col.a *= fade;
    if (piece.kind == Juice::Piece::Spark) {
      // A short streak along its flight.
      const float len = 20 * p.ppu;
      const ImVec2 tail{c.x - std::cos(piece.spin) * len, c.y + std::sin(piece.spin) * len};
      p.dl->AddLine(tail, c, Rgba(col), 4 * p.ppu);
      continue;
    }
    if (piece.kind == Juice::Piece::Dust) {
      // A puff that grows as it fades.
      FillCircle(*p.dl, c, (6 + 14 * piece.age / piece.life) * p.ppu, Rgba(col), 16);
      continue;
    }
    if (piece.kind == Juice::Piece::Coin) {
      // A coin turning: its width follows the spin.
      const float r = 11 * p.ppu, w = std::max(0.25f, std::abs(std::cos(piece.spin)));
      for (int k = 0; k < 12; ++k) {
        const float t = float(k) * IM_PI / 6;
        p.dl->PathLineTo({c.x + std::cos(t) * r * w, c.y + std::sin(t) * r});
      }
      FillPath(*p.dl, Rgba(col));
      continue;
    }
    const float a = 7 * p.ppu, b = 3.5f * p.ppu, cs = std::cos(piece.spin), sn = std::sin(piece.spin);
    auto at = [&](float x, float y) { return ImVec2{c.x + x * cs - y * sn, c.y + x * sn + y * cs}; };
    p.dl->AddQuadFilled(at(-a, -b), at(a, -b), at(a, b), at(-a, b), Rgba(col));
  }
}

}  // namespace recess::window
