// The pedal panel as laid out: its controls and rectangles, its settings, and the frames its
// bitmaps show, seen in rendered pixels.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "framework/graphics/IBKnobControl.h"
#include "framework/graphics/IBSwitchControl.h"
#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/linux/CairoPicture.h"
#include "tests/editor/EditorTestSupport.h"
#include "resources/EmbeddedResources.h"

namespace {

// One row of the table the panel is checked against. `rect` is in the panel's logical 409 x 431
// units, not screen pixels, and `frames` is the frame count of the control's bitmap. `isKnob`
// picks the branch of checks: the MODEL selector counts as a knob too, only with 5 frames instead
// of 61.
struct ExpectedControl {
  const char* name;
  int paramIdx;
  IRECT rect;
  bool isKnob;
  int frames;
};

// The panel's controls in drawing order after the background, as the panel's drawing gives them.
const std::array<ExpectedControl, 7> kExpected = {{
    {"DRIVE", 0, {110, 150, 189, 229}, true, 61},
    {"PRE-TONE", 2, {21, 29, 100, 108}, true, 61},
    {"BASS", 3, {109, 29, 188, 108}, true, 61},
    {"TREBLE", 4, {200, 29, 279, 108}, true, 61},
    {"OUTPUT", 5, {200, 150, 279, 229}, true, 61},
    {"MODEL", 1, {23, 150, 102, 229}, true, 5},
    {"FOOTSWITCH", 6, {132, 307, 242, 384}, false, 2},
}};

TEST(PanelLayout, ControlsInOrderWithTheirRectanglesAndSettings) {
  Grindl plug{InstanceInfo{}};
  OffscreenPlatform* screen = OpenOffscreen(plug);
  ASSERT_NE(screen, nullptr);
  IGraphics& g = *plug.GetUI();

  // The background plus the seven rows of kExpected. The count is asserted, not just expected,
  // because the loop below indexes controls 1 to 7.
  ASSERT_EQ(g.NControls(), 8);
  const auto* background = dynamic_cast<IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 409, 431));
  EXPECT_EQ(background->GetParamIdx(), IControl::kNoParameter);
  EXPECT_EQ(background->GetBitmap().N(), 1);

  // Control 0 is the background, so row i of the table belongs to control i + 1. Inserting or
  // reordering controls in the layout shifts this mapping and every row after the change fails.
  for (size_t i = 0; i < kExpected.size(); ++i) {
    SCOPED_TRACE(kExpected[i].name);
    IControl* control = g.GetControl(static_cast<int>(i) + 1);
    EXPECT_EQ(control->GetParamIdx(), kExpected[i].paramIdx);
    EXPECT_EQ(control->GetRECT(), kExpected[i].rect);
    EXPECT_EQ(dynamic_cast<IBitmapControl*>(control)->GetBitmap().N(), kExpected[i].frames);
    EXPECT_EQ(control->GetTag(), IControl::kNoTag);
    EXPECT_EQ(control->GetGroup(), "");
    if (kExpected[i].isKnob) {
      const auto* knob = dynamic_cast<IBKnobControl*>(control);
      ASSERT_NE(knob, nullptr);
      EXPECT_EQ(knob->GetGearing(), 4.0);
      EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
      EXPECT_TRUE(control->HasActionFunction());
    } else {
      EXPECT_NE(dynamic_cast<IBSwitchControl*>(control), nullptr);
      EXPECT_FALSE(control->HasActionFunction());
    }
  }

  // The resize handle: 20 screen pixels at draw scale 1.1, nearly transparent black at rest.
  const ICornerResizerControl* resizer = g.GetCornerResizer();
  ASSERT_NE(resizer, nullptr);
  // 20 / 1.1 = 18.182 logical units, so the left edge is 409 - 18.182 = 390.818 and the top edge
  // 431 - 18.182 = 412.818. The right and bottom edges are the panel's own and can be compared
  // exactly.
  EXPECT_NEAR(resizer->GetRECT().L, 390.818, 1e-3);
  EXPECT_NEAR(resizer->GetRECT().T, 412.818, 1e-3);
  EXPECT_EQ(resizer->GetRECT().R, 409.0f);
  EXPECT_EQ(resizer->GetRECT().B, 431.0f);
  EXPECT_EQ(resizer->CurrentColor(), IColor(10, 0, 0, 0));
  EXPECT_EQ(g.GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(g.GetLayoutOnResize());

  const IBubbleControl* bubble = g.GetBubbleControl();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->GetTextStyle().font, "Roboto-Regular");
  EXPECT_EQ(bubble->GetTextStyle().size, 14.0f);
  EXPECT_EQ(bubble->GetFill(), IColor(255, 255, 255, 255));
  EXPECT_EQ(bubble->GetOutline(), IColor(255, 0, 0, 0));
  EXPECT_EQ(bubble->GetRoundness(), 5.0f);

  EXPECT_TRUE(g.HasFont("Roboto-Regular"));
  EXPECT_TRUE(g.MouseOverEnabled());
  EXPECT_FALSE(g.MultiTouchEnabled());  // the offscreen target reports no touch input
  EXPECT_FALSE(g.TooltipsEnabled());

  // Logical 409 x 431 at draw scale 1.1 on a 96 DPI screen.
  EXPECT_EQ(g.Width(), 409);
  EXPECT_EQ(g.Height(), 431);
  EXPECT_EQ(g.GetDrawScale(), 1.1f);
  // The window size is truncated, not rounded: 409 x 1.1 = 449.9 gives 449, and 431 x 1.1 = 474.1
  // gives 474.
  EXPECT_EQ(screen->Width(), 449);
  EXPECT_EQ(screen->Height(), 474);
}

TEST(PanelLayout, BitmapsHaveTheirLogicalSizes) {
  Grindl plug{InstanceInfo{}};
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  IGraphics& g = *plug.GetUI();
  // w and h are the whole strip, fw and fh one frame. Frames are stacked vertically, so only the
  // height is divided: 4819 / 61 = 79 for the knob, 395 / 5 = 79 for the selector, 154 / 2 = 77
  // for the footswitch.
  const struct {
    const char* name;
    int frames;
    int w, h, fw, fh;
  } cases[] = {
      {"BG.png", 1, 409, 431, 409, 431},
      {"KNOB.png", 61, 79, 4819, 79, 79},
      {"MODEL.png", 5, 79, 395, 79, 79},
      {"BYPASS.png", 2, 110, 154, 110, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IBitmap bitmap = g.LoadBitmap(c.name, c.frames);
    ASSERT_TRUE(bitmap.IsValid());
    // The pictures are stored at double resolution, while the sizes checked below are logical
    // ones, with that factor already divided out.
    EXPECT_EQ(bitmap.GetScale(), 2);
    EXPECT_EQ(bitmap.W(), c.w);
    EXPECT_EQ(bitmap.H(), c.h);
    EXPECT_EQ(bitmap.FW(), c.fw);
    EXPECT_EQ(bitmap.FH(), c.fh);
  }
  // Decoded once, then shared from the cache.
  EXPECT_EQ(g.LoadBitmap("KNOB.png", 61).GetPicture(), g.LoadBitmap("knob.PNG", 61).GetPicture());
  EXPECT_FALSE(g.LoadBitmap("MISSING.png", 3).IsValid());
}

// --- Frames seen in pixels ----------------------------------------------------------------------

// Draws a chosen frame of a bitmap, whatever its value: the reference the panel is compared with.
class FixedFrame : public IControl {
 public:
  FixedFrame(const IRECT& r, IBitmap bitmap) : IControl(r), mBitmap(std::move(bitmap)) {}
  // Passes `frame` straight to the drawing call and never consults the control's value or
  // FrameForValue, so the reference picture does not depend on the rounding rule that the panel is
  // being tested for.
  void Draw(IGraphics& g) override { g.DrawBitmapFrame(mBitmap, GetRECT(), frame); }
  // Public so that FramesShown can change it between two renders of the same reference context.
  int frame = 0;

 private:
  IBitmap mBitmap;
};

using Image = std::shared_ptr<PaintPicture>;

// True when both images have the same pixels inside `r` (logical, at total scale `scale`).
bool SamePixels(cairo_surface_t* a, cairo_surface_t* b, const IRECT& r, float scale) {
  // The rectangle is rounded outwards so that partly covered edge pixels are compared as well:
  // BASS from 109 to 188 at scale 1.1 is 119.9 to 206.8, hence columns 119 up to but not including
  // 207. Nothing is clipped, so the scaled rectangle must lie inside both images.
  const int x0 = static_cast<int>(std::floor(r.L * scale)),
            x1 = static_cast<int>(std::ceil(r.R * scale));
  const int y0 = static_cast<int>(std::floor(r.T * scale)),
            y1 = static_cast<int>(std::ceil(r.B * scale));
  // The stride of `a` is used for both images, and 4 bytes are taken per pixel. Both surfaces must
  // therefore have the same width and a 32-bit format.
  const int stride = cairo_image_surface_get_stride(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  // Compared row by row, since only the bytes between x0 and x1 belong to the control; the rest of
  // each row shows background or neighbouring controls.
  for (int y = y0; y < y1; ++y)
    if (std::memcmp(pa + y * stride + x0 * 4, pb + y * stride + x0 * 4,
                    static_cast<size_t>(x1 - x0) * 4) != 0)
      return false;
  return true;
}

// Which frame each panel control shows in `panel`: the one frame whose reference drawing (the
// background with that frame on top) has the panel's pixels at the control; -1 when no frame or
// more than one matches.
std::array<int, 7> FramesShown(Grindl& plug, cairo_surface_t* panel) {
  IGraphics& g = *plug.GetUI();
  // Must have the same logical size and draw scale as the panel under test, because the comparison
  // is byte for byte and any difference in scaling would make every frame mismatch.
  IGraphics reference(plug, 409, 431, 60, 1.1f);
  // Has to come before the background is attached: a graphics context finds no pictures until it
  // is handed a source.
  reference.SetResources(EmbeddedResourceSource());
  reference.OpenPlatform(std::make_unique<OffscreenPlatform>());
  reference.AttachBackground("BG.png");
  // Non-owning pointers: each control is moved into `reference` by AttachControl, and they are
  // used only while `reference` lives in this function.
  std::array<FixedFrame*, 7> fixed{};
  std::array<int, 7> shown;
  shown.fill(-1);
  int maxFrames = 0;
  for (size_t i = 0; i < fixed.size(); ++i) {
    const auto& control = *dynamic_cast<IBitmapControl*>(g.GetControl(static_cast<int>(i) + 1));
    fixed[i] = static_cast<FixedFrame*>(reference.AttachControl(
        std::make_unique<FixedFrame>(control.GetRECT(), control.GetBitmap())));
    // The longest strip decides how many reference images are rendered, here 61 for the knobs.
    maxFrames = std::max(maxFrames, control.GetBitmap().N());
  }
  std::array<int, 7> matches{};
  for (int frame = 0; frame < maxFrames; ++frame) {
    // Each control is set to the same frame number, so one render serves all seven comparisons.
    // This works because the controls' rectangles do not overlap, even after SamePixels rounds
    // them outwards.
    for (FixedFrame* f : fixed) f->frame = frame;
    const Image image = RenderEditorImage(reference);
    for (size_t i = 0; i < fixed.size(); ++i) {
      const auto& control = *dynamic_cast<IBitmapControl*>(g.GetControl(static_cast<int>(i) + 1));
      // Shorter strips drop out once the frame number reaches their own count: the selector is
      // compared for frames 0 to 4 and the footswitch for 0 and 1.
      if (frame < control.GetBitmap().N() &&
          SamePixels(panel, image->surface, control.GetRECT(), 1.1f)) {
        ++matches[i];
        shown[i] = frame;
      }
    }
  }
  // At this point shown[i] holds the last frame that matched, which alone would hide an ambiguous
  // result; the match count tells whether it was the only one.
  for (size_t i = 0; i < shown.size(); ++i)
    if (matches[i] != 1) shown[i] = -1;
  return shown;
}

struct FrameCase {
  const char* name;
  std::function<void(Grindl&)> set;
  // DRIVE, PRE-TONE, BASS, TREBLE, OUTPUT, MODEL, FOOTSWITCH
  std::array<int, 7> frames;
};

class PanelFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(PanelFrames, ShowTheParametersValues) {
  Grindl plug{InstanceInfo{}};
  // The parameters are set before the editor opens, so the panel has to pick the values up while
  // it is being built, not through later change notifications.
  GetParam().set(plug);
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  const Image panel = RenderEditorImage(*plug.GetUI());
  EXPECT_EQ(FramesShown(plug, panel->surface), GetParam().frames);
}

void SetUnits(Grindl& plug, int idx, double value) {
  plug.SetParameterValueInUnits(idx, value);
}

// The frame is the normalized value times the frame count less one: PRE-TONE at 0.7 gives 0.7 x 60
// = 42 and BASS at 0.5 gives 30. The footswitch has two frames, so its default value of 1 shows
// frame 1 and BypassOff shows frame 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelFrames,
    testing::Values(
        // Gain 1.0 is normalized 0.316228: 0.316228 x 60 = 18.97, frame 19.
        FrameCase{"Defaults", [](Grindl&) {}, {19, 42, 30, 42, 30, 0, 1}},
        FrameCase{"Model1", [](Grindl& p) { SetUnits(p, kModel, 1); }, {19, 42, 30, 42, 30, 1, 1}},
        FrameCase{"Model2", [](Grindl& p) { SetUnits(p, kModel, 2); }, {19, 42, 30, 42, 30, 2, 1}},
        FrameCase{"Model3", [](Grindl& p) { SetUnits(p, kModel, 3); }, {19, 42, 30, 42, 30, 3, 1}},
        FrameCase{"Model4", [](Grindl& p) { SetUnits(p, kModel, 4); }, {19, 42, 30, 42, 30, 4, 1}},
        FrameCase{
            "BypassOff", [](Grindl& p) { SetUnits(p, kBypass, 0); }, {19, 42, 30, 42, 30, 0, 0}},
        FrameCase{"Ends",
                  [](Grindl& p) {
                    SetUnits(p, kGain, 10);
                    SetUnits(p, kTone, 0);
                    SetUnits(p, kOut, 10);
                  },
                  {60, 0, 30, 42, 60, 0, 1}}),
    [](const testing::TestParamInfo<FrameCase>& c) { return std::string(c.param.name); });

TEST(FrameRule, RoundsToTheNearestFrameAndLimits) {
  // The cases sit on both sides of the rounding point: with 5 frames 0.124 x 4 = 0.496 gives 0,
  // and 0.126 x 4 = 0.504 gives 1. A single frame always yields 0. Values outside 0 to 1 are
  // limited: 1.5 x 4 = 6 becomes 4, the last frame, and -0.5 becomes 0.
  const struct {
    double v;
    int n;
    int frame;
  } cases[] = {
      {0.316228, 61, 19}, {0.7, 61, 42}, {0.5, 61, 30}, {1.0, 61, 60}, {0.0, 61, 0},
      {0.25, 5, 1},       {0.124, 5, 0}, {0.126, 5, 1}, {1.0, 2, 1},   {0.49, 2, 0},
      {0.3, 1, 0},        {1.5, 5, 4},   {-0.5, 5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IBitmapControl::FrameForValue(c.v, c.n), c.frame) << c.v << " of " << c.n;
}

}  // namespace
