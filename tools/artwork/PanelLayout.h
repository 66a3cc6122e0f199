// PanelLayout: where the editor places its controls, taken from the editor's own table
// (editor/GrindlLayout.h), in logical pixels (origin top-left, y down), and what the pictures
// alone decide (sizes, angles). The pictures are drawn at twice this resolution. Pointer angles
// are in degrees, clockwise from straight up (twelve o'clock), as seen on screen.
#pragma once

#include <array>
#include <cstddef>

#include "editor/GrindlLayout.h"
#include "plugin/GrindlParams.h"

namespace artwork {

constexpr double kScale = 2.0;  // pixels per logical pixel in every picture

constexpr double kPanelWidth = 409.0;
constexpr double kPanelHeight = 431.5;  // 863 pixels: the stored picture's height

struct ControlRect {
  const char* label;  // printed under the control, or nullptr
  double left, top, width, height;
  constexpr double CentreX() const { return left + width / 2.0; }
  constexpr double CentreY() const { return top + height / 2.0; }
  constexpr double Right() const { return left + width; }
  constexpr double Bottom() const { return top + height; }
};

constexpr double kKnobSize = 79.0;
constexpr ControlRect KnobRect(const PanelControlRow& control) {
  return {control.label, control.left, control.top, kKnobSize, kKnobSize};
}
constexpr ControlRect kModel = KnobRect(PanelControlOf(::kModel));
constexpr ControlRect kFootswitch{nullptr, PanelControlOf(::kBypass).left,
                                  PanelControlOf(::kBypass).top, 110, 77};

// Every knob (the model selector among them), in the editor's order.
constexpr std::size_t kKnobCount = [] {
  std::size_t n = 0;
  for (const PanelControlRow& control : kPanelControls) n += control.kind == EPanelControl::Knob;
  return n;
}();
constexpr std::array<ControlRect, kKnobCount> kKnobs = [] {
  std::array<ControlRect, kKnobCount> knobs{};
  std::size_t n = 0;
  for (const PanelControlRow& control : kPanelControls)
    if (control.kind == EPanelControl::Knob) knobs[n++] = KnobRect(control);
  return knobs;
}();

// Knob strip: 61 frames turning clockwise in equal steps through 310 degrees.
constexpr int kKnobFrames = PanelControlOf(::kGain).frames;
constexpr double kKnobFirstAngle = -155.0;
constexpr double kKnobSweep = 310.0;
constexpr double KnobAngle(int frame) {
  return kKnobFirstAngle + kKnobSweep * frame / (kKnobFrames - 1);
}

// Model selector: five positions 30 degrees apart, seven o'clock to eleven o'clock.
constexpr int kModelFrames = PanelControlOf(::kModel).frames;
static_assert(kModelFrames == kNumModels);
constexpr double ModelAngle(int frame) {
  return -150.0 + 30.0 * frame;
}

// Footswitch strip: frame 0 lamp unlit, frame 1 lamp lit.
constexpr int kFootswitchFrames = PanelControlOf(::kBypass).frames;

}  // namespace artwork
