// The editor as a Windows host shows it: a child window in the host's window, sized for the
// screen's DPI (GRINDL_EXPECTED_DPI, set by the test driver along with Wine's LogPixels), and
// driven by mouse messages posted to it. Needs a display (Xvfb under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/win/Win32Window.h"
#include "plugin/Grindl.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(10);

int ExpectedDpi() {
  const char* text = std::getenv("GRINDL_EXPECTED_DPI");
  return text ? std::atoi(text) : 96;
}

// Handles messages until `done` holds or the deadline passes; returns `done()`.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + kDeadline;
  while (!done() && Clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return done();
}

SIZE ClientSize(void* window) {
  RECT rect{};
  GetClientRect(static_cast<HWND>(window), &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// A DPI-aware host with a top-level window, and Grindl's editor open in it.
class EditorInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProcessDPIAware();
    mHost = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1200,
                            1100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(mHost, nullptr);
    mPlug.reset(MakePlug(InstanceInfo{}));
    mPlug->Prepare(48000.0);
    mEditor = mPlug->OpenWindow(mHost);
    ASSERT_NE(mEditor, nullptr);
  }
  void TearDown() override {
    if (mPlug) mPlug->CloseWindow();
    if (mHost) DestroyWindow(mHost);
  }

  // The editor after its first redraw tick, when it has taken the screen's whole scale.
  void SettleOnScreenScale() {
    ASSERT_TRUE(PumpUntil([&] {
      return mPlug->GetUI()->GetScreenScale() == static_cast<float>(ExpectedDpi()) / 96.0f;
    }));
  }

  // A mouse message at device pixel x, y.
  void Post(UINT message, WPARAM buttons, int x, int y) {
    PostMessageW(static_cast<HWND>(mEditor), message, buttons, MAKELPARAM(x, y));
  }

  HWND mHost = nullptr;
  std::unique_ptr<Grindl> mPlug;
  void* mEditor = nullptr;
};

struct DpiCase {
  int dpi;
  SIZE atOpening;  // device pixels
  SIZE settled;    // after the first redraw tick
};

// The window opens at the logical size times the draw scale 1.1 (449 x 474), times the whole
// part of the screen's scale, and then takes the screen's full scale.
constexpr DpiCase kDpiCases[] = {
    {96, {449, 474}, {449, 474}},
    {144, {449, 474}, {673, 711}},
    {192, {898, 948}, {898, 948}},
};

TEST_F(EditorInHost, OpensAtTheSizeForTheScreensDpi) {
  const int dpi = ExpectedDpi();
  EXPECT_EQ(WindowDpi(mHost), static_cast<unsigned>(dpi));
  const DpiCase* found = nullptr;
  for (const DpiCase& c : kDpiCases)
    if (c.dpi == dpi) found = &c;
  ASSERT_NE(found, nullptr) << "no expected sizes for " << dpi << " DPI";
  const SIZE opening = ClientSize(mEditor);
  EXPECT_EQ(opening.cx, found->atOpening.cx);
  EXPECT_EQ(opening.cy, found->atOpening.cy);
  SettleOnScreenScale();
  const SIZE settled = ClientSize(mEditor);
  EXPECT_EQ(settled.cx, found->settled.cx);
  EXPECT_EQ(settled.cy, found->settled.cy);
  EXPECT_EQ(GetParent(static_cast<HWND>(mEditor)), mHost);
}

struct DragCase {
  const char* name;
  WPARAM keys;       // MK_SHIFT or MK_CONTROL: fine adjustment
  float upLogical;   // pointer movement upwards, logical pixels
  double expected;   // Bass afterwards, from 5.0
};

// BASS (rectangle 109, 29 .. 188, 108) by vertical drag: 316 logical pixels cover the range,
// ten times that with Shift or Ctrl held; the value stops at the end of the range.
constexpr DragCase kDrags[] = {
    {"40 up", 0, 40.0f, 5.0 + 10.0 * 40.0 / 316.0},
    {"158 up reaches the top", 0, 158.0f, 10.0},
    {"more stays at the top", 0, 250.0f, 10.0},
    {"158 up with Shift", MK_SHIFT, 158.0f, 5.5},
    {"79 down", 0, -79.0f, 2.5},
};

TEST_F(EditorInHost, PostedDragsMoveTheBassKnob) {
  SettleOnScreenScale();
  constexpr int kBass = 3;
  for (const DragCase& drag : kDrags) {
    SCOPED_TRACE(drag.name);
    mPlug->SetParameterValueInUnits(kBass, 5.0);
    ASSERT_TRUE(PumpUntil([&] { return mPlug->GetUI()->GetCapturedControl() == nullptr; }));
    // The knob's centre (148.5, 68.5) and the movement in whole device pixels.
    const float scale = mPlug->GetUI()->GetTotalScale();
    const int x = static_cast<int>(148.5f * scale), y = static_cast<int>(68.5f * scale);
    const int deviceUp = static_cast<int>(drag.upLogical * scale);
    const float up = static_cast<float>(deviceUp) / scale;
    Post(WM_LBUTTONDOWN, MK_LBUTTON | drag.keys, x, y);
    Post(WM_MOUSEMOVE, MK_LBUTTON | drag.keys, x, y - deviceUp / 2);
    Post(WM_MOUSEMOVE, MK_LBUTTON | drag.keys, x, y - deviceUp);
    Post(WM_LBUTTONUP, drag.keys, x, y - deviceUp);
    // The formula at the whole device pixels posted; the table's value within that rounding
    // (one device pixel is up to 0.9 logical pixels, 0.03 of Bass).
    const double gearing = drag.keys ? 40.0 : 4.0;
    const double expected =
        std::clamp(5.0 + 10.0 * static_cast<double>(up) / (79.0 * gearing), 0.0, 10.0);
    EXPECT_NEAR(expected, drag.expected, 0.05);
    EXPECT_TRUE(PumpUntil([&] {
      return std::abs(mPlug->GetParam(kBass)->Value() - expected) < 1e-6 &&
             mPlug->GetUI()->GetCapturedControl() == nullptr;
    })) << "Bass is " << mPlug->GetParam(kBass)->Value() << ", expected " << expected;
  }
}

}  // namespace
