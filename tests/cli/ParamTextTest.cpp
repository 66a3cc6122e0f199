// Parameter values as the command line types them.
#include "cli/ParamText.h"

#include <gtest/gtest.h>

#include "editor/GrindlLayout.h"
#include "plugin/GrindlParams.h"

// Checks the command line's text lookups directly from tables, without running the tool. Values
// and preset names come back as optionals, empty when the text is refused, and option names are
// compared with ones rebuilt from the panel's table.
TEST(ParamText, ReadsValuesInRangeAndRefusesTheRest) {
  struct Case {
    int idx;
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {kGain, "0", 0.0},      {kGain, "10", 10.0},     {kGain, "2.5", 2.5},   {kGain, "1e1", 10.0},
      {kGain, "10.0001", {}}, {kGain, "-0.1", {}},     {kGain, "", {}},       {kGain, " 1", {}},
      {kGain, "1 ", {}},      {kGain, "nan", {}},      {kGain, "inf", {}},    {kGain, "+1", {}},
      {kModel, "KREVO", 4.0}, {kModel, "borgul", 1.0}, {kModel, "2", 2.0},    {kModel, "2.5", {}},
      {kModel, "5", {}},      {kModel, "TAVIKX", {}},  {kBypass, "0", 0.0},   {kBypass, "1", 1.0},
      {kBypass, "0.5", {}},   {kBypass, "TAVIK", {}},  {kNumParams, "1", {}}, {-1, "1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.idx) + " '" + c.text + "'");
    // Comparing optionals keeps a valid 0.0 apart from a refusal. The indexes -1 and kNumParams
    // must give an empty result too.
    EXPECT_EQ(ParseParamValue(c.idx, c.text), c.value);
  }
}

TEST(ParamText, FindsPresetsByNameOrShortNameInAnyCase) {
  const struct {
    const char* text;
    std::optional<int> preset;
  } cases[] = {
      {"Clean boost", 0}, {"clean-boost", 0}, {"CLEAN BOOST", 0}, {"Warm-Drive", 3},
      {"fuzz", 4},        {"Fuzz ", {}},      {"clean", {}},      {"", {}},
  };
  // Space and hyphen are interchangeable, but the whole name must match: "clean" alone finds
  // nothing, nor does "Fuzz " with its trailing space.
  for (const auto& c : cases) EXPECT_EQ(FindPreset(c.text), c.preset) << "'" << c.text << "'";
}

// Each knob's options are the word the panel prints at it in lower case and, where that differs,
// its declared name; the footswitch keeps its declared name (--bypass) beside --footswitch.
TEST(ParamText, OptionNamesAreThePanelWordAndTheName) {
  for (int i = 0; i < kNumParams; ++i) {
    const ParamRow& row = ParamRowOf(i);
    const std::string name = "--" + LowerCase(row.name);
    // Starts from the declared name alone, which stands when no knob shows a different word. A
    // knob labelled Foo for a parameter named Bar would expect "--foo,--bar", panel word first.
    std::string expected = name;
    for (const PanelControlRow& control : kPanelControls)
      if (control.paramIdx == i && control.kind == EPanelControl::Knob &&
          LowerCase(control.label) != LowerCase(row.name))
        expected = "--" + LowerCase(control.label) + "," + name;
    EXPECT_EQ(row.optionNames, expected) << row.name;
  }
}
