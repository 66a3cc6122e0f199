// Grindl's parameter table: the one place that names, ranges, defaults, steps, shapes and display
// texts are written. The plug-in's declarations, the command line and the editor read it.
#pragma once

#include <array>

enum EParams { kGain = 0, kModel, kTone, kBass, kTreble, kOut, kBypass, kNumParams };

enum EModels { kTavik = 0, kBorgul, kHalverdun, kMossel, kKrevo, kNumModels };

struct ParamRow {
  const char* name;
  bool isInteger;  // integer parameters are stepped: values round to whole numbers
  double defaultValue;
  double minValue;
  double maxValue;
  double step;         // for continuous parameters this only sets the displayed decimals
  double powExponent;  // 0 for a linear shape, else the exponent of a power-curve shape
};

inline constexpr std::array<ParamRow, kNumParams> kParamTable = {{
    {"Gain", false, 1.0, 0.0, 10.0, 0.1, 2.0},
    {"Model", true, 0.0, 0.0, 4.0, 1.0, 0.0},
    {"Tone", false, 7.0, 0.0, 10.0, 0.1, 0.0},
    {"Bass", false, 5.0, 0.0, 10.0, 0.1, 0.0},
    {"Treble", false, 7.0, 0.0, 10.0, 0.1, 0.0},
    {"Out", false, 5.0, 0.0, 10.0, 0.1, 0.0},
    {"Bypass", true, 1.0, 0.0, 1.0, 1.0, 0.0},
}};

// Display texts of Model, for the values 0 to 4.
inline constexpr std::array<const char*, kNumModels> kModelNames = {"TAVIK", "BORGUL", "HALVERDUN",
                                                                    "MOSSEL", "KREVO"};
