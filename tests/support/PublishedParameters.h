// The seven parameters as the pedal's documentation publishes them, typed here from that table
// and not from the code's own, so that a test comparing against them catches a wrong entry in
// the code's table (and in everything generated from it).
#pragma once

#include <array>

struct PublishedParameter {
  const char* name;
  double defaultValue, minValue, maxValue;
  bool integer;       // whole numbers only (stepped)
  const char* shown;  // the default as displayed
};

inline constexpr std::array<PublishedParameter, 7> kPublishedParameters = {{
    {"Gain", 1.0, 0.0, 10.0, false, "1.0"},
    {"Model", 0.0, 0.0, 4.0, true, "TAVIK"},
    {"Tone", 7.0, 0.0, 10.0, false, "7.0"},
    {"Bass", 5.0, 0.0, 10.0, false, "5.0"},
    {"Treble", 7.0, 0.0, 10.0, false, "7.0"},
    {"Out", 5.0, 0.0, 10.0, false, "5.0"},
    {"Bypass", 1.0, 0.0, 1.0, true, "1"},
}};

// Model's display texts for 0 to 4.
inline constexpr std::array<const char*, 5> kPublishedModelNames = {"TAVIK", "BORGUL", "HALVERDUN",
                                                                    "MOSSEL", "KREVO"};
