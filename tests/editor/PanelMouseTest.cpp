// What the user can do with the mouse on the pedal panel: knob drags (with Shift or Ctrl, the
// stepped selector), the wheel, the footswitch, double-clicks, the value bubble, and the host's
// first refusal of every press.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/IPlugAPIBase.h"
#include "framework/graphics/IBubbleControl.h"
#include "plugin/GrindlConfig.h"
#include "resources/EmbeddedResources.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

// Gives each test a fresh plug-in with its panel open on an offscreen platform, so values start at
// the defaults and no test sees another's changes. When SetUp's assertion fails, GoogleTest skips
// the test body, which is why G() can dereference the editor without a check. `screen` is a plain
// pointer that the fixture does not delete.
class PanelMouse : public testing::Test {
 protected:
  void SetUp() override {
    screen = OpenOffscreen(plug);
    ASSERT_NE(screen, nullptr);
  }
  IGraphics& G() { return *plug.GetUI(); }
  // Dereferences the result of the look-up, so pass only a parameter that has a control on the
  // panel.
  IBitmapControl& Control(int paramIdx) { return *ControlFor(G(), paramIdx); }
  double Value(int paramIdx) { return plug.GetParam(paramIdx)->Value(); }

  Grindl plug{InstanceInfo{}};
  OffscreenPlatform* screen = nullptr;
};

// `moves` holds successive (dx, dy) steps in pixels, with negative dy upwards. `expected` is in
// the parameter's units, like `start`.
struct DragCase {
  const char* name;
  int paramIdx;
  double start;  // in the parameter's units
  std::vector<std::pair<float, float>> moves;
  bool shift;
  bool ctrl;
  double expected;
};

// Joins two movements into one drag, for there-and-back cases. `a` is taken by value, so the
// append works on a copy of the caller's steps.
std::vector<std::pair<float, float>> Then(std::vector<std::pair<float, float>> a,
                                          const std::vector<std::pair<float, float>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class KnobDrag : public PanelMouse, public testing::WithParamInterface<DragCase> {};

TEST_P(KnobDrag, MovesTheValueByTheGearing) {
  const DragCase& c = GetParam();
  plug.SetParameterValueInUnits(c.paramIdx, c.start);
  // A knob adds -dy / 316 to its normalized value. BASS up 158 gains 0.5 and goes from 5.0 to
  // 10.0; with Shift or Ctrl it gains 158 / 3160 = 0.05 and reaches 5.5. The selector rounds to
  // whole positions: 39 pixels give 39 / 316 x 4 = 0.49, still 0, and 40 give 0.51, which is 1.
  // DRIVE is not linear: half its travel is 2.5, not 5.
  Drag(G(), Control(c.paramIdx), c.moves, LeftButton(c.shift, c.ctrl));
  EXPECT_NEAR(Value(c.paramIdx), c.expected, 1e-9);
  // The control and the parameter each hold a value, and they must agree after the drag. For the
  // selector this means that the control ends on the rounded position, not on the raw drag value.
  EXPECT_NEAR(Control(c.paramIdx).GetValue(), plug.GetParam(c.paramIdx)->GetNormalized(), 1e-12);
}

// 79-pixel knobs: 316 pixels cover the range at gearing 4, 3160 with Shift or Ctrl.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnobDrag,
    testing::Values(
        DragCase{"BassUp158", kBass, 5.0, VerticalSteps(-158), false, false, 10.0},
        DragCase{"BassUp158InOneMove", kBass, 5.0, {{0.0f, -158.0f}}, false, false, 10.0},
        DragCase{"BassUp158Shift", kBass, 5.0, VerticalSteps(-158), true, false, 5.5},
        DragCase{"BassUp158Ctrl", kBass, 5.0, VerticalSteps(-158), false, true, 5.5},
        DragCase{"BassPastTheTop", kBass, 5.0, VerticalSteps(-400), false, false, 10.0},
        // Past the end the first movement back moves the value at once.
        DragCase{"BassPastTheTopThenDown", kBass, 5.0, Then(VerticalSteps(-400), {{0.0f, 1.0f}}),
                 false, false, 10.0 - 10.0 / 316.0},
        DragCase{"BassDown79", kBass, 5.0, VerticalSteps(79), false, false, 2.5},
        DragCase{"SidewaysDoesNothing",
                 kBass,
                 5.0,
                 {{120.0f, 0.0f}, {-300.0f, 0.0f}},
                 false,
                 false,
                 5.0},
        DragCase{"DriveHalfway", kGain, 0.0, VerticalSteps(-158), false, false, 2.5},
        DragCase{"SelectorUp39StaysTavik", kModel, 0.0, VerticalSteps(-39), false, false, 0.0},
        DragCase{"SelectorUp40Borgul", kModel, 0.0, VerticalSteps(-40), false, false, 1.0},
        DragCase{"SelectorUp316Krevo", kModel, 0.0, VerticalSteps(-316), false, false, 4.0},
        // The drag value keeps accumulating between the selector's whole positions.
        DragCase{"SelectorBackAndForth", kModel, 0.0, Then(VerticalSteps(-79), VerticalSteps(40)),
                 false, false, 0.0}),
    [](const testing::TestParamInfo<DragCase>& c) { return std::string(c.param.name); });

TEST_F(PanelMouse, KnobDragHidesThePointerAndShowsTheBubbleUntilRelease) {
  IControl& bass = Control(kBass);
  const float x = bass.GetRECT().MW(), y = bass.GetRECT().MH();
  // The press alone hides the pointer and captures the knob; the bubble is only checked after the
  // first movement.
  G().OnMouseDown(x, y, LeftButton());
  EXPECT_FALSE(screen->CursorVisible());
  EXPECT_EQ(G().GetCapturedControl(), &bass);
  // The arguments are the new absolute position followed by the movement since the last event, so
  // both have to describe the same 10 pixels upwards.
  G().OnMouseDrag(x, y - 10, 0, -10, LeftButton());
  const IBubbleControl& bubble = *G().GetBubbleControl();
  ASSERT_TRUE(bubble.IsShown());
  EXPECT_EQ(bubble.GetText(), plug.GetParam(kBass)->GetDisplay());
  // Vertically above the middle of the knob's top edge, at least 50 x 20.
  EXPECT_LE(bubble.GetBox().B, bass.GetRECT().T);
  EXPECT_NEAR(bubble.GetBox().MW(), bass.GetRECT().MW(), 1e-4);
  EXPECT_GE(bubble.GetBox().W(), 50.0f);
  EXPECT_GE(bubble.GetBox().H(), 20.0f);
  G().OnMouseUp(x, y - 10, LeftButton());
  EXPECT_TRUE(screen->CursorVisible());
  // `bubble` still refers to the same object after the release: hiding the bubble changes its
  // state and does not destroy it.
  EXPECT_FALSE(bubble.IsShown());
  EXPECT_EQ(G().GetCapturedControl(), nullptr);
}

// One wheel event on one control, with `start` and `expected` in the parameter's units.
struct WheelCase {
  const char* name;
  int paramIdx;
  double start;
  int wheelDelta;  // 120 per notch
  bool shift;
  double expected;
};

class KnobWheel : public PanelMouse, public testing::WithParamInterface<WheelCase> {};

TEST_P(KnobWheel, MovesByNotches) {
  const WheelCase& c = GetParam();
  plug.SetParameterValueInUnits(c.paramIdx, c.start);
  const IRECT& r = Control(c.paramIdx).GetRECT();
  IMouseMod mod;
  mod.S = c.shift;
  // Sent to the middle of the control without a press before it, so the wheel has to find its
  // target from the position alone.
  G().OnMouseWheel(r.MW(), r.MH(), mod, c.wheelDelta);
  EXPECT_NEAR(Value(c.paramIdx), c.expected, 1e-9);
}

// One notch moves a knob by 0.01 of its range, 0.1 for PRE-TONE, and Shift makes that ten times
// finer. Only whole notches count: -240 is two, 119 is none. The selector moves one position per
// event however large the delta, so 360 takes it from 2 to 3 and not to 5. Values stop at both
// ends of the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnobWheel,
    testing::Values(WheelCase{"ToneUp", kTone, 7.0, 120, false, 7.1},
                    WheelCase{"ToneUpFine", kTone, 7.0, 120, true, 7.01},
                    WheelCase{"ToneDownTwoNotches", kTone, 7.0, -240, false, 6.8},
                    WheelCase{"ToneLessThanANotch", kTone, 7.0, 119, false, 7.0},
                    WheelCase{"ToneAtTheTop", kTone, 10.0, 120, false, 10.0},
                    WheelCase{"HalverdunUpIsMossel", kModel, 2.0, 120, false, 3.0},
                    WheelCase{"SelectorOneStepPerEvent", kModel, 2.0, 360, false, 3.0},
                    WheelCase{"KrevoUpStaysKrevo", kModel, 4.0, 120, false, 4.0},
                    WheelCase{"TavikDownStaysTavik", kModel, 0.0, -120, false, 0.0},
                    WheelCase{"FootswitchIgnoresTheWheel", kBypass, 1.0, -120, false, 1.0}),
    [](const testing::TestParamInfo<WheelCase>& c) { return std::string(c.param.name); });

TEST_F(PanelMouse, BubbleTextsAreTheParametersDisplayTexts) {
  // DRIVE to normalized 0.5 (Gain 2.5) and the selector to 2 (HALVERDUN), each by one notch.
  plug.SetParameterValue(kGain, 0.49);
  const IRECT& drive = Control(kGain).GetRECT();
  G().OnMouseWheel(drive.MW(), drive.MH(), IMouseMod{}, 120);
  // The notch takes 0.49 to 0.50 normalized, which DRIVE's curve turns into a gain of 2.5. The
  // bubble must show the parameter's own text, not the normalized number.
  EXPECT_EQ(G().GetBubbleControl()->GetText(), "2.5");

  plug.SetParameterValueInUnits(kModel, 1.0);
  const IRECT& selector = Control(kModel).GetRECT();
  G().OnMouseWheel(selector.MW(), selector.MH(), IMouseMod{}, 120);
  EXPECT_EQ(G().GetBubbleControl()->GetText(), "HALVERDUN");

  // A wheel bubble goes away by itself after about a second of ticks.
  for (int tick = 0; tick < kEditorFps && G().GetBubbleControl()->IsShown(); ++tick) G().OnTick();
  // The loop above ends early once the bubble hides, and after kEditorFps ticks at the latest, so
  // a bubble that never times out fails here and does not hang the test.
  EXPECT_FALSE(G().GetBubbleControl()->IsShown());
}

// The footswitch starts at 1. Two single clicks take it to 0 and back to 1, the double-click
// sequence goes through 0 to 1 again, and the press that begins the final drag leaves it at 0.
TEST_F(PanelMouse, FootswitchTogglesOnEveryPressAndDoubleClick) {
  IControl& footswitch = Control(kBypass);
  const float x = footswitch.GetRECT().MW(), y = footswitch.GetRECT().MH();
  G().OnMouseDown(x, y, LeftButton());
  G().OnMouseUp(x, y, LeftButton());
  EXPECT_EQ(Value(kBypass), 0.0);
  G().OnMouseDown(x, y, LeftButton());
  G().OnMouseUp(x, y, LeftButton());
  EXPECT_EQ(Value(kBypass), 1.0);
  // A double-click is a press and then a double-click event: two toggles.
  G().OnMouseDown(x, y, LeftButton());
  G().OnMouseUp(x, y, LeftButton());
  G().OnMouseDblClick(x, y, LeftButton());
  G().OnMouseUp(x, y, LeftButton());
  EXPECT_EQ(Value(kBypass), 1.0);
  // Dragging does nothing, and no bubble shows for it.
  Drag(G(), footswitch, VerticalSteps(-100), LeftButton());
  EXPECT_EQ(Value(kBypass), 0.0);  // the press toggled it once
  EXPECT_FALSE(G().GetBubbleControl()->IsShown());
}

TEST_F(PanelMouse, DoubleClickOnAKnobChangesNothing) {
  // The six rotary controls; the footswitch is left out because a double-click does toggle it.
  for (int idx : {kGain, kTone, kBass, kTreble, kOut, kModel}) {
    SCOPED_TRACE(idx);
    const double before = Value(idx);
    const IRECT& r = Control(idx).GetRECT();
    // The double-click event is sent without the ordinary press that precedes it in real use, so
    // that only its own effect is seen. The release then ends the gesture before the next knob is
    // tried.
    G().OnMouseDblClick(r.MW(), r.MH(), LeftButton());
    G().OnMouseUp(r.MW(), r.MH(), LeftButton());
    EXPECT_EQ(Value(idx), before);
  }
}

TEST_F(PanelMouse, RightButtonPressDoesNothing) {
  IControl& bass = Control(kBass);
  IMouseMod right;
  // Only the right button is set. With the left button the same 100 pixels would raise BASS by 100
  // / 316 x 10 = 3.16.
  right.R = true;
  Drag(G(), bass, VerticalSteps(-100), right);
  EXPECT_EQ(Value(kBass), 5.0);
}

TEST_F(PanelMouse, HostValuesSkipTheControlBeingHeld) {
  IControl& bass = Control(kBass);
  const float x = bass.GetRECT().MW(), y = bass.GetRECT().MH();
  G().OnMouseDown(x, y, LeftButton());
  G().OnMouseDrag(x, y - 79, 0, -79, LeftButton());  // Bass 7.5
  plug.SetParameterValueInUnits(kBass, 2.0);         // automation while held
  plug.SetParameterValueInUnits(kTreble, 1.0);
  // The drag left the knob at 0.5 + 79 / 316 = 0.75, and it stays there although the parameter was
  // set to 2.0 meanwhile; otherwise automation would pull the knob from under the user's hand.
  // TREBLE is not held and follows at once, to 0.1.
  EXPECT_DOUBLE_EQ(bass.GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(Control(kTreble).GetValue(), 0.1);
  // Passes when the bubble is hidden or still belongs to BASS: a value arriving from the host for
  // TREBLE must not take the bubble over.
  EXPECT_FALSE(G().GetBubbleControl()->IsShown() && G().GetBubbleControl()->GetCaller() != &bass);
  G().OnMouseUp(x, y - 79, LeftButton());
  // Once the knob is released, the same host value does reach it: 2.0 of 10 is 0.2.
  plug.SetParameterValueInUnits(kBass, 2.0);
  EXPECT_DOUBLE_EQ(bass.GetValue(), 0.2);
}

// A plug-in whose host takes the presses it is offered (its own shortcuts) when asked to, and
// records what it was offered.
class ShortcutHost : public IPlugAPIBase {
 public:
  ShortcutHost() : IPlugAPIBase(MakeGrindlConfig()) {
    // The parameters are filled in table order, so the index constants used by the panel's
    // controls address the same rows here.
    for (int i = 0; i < kNumParams; ++i) {
      const ParamRow& row = kParamTable[static_cast<size_t>(i)];
      GetParam(i)->InitDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step);
    }
    // The factory captures `this`, so the graphics it builds refer to this host, and it must not
    // be called after the host is gone. Resources are handed over before the graphics are
    // returned, so that they are in place when the layout loads its pictures.
    SetEditorFactory([this] {
      auto graphics = std::make_unique<IGraphics>(*this, 409, 431, 60, 1.1f);
      graphics->SetResources(EmbeddedResourceSource());
      return graphics;
    });
    // The pedal's own layout function, so the presses below meet the same controls in the same
    // places as in the fixture's tests.
    SetLayoutFunction(GrindlLayout);
  }
  // Returning true means that the host keeps the press and the control never sees it. The offer is
  // recorded either way, so a test can count offers whether or not they were taken.
  bool OfferMousePressToHost(int paramIdx, int mask) override {
    offers.emplace_back(paramIdx, mask);
    return takePresses;
  }
  std::vector<std::pair<int, int>> offers;
  bool takePresses = false;
};

TEST(HostShortcuts, EveryPressOnABoundControlIsOfferedFirst) {
  ShortcutHost host;
  ASSERT_NE(OpenOffscreen(host), nullptr);
  IGraphics& g = *host.GetUI();
  const IRECT bass = ControlFor(g, kBass)->GetRECT();
  const IRECT footswitch = ControlFor(g, kBypass)->GetRECT();

  // The left button with every modifier at once, so one press checks how they combine in the mask.
  IMouseMod all = LeftButton(true, true);
  all.A = true;
  g.OnMouseDown(bass.MW(), bass.MH(), all);
  g.OnMouseUp(bass.MW(), bass.MH(), all);
  IMouseMod right;
  right.R = true;
  g.OnMouseDown(footswitch.MW(), footswitch.MH(), right);
  g.OnMouseUp(footswitch.MW(), footswitch.MH(), right);
  g.OnMouseDown(300, 280, LeftButton());  // the background is bound to nothing
  g.OnMouseUp(300, 280, LeftButton());
  // Three presses but only two offers, in the order they were made: the one on the background adds
  // nothing. The right button is offered as well, although the controls themselves ignore it.
  const std::vector<std::pair<int, int>> expected{{kBass, 1 | 4 | 8}, {kBypass, 16}};
  EXPECT_EQ(host.offers, expected);

  host.takePresses = true;
  g.OnMouseDown(footswitch.MW(), footswitch.MH(), LeftButton());
  g.OnMouseUp(footswitch.MW(), footswitch.MH(), LeftButton());
  // Still the default, so the footswitch did not toggle on the press that the host took.
  EXPECT_EQ(host.GetParam(kBypass)->Value(), 1.0);
  Drag(g, *ControlFor(g, kBass), VerticalSteps(-100), LeftButton());
  // Refusing the press is enough to stop the whole drag: the moves after it find no captured knob,
  // and BASS keeps its default.
  EXPECT_EQ(host.GetParam(kBass)->Value(), 5.0);
}

}  // namespace
