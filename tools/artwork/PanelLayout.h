// PanelLayout: where the editor places its controls, in logical pixels (origin top-left, y down).
// The pictures are drawn at twice this resolution. Pointer angles are in degrees, clockwise from
// straight up (twelve o'clock), as seen on screen.
#pragma once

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
constexpr ControlRect kPreTone{"PRE-TONE", 21, 29, kKnobSize, kKnobSize};
constexpr ControlRect kBass{"BASS", 109, 29, kKnobSize, kKnobSize};
constexpr ControlRect kTreble{"TREBLE", 200, 29, kKnobSize, kKnobSize};
constexpr ControlRect kModel{"MODEL", 23, 150, kKnobSize, kKnobSize};
constexpr ControlRect kDrive{"DRIVE", 110, 150, kKnobSize, kKnobSize};
constexpr ControlRect kOutput{"OUTPUT", 200, 150, kKnobSize, kKnobSize};
constexpr ControlRect kFootswitch{nullptr, 132, 307, 110, 77};

constexpr ControlRect kKnobs[] = {kPreTone, kBass, kTreble, kModel, kDrive, kOutput};

// Knob strip: 61 frames turning clockwise in equal steps through 310 degrees.
constexpr int kKnobFrames = 61;
constexpr double kKnobFirstAngle = -155.0;
constexpr double kKnobSweep = 310.0;
constexpr double KnobAngle(int frame) {
  return kKnobFirstAngle + kKnobSweep * frame / (kKnobFrames - 1);
}

// Model selector: five positions 30 degrees apart, seven o'clock to eleven o'clock.
constexpr int kModelFrames = 5;
constexpr double ModelAngle(int frame) {
  return -150.0 + 30.0 * frame;
}

constexpr const char* kModelNames[kModelFrames] = {"TAVIK", "BORGUL", "HALVERDUN", "MOSSEL",
                                                   "KREVO"};

// Footswitch strip: frame 0 lamp unlit, frame 1 lamp lit.
constexpr int kFootswitchFrames = 2;

}  // namespace artwork
