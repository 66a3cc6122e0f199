/*
 * Builds the panel in a new graphics context, first the context-wide pieces (resizer, background,
 * mouse and touch settings, value bubble, font), then one control per row of kPanelControls, so
 * adding or moving a control is a change to that table, not to this code.
 */
#include "editor/GrindlLayout.h"

#include <memory>

#include "framework/graphics/IBKnobControl.h"
#include "framework/graphics/IBSwitchControl.h"
#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/IGraphics.h"

void GrindlLayout(IGraphics* g) {
  g->AttachCornerResizer(EUIResizerMode::Scale, false, kPanelResizerColor,
                         kPanelResizerMouseOverColor, kPanelResizerDragColor, kPanelResizerSize);
  g->AttachBackground(kPanelBackground);
  g->EnableMouseOver(true);
  g->EnableMultiTouch(g->PlatformSupportsMultiTouch());
  g->AttachBubbleControl(IText{});
  // Only the value bubble draws text; without the font it falls back to a system face.
  g->LoadFont(kPanelFontName, kPanelFontFile);

  for (const PanelControlRow& row : kPanelControls) {
    const IBitmap bitmap = g->LoadBitmap(row.bitmap, row.frames, false, 0);
    if (row.kind == EPanelControl::Knob) {
      IControl* knob =
          g->AttachControl(std::make_unique<IBKnobControl>(row.left, row.top, bitmap, row.paramIdx,
                                                           EDirection::Vertical, kPanelKnobGearing),
                           IControl::kNoTag, "");
      // Only knobs get the bubble action; AttachControl has already taken ownership, so this
      // pointer is merely borrowed.
      knob->SetActionFunction(ShowBubbleVerticalActionFunc);
    } else {
      g->AttachControl(std::make_unique<IBSwitchControl>(row.left, row.top, bitmap, row.paramIdx),
                       IControl::kNoTag, "");
    }
  }
}
