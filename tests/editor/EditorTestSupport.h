// Helpers for driving Grindl's editor offscreen: opening it on an offscreen target, finding the
// control of a parameter, and mouse gestures in logical pixels.
#pragma once

#include <memory>
#include <vector>

#include "editor/GrindlLayout.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "plugin/Grindl.h"

// Opens the editor of `plug` offscreen; returns the target (owned by the editor).
inline OffscreenPlatform* OpenOffscreen(IGEditorDelegate& plug, float screenScale = 1.0f) {
  auto platform = std::make_unique<OffscreenPlatform>(screenScale);
  OffscreenPlatform* raw = platform.get();
  return plug.OpenEditorOn(std::move(platform)) ? raw : nullptr;
}

// The panel control bound to `paramIdx`.
inline IBitmapControl* ControlFor(IGraphics& g, int paramIdx) {
  for (int i = 0; i < g.NControls(); ++i)
    if (g.GetControl(i)->GetParamIdx() == paramIdx)
      return dynamic_cast<IBitmapControl*>(g.GetControl(i));
  return nullptr;
}

inline IMouseMod LeftButton(bool shift = false, bool ctrl = false) {
  IMouseMod mod;
  mod.L = true;
  mod.S = shift;
  mod.C = ctrl;
  return mod;
}

// Presses in the middle of `control`, moves by each (dx, dy) in turn, and releases.
inline void Drag(IGraphics& g, const IControl& control,
                 const std::vector<std::pair<float, float>>& moves, const IMouseMod& mod) {
  float x = control.GetRECT().MW();
  float y = control.GetRECT().MH();
  g.OnMouseDown(x, y, mod);
  for (const auto& [dx, dy] : moves) {
    x += dx;
    y += dy;
    g.OnMouseDrag(x, y, dx, dy, mod);
  }
  g.OnMouseUp(x, y, mod);
}

// `pixels` one-pixel steps up (negative) or down (positive).
inline std::vector<std::pair<float, float>> VerticalSteps(int pixels) {
  return std::vector<std::pair<float, float>>(static_cast<size_t>(pixels < 0 ? -pixels : pixels),
                                              {0.0f, pixels < 0 ? -1.0f : 1.0f});
}
