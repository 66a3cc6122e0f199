// The editor's life: opening and closing with the remembered state, the resize handle, the
// screen scale, state restores into an open or closed editor, and values arriving from other
// threads.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>

#include "framework/graphics/ICornerResizerControl.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

// Writes the saved-state layout by hand: two ints, a float and seven doubles, 12 + 56 = 68 bytes.
// Order and types are the format, so changing either makes the restore read other values. Bass is
// the fourth double.
IByteChunk Chunk(int width, int height, float scale, double bass) {
  IByteChunk chunk;
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  for (double value : {1.0, 0.0, 7.0, bass, 7.0, 5.0, 1.0}) chunk.Put(&value);
  return chunk;
}

IGEditorDelegate::EditorState StateOf(const IGraphics& g) {
  return {g.Width(), g.Height(), g.GetDrawScale()};
}

// Presses the resize handle in its middle and drags the pointer to x, y (logical, at the scale
// of the moment).
void DragResizer(IGraphics& g, float x, float y) {
  // Read once before the press, because the handle's logical rectangle changes as soon as the drag
  // alters the scale.
  const IRECT r = g.GetCornerResizer()->GetRECT();
  g.OnMouseDown(r.MW(), r.MH(), LeftButton());
  g.OnMouseDrag(x, y, x - r.MW(), y - r.MH(), LeftButton());
  g.OnMouseUp(x, y, LeftButton());
}

TEST(EditorOpening, RemembersTheScaleAcrossCloseAndReopen) {
  Grindl plug{InstanceInfo{}};
  // Nothing is remembered until an editor has been opened or a state restored.
  EXPECT_FALSE(plug.RememberedEditorState().IsSet());
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  EXPECT_TRUE(plug.EditorIsOpen());
  plug.CloseWindow();
  EXPECT_FALSE(plug.EditorIsOpen());

  // Opened and closed without resizing: the chunk begins 409, 431, 1.1.
  IByteChunk chunk;
  plug.SerializeState(chunk);
  // Little-endian: 0x0199 is 409, 0x01AF is 431 and 0x3F8CCCCD is the float nearest 1.1.
  const unsigned char expected[12] = {0x99, 0x01, 0, 0, 0xAF, 0x01, 0, 0, 0xCD, 0xCC, 0x8C, 0x3F};
  ASSERT_EQ(chunk.Size(), 68);
  EXPECT_EQ(std::memcmp(chunk.GetData(), expected, sizeof expected), 0);

  ASSERT_NE(OpenOffscreen(plug), nullptr);
  IGraphics& g = *plug.GetUI();
  const IRECT r = g.GetCornerResizer()->GetRECT();
  DragResizer(g, r.MW() * 1.2f, r.MH() * 1.3f);  // the smaller ratio wins: 1.1 x 1.2
  EXPECT_NEAR(g.GetDrawScale(), 1.32, 1e-5);
  const IGEditorDelegate::EditorState resized = StateOf(g);
  EXPECT_EQ(plug.CurrentEditorState().scale, resized.scale);
  plug.CloseWindow();

  OffscreenPlatform* screen = OpenOffscreen(plug);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(plug.GetUI()->GetDrawScale(), resized.scale);
  // Window sizes are cut to whole pixels, not rounded: 409 x 1.32 is 539.88 and gives 539.
  EXPECT_EQ(screen->Width(), static_cast<int>(409 * resized.scale));
}

TEST(EditorOpening, RememberedStateIsLimitedWhenApplied) {
  Grindl plug{InstanceInfo{}};
  plug.RestoreState(Chunk(5000, 10, 9.0f, 5.0));  // closed: remembered as it is
  EXPECT_EQ(plug.RememberedEditorState().width, 5000);
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  const IGEditorDelegate::EditorState state = StateOf(*plug.GetUI());
  // Each value is pulled to its nearest limit on opening: 818 is twice 409, 215 is half of 431
  // rounded down, and 2.2 is twice the opening scale of 1.1.
  EXPECT_EQ(state.width, 818);
  EXPECT_EQ(state.height, 215);
  EXPECT_EQ(state.scale, 2.2f);
}

// Comparisons with NaN are false, so an ordinary range limit can let it through. The bad scale is
// restored once into a closed editor and once into an open one, and both must stay at 1.1.
TEST(EditorOpening, ADamagedScaleInASavedStateLeavesTheScale) {
  Grindl plug{InstanceInfo{}};
  plug.RestoreState(Chunk(409, 431, std::numeric_limits<float>::quiet_NaN(), 5.0));
  OffscreenPlatform* screen = OpenOffscreen(plug);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(plug.GetUI()->GetDrawScale(), 1.1f);
  plug.RestoreState(Chunk(409, 431, std::numeric_limits<float>::quiet_NaN(), 5.0));
  EXPECT_EQ(plug.GetUI()->GetDrawScale(), 1.1f);
  EXPECT_EQ(screen->Width(), 449);
}

TEST(ResizeHandle, KeepsTheScaleWithinItsRangeAndDoubleClickGoesToOne) {
  Grindl plug{InstanceInfo{}};
  OffscreenPlatform* screen = OpenOffscreen(plug);
  ASSERT_NE(screen, nullptr);
  IGraphics& g = *plug.GetUI();
  ICornerResizerControl& handle = *g.GetCornerResizer();

  // Far beyond any allowed size, so the upper limit decides the scale; the drag to 1, 1 further
  // down does the same for the lower limit.
  DragResizer(g, 5000.0f, 5000.0f);
  EXPECT_EQ(g.GetDrawScale(), 2.2f);
  EXPECT_EQ(screen->Width(), 899);  // 409 x 2.2
  EXPECT_EQ(screen->Height(), 948);
  // The handle stays 20 screen pixels wide at every scale.
  EXPECT_NEAR(handle.GetRECT().W() * g.GetDrawScale(), 20.0, 1e-4);
  // The handle stays against the right edge of the logical width while its own logical width
  // shrinks to 20 / 2.2, about 9.1.
  EXPECT_EQ(handle.GetRECT().R, 409.0f);

  DragResizer(g, 1.0f, 1.0f);
  EXPECT_EQ(g.GetDrawScale(), 0.55f);
  EXPECT_NEAR(handle.GetRECT().W() * g.GetDrawScale(), 20.0, 1e-4);

  // Fetched again because at scale 0.55 the handle is about 36 logical pixels wide, so its middle
  // has moved.
  const IRECT r = handle.GetRECT();
  g.OnMouseDblClick(r.MW(), r.MH(), LeftButton());
  g.OnMouseUp(r.MW(), r.MH(), LeftButton());
  EXPECT_EQ(g.GetDrawScale(), 1.0f);
  EXPECT_EQ(screen->Width(), 409);
  EXPECT_EQ(screen->Height(), 431);
  // Resizing changes only the scale; the logical layout width is the same as before.
  EXPECT_EQ(g.Width(), 409);
}

TEST(ResizeHandle, ChangesColourUnderThePointerAndWhileResizing) {
  Grindl plug{InstanceInfo{}};
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  IGraphics& g = *plug.GetUI();
  const ICornerResizerControl& handle = *g.GetCornerResizer();
  const IRECT r = handle.GetRECT();
  g.OnMouseOver(r.MW(), r.MH(), IMouseMod{});
  EXPECT_EQ(handle.CurrentColor(), IColor(255, 0, 0, 0));
  g.OnMouseOver(200, 200, IMouseMod{});
  EXPECT_EQ(handle.CurrentColor(), IColor(10, 0, 0, 0));
  // The pointer was last seen away from the handle, so this colour comes from the press and not
  // from hovering.
  g.OnMouseDown(r.MW(), r.MH(), LeftButton());
  EXPECT_EQ(handle.CurrentColor(), IColor(255, 0, 0, 0));
  g.OnMouseUp(r.MW(), r.MH(), LeftButton());
}

TEST(ScreenScale, WholePartAtOpeningTheRestAtTheFirstTickWithoutADrag) {
  Grindl plug{InstanceInfo{}};
  OffscreenPlatform* screen = OpenOffscreen(plug, 1.5f);  // a 144 DPI screen
  ASSERT_NE(screen, nullptr);
  IGraphics& g = *plug.GetUI();
  EXPECT_EQ(g.GetScreenScale(), 1.0f);
  EXPECT_EQ(screen->Width(), 449);
  EXPECT_EQ(screen->Height(), 474);

  // Not while a drag holds the mouse.
  const IRECT bass = ControlFor(g, kBass)->GetRECT();
  // Holds a drag open across a tick. The new screen scale must wait for the release, then take
  // effect on the following tick.
  g.OnMouseDown(bass.MW(), bass.MH(), LeftButton());
  g.OnTick();
  EXPECT_EQ(g.GetScreenScale(), 1.0f);
  g.OnMouseUp(bass.MW(), bass.MH(), LeftButton());

  g.OnTick();
  EXPECT_EQ(g.GetScreenScale(), 1.5f);
  // The sizes are cut twice, first to 449 and then after the 1.5: multiplying 409 x 1.1 x 1.5 in
  // one go would give 674.
  EXPECT_EQ(screen->Width(), 673);  // 449 x 1.5
  EXPECT_EQ(screen->Height(), 711);

  screen->SetReportedScreenScale(1.0f);  // moved to a 96 DPI screen
  g.OnTick();
  // Worked out afresh from the logical size; dividing 673 by 1.5 would end at 448.
  EXPECT_EQ(screen->Width(), 449);
}

TEST(StateRestore, ResizesAnOpenEditorAtOnceAndSetsEveryControl) {
  Grindl plug{InstanceInfo{}};
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  IGraphics& g = *plug.GetUI();
  // Made on the editor's own thread, so scale and controls follow without a tick, unlike the
  // changes in OtherThreads below.
  plug.RestoreState(Chunk(409, 431, 1.5f, 8.0));
  EXPECT_EQ(g.GetDrawScale(), 1.5f);
  EXPECT_EQ(plug.CurrentEditorState().scale, 1.5f);
  EXPECT_DOUBLE_EQ(ControlFor(g, kBass)->GetValue(), 0.8);

  // An editor block with a zero leaves the open editor as it is.
  plug.RestoreState(Chunk(0, 0, 0.0f, 3.0));
  EXPECT_EQ(g.GetDrawScale(), 1.5f);
  // The zero block affects only the window; the parameter values in the same chunk still apply,
  // 3.0 showing as 0.3 on the control.
  EXPECT_DOUBLE_EQ(ControlFor(g, kBass)->GetValue(), 0.3);
}

TEST(StateRestore, IntoAClosedEditorSetsTheNextOpening) {
  Grindl plug{InstanceInfo{}};
  plug.RestoreState(Chunk(409, 431, 1.5f, 5.0));
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  EXPECT_EQ(plug.GetUI()->GetDrawScale(), 1.5f);
  plug.CloseWindow();

  // On a closed editor a zero block does not keep the earlier 1.5: the next opening falls back to
  // 1.1.
  plug.RestoreState(Chunk(0, 0, 0.0f, 5.0));
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  EXPECT_EQ(plug.GetUI()->GetDrawScale(), 1.1f);
}

TEST(OtherThreads, ChangesReachTheControlsAtTheNextTick) {
  Grindl plug{InstanceInfo{}};
  ASSERT_NE(OpenOffscreen(plug), nullptr);
  IGraphics& g = *plug.GetUI();
  IControl& bass = *ControlFor(g, kBass);

  // Joining at once means the change has finished before the checks run, so the order is fixed;
  // what matters is that the call came from another thread.
  std::thread([&plug] { plug.SetParameterValueInUnits(kBass, 2.0); }).join();
  EXPECT_EQ(plug.GetParam(kBass)->Value(), 2.0);
  EXPECT_DOUBLE_EQ(bass.GetValue(), 0.5);  // untouched until the editor's own thread runs
  g.OnTick();
  EXPECT_DOUBLE_EQ(bass.GetValue(), 0.2);

  std::thread([&plug] { plug.RestoreState(Chunk(409, 431, 2.0f, 9.0)); }).join();
  EXPECT_EQ(g.GetDrawScale(), 1.1f);
  // Until the tick, the reported state is that of the editor as it stands, not the one waiting to
  // be applied.
  EXPECT_EQ(plug.CurrentEditorState().scale, 1.1f);
  g.OnTick();
  EXPECT_EQ(g.GetDrawScale(), 2.0f);
  EXPECT_DOUBLE_EQ(bass.GetValue(), 0.9);
}

}  // namespace
