// Grindl's parameter table: the one place that names, ranges, defaults, steps, shapes, display
// texts, the scaling into the processing's units, the machine symbols, the words users read and
// the command-line names are written. The plug-in's declarations and intake, the LV2 description, the command line and
// the editor read it; none of them treats a parameter specially by its index.
#pragma once

#include <array>
#include <cctype>
#include <span>
#include <string>

enum EParams { kGain = 0, kModel, kTone, kBass, kTreble, kOut, kBypass, kNumParams };

enum EModels { kTavik = 0, kBorgul, kHalverdun, kMossel, kKrevo, kNumModels };

// Display texts of Model, for the values 0 to 4 (the curves each one selects are in
// plugin/ClipModels.h, in the same order).
inline constexpr std::array<const char*, kNumModels> kModelNames = {"TAVIK", "BORGUL", "HALVERDUN",
                                                                    "MOSSEL", "KREVO"};

// Bypass 0 and 1 as a footswitch reads: "on" is the effect in circuit (the lamp lit), "off" the
// input passed through unchanged. The parameter's name is the opposite of what 1 does.
inline constexpr std::array<const char*, 2> kFootswitchWords = {"off", "on"};
// The command-line option that takes those words.
inline constexpr const char* kFootswitchWordsOption = "--footswitch";

// What a parameter is, which decides how it is declared, stored and described.
enum class EParamKind {
  Continuous,  // a knob: any value in range; its target is value / targetDivisor
  Choice,      // whole values that name one of valueNames; its target is the value truncated
  Switch,      // 0 or 1, the host's bypass switch; only a value that truncates to 0 or 1 counts
};

struct ParamRow {
  // The parameter's name in the plug-in's declaration (what a host description of the module
  // shows); users read `label` instead.
  const char* name;
  EParamKind kind;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;         // for continuous parameters this only sets the displayed decimals
  double powExponent;  // 0 for a linear shape, else the exponent of a power-curve shape
  // A continuous parameter's target, the value in the processing's units, is value / this (a
  // division, as the processing's reference does it, not a multiplication by the inverse).
  double targetDivisor;
  // The word the pedal's panel prints at the control, in capitals as printed. Everywhere else a
  // user reads the parameter's name (LV2 port names, settings files, `grindl info`) it is this
  // word as ParamTitle writes it.
  const char* label;
  // The parameter's port symbol in the LV2 description and its presets; sessions and presets
  // saved by hosts name ports by it, so it never changes.
  const char* portSymbol;
  // The command-line options that set it, comma-separated: the panel's word first, then the
  // declared name where it differs (tests/cli/ParamTextTest.cpp holds the two together).
  const char* optionNames;
  const char* description;  // what it does to the sound, in a few words for help texts
  // Names of the whole values from minValue upwards, which users may type and files show instead
  // of the numbers; empty when the parameter is known by numbers only.
  std::span<const char* const> valueNames;

  // Stepped parameters round their values to whole numbers.
  constexpr bool IsInteger() const { return kind != EParamKind::Continuous; }
};

inline constexpr std::array<ParamRow, kNumParams> kParamTable = {{
    {"Gain", EParamKind::Continuous, 1.0, 0.0, 10.0, 0.1, 2.0, 1.0, "DRIVE", "gain",
     "--drive,--gain", "how hard the signal drives the clip stage", {}},
    {"Model", EParamKind::Choice, 0.0, 0.0, 4.0, 1.0, 0.0, 1.0, "MODEL", "model", "--model",
     "clipping model", kModelNames},
    {"Tone", EParamKind::Continuous, 7.0, 0.0, 10.0, 0.1, 0.0, 10.0, "PRE-TONE", "tone",
     "--pre-tone,--tone", "tone filter before the clip stage", {}},
    {"Bass", EParamKind::Continuous, 5.0, 0.0, 10.0, 0.1, 0.0, 10.0, "BASS", "bass", "--bass",
     "bass of the tone network after the clip stage", {}},
    {"Treble", EParamKind::Continuous, 7.0, 0.0, 10.0, 0.1, 0.0, 10.0, "TREBLE", "treble",
     "--treble", "treble of the tone network", {}},
    {"Out", EParamKind::Continuous, 5.0, 0.0, 10.0, 0.1, 0.0, 10.0, "OUTPUT", "out",
     "--output,--out", "output level", {}},
    {"Bypass", EParamKind::Switch, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, "FOOTSWITCH", "enabled",
     "--bypass", "footswitch", {}},
}};

inline constexpr const ParamRow& ParamRowOf(int paramIdx) {
  return kParamTable[static_cast<size_t>(paramIdx)];
}

// The index of the first parameter of a kind (the footswitch is the one Switch), or -1.
constexpr int ParamOfKind(EParamKind kind) {
  for (int i = 0; i < kNumParams; ++i)
    if (ParamRowOf(i).kind == kind) return i;
  return -1;
}

// The panel's word for parameter `paramIdx` as a name in running text and lists: "Drive",
// "Pre-tone", "Footswitch".
inline std::string ParamTitle(int paramIdx) {
  std::string title = ParamRowOf(paramIdx).label;
  for (size_t i = 1; i < title.size(); ++i)
    title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
  return title;
}
