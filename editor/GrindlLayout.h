// The pedal panel: the layout function that builds Grindl's editor in a new graphics context,
// and the table of its controls. The function keeps no state and no reference to the plug-in;
// everything it makes belongs to the graphics context. Editor thread.
#pragma once

#include <array>

#include "framework/graphics/IColor.h"
#include "plugin/GrindlParams.h"

class IGraphics;

enum class EPanelControl { Knob, Switch };

// One bitmap control of the panel: what it is, the parameter it shows, where its top-left corner
// sits (logical pixels; its size is one frame of its bitmap), and its filmstrip.
struct PanelControlRow {
  EPanelControl kind;
  const char* label;  // as printed on the panel: the parameter's own word
  int paramIdx;
  float left;
  float top;
  const char* bitmap;
  int frames;
};

// In the order the controls are made, after the background.
inline constexpr std::array<PanelControlRow, 7> kPanelControls = {{
    {EPanelControl::Knob, ParamRowOf(kGain).label, kGain, 110.0f, 150.0f, "KNOB.png", 61},
    {EPanelControl::Knob, ParamRowOf(kTone).label, kTone, 21.0f, 29.0f, "KNOB.png", 61},
    {EPanelControl::Knob, ParamRowOf(kBass).label, kBass, 109.0f, 29.0f, "KNOB.png", 61},
    {EPanelControl::Knob, ParamRowOf(kTreble).label, kTreble, 200.0f, 29.0f, "KNOB.png", 61},
    {EPanelControl::Knob, ParamRowOf(kOut).label, kOut, 200.0f, 150.0f, "KNOB.png", 61},
    {EPanelControl::Knob, ParamRowOf(kModel).label, kModel, 23.0f, 150.0f, "MODEL.png", 5},
    {EPanelControl::Switch, ParamRowOf(kBypass).label, kBypass, 132.0f, 307.0f, "BYPASS.png", 2},
}};

// The control that shows parameter `paramIdx`; every parameter has one (checked here).
constexpr const PanelControlRow& PanelControlOf(int paramIdx) {
  for (const PanelControlRow& control : kPanelControls)
    if (control.paramIdx == paramIdx) return control;
  return kPanelControls[0];
}
static_assert([] {
  for (int i = 0; i < kNumParams; ++i) {
    bool found = false;
    for (const PanelControlRow& control : kPanelControls) found = found || control.paramIdx == i;
    if (!found) return false;
  }
  return true;
}());

inline constexpr const char* kPanelBackground = "BG.png";
inline constexpr const char* kPanelFontName = "Roboto-Regular";
inline constexpr const char* kPanelFontFile = "Roboto-Regular.ttf";
inline constexpr double kPanelKnobGearing = 4.0;

// The resize handle: screen pixels wide, and its colours at rest, under the pointer and while
// resizing.
inline constexpr float kPanelResizerSize = 20.0f;
inline constexpr IColor kPanelResizerColor{10, 0, 0, 0};
inline constexpr IColor kPanelResizerMouseOverColor{255, 0, 0, 0};
inline constexpr IColor kPanelResizerDragColor{255, 0, 0, 0};

void GrindlLayout(IGraphics* graphics);
