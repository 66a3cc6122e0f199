/*
 * Builds the parameter options from the tables and later resolves the typed texts to values.
 * Register binds the texts to the parser and stores the names that messages show, so it has to run
 * before the rest. ValueOf turns one text into a value or throws; Validate calls it for its errors
 * and ApplyTo for its values, so both follow the same rules.
 */
#include "cli/ParamOptions.h"

#include "cli/Commands.h"
#include "cli/NumberText.h"
#include "cli/ParamText.h"
#include "plugin/GrindlPresets.h"

namespace {

std::string ParamHelp(int idx) {
  const ParamRow& row = ParamRowOf(idx);
  if (row.kind == EParamKind::Switch)
    return "The " + std::string(row.label) +
           " as hosts store it: 1 = " + kFootswitchWords[1] + " (the effect in circuit), 0 = " +
           kFootswitchWords[0] + " (the input passes through unchanged); default " +
           ShownNumber(row.defaultValue) + ". The same as " + kFootswitchWordsOption + " " +
           kFootswitchWords[1] + "|" + kFootswitchWords[0];
  std::string help = std::string(row.label) + " knob: " + row.description + ", ";
  // Value names are counted from the minimum: with a minimum of 1, a default of 3 shows the name
  // at index 2, the third. The default of such a row has to fall on one of its names.
  if (!row.valueNames.empty())
    help += ShownNumber(row.minValue) + " to " + ShownNumber(row.maxValue) +
            " or a name: " + ParamValueNameList(idx) + " (default " +
            row.valueNames[static_cast<size_t>(row.defaultValue - row.minValue)] + ")";
  else
    help += ShownNumber(row.minValue) + " to " + ShownNumber(row.maxValue) + " (default " +
            ShownNumber(row.defaultValue) + ")";
  return help;
}

}  // namespace

std::string ParamOptionNames(int idx) {
  return ParamRowOf(idx).optionNames;
}

void ParamOptions::Register(CLI::App& command) {
  // CLI11 holds references to the members it fills, so this object must stay at the same address
  // until the command line is parsed.
  command
      .add_option("--preset", mPreset,
                  "Factory preset to start from: " + PresetChoices() +
                      " (any case); the options below set single values on top of it. Not "
                      "together with --state")
      ->type_name("NAME");
  for (int i = 0; i < kNumParams; ++i) {
    const ParamRow& row = ParamRowOf(i);
    const std::string names = ParamOptionNames(i);
    // CLI11 splits the names at the commas, so `names` goes to it unchanged and only the copy for
    // messages gets slashes.
    std::string shown = names;
    for (char& c : shown)
      if (c == ',') c = '/';
    mShownNames[static_cast<size_t>(i)] = shown;
    const char* placeholder = row.kind == EParamKind::Choice   ? "MODEL"
                              : row.kind == EParamKind::Switch ? "1|0"
                                                               : "NUMBER";
    command.add_option(names, mTexts[static_cast<size_t>(i)], ParamHelp(i))->type_name(placeholder);
    if (row.kind == EParamKind::Switch) {
      // The switch in words: on is 1, the effect in circuit.
      mFootswitchName = kFootswitchWordsOption;
      // The table can hold one switch at most: a second would add the same option name again,
      // which CLI11 refuses by throwing.
      command
          .add_option(mFootswitchName, mFootswitch,
                      "The " + std::string(row.label) + " in words: " + kFootswitchWords[1] +
                          " = the effect is in circuit, its lamp lit (default); " +
                          kFootswitchWords[0] + " = the input passes through unchanged")
          ->type_name("ON|OFF");
    }
  }
}

std::optional<double> ParamOptions::ValueOf(int idx) const {
  const std::optional<std::string>& text = mTexts[static_cast<size_t>(idx)];
  if (mFootswitch && ParamRowOf(idx).kind == EParamKind::Switch) {
    // A word's place in the table is its value, so the first gives 0 and the second 1. This branch
    // never looks at the numeric text, which is why Validate refuses the two forms together.
    for (size_t v = 0; v < kFootswitchWords.size(); ++v)
      if (SameTextIgnoringCase(*mFootswitch, kFootswitchWords[v])) return static_cast<double>(v);
    throw CommandError(mFootswitchName + " '" + *mFootswitch + "': expected " +
                           kFootswitchWords[1] + " or " + kFootswitchWords[0],
                       2);
  }
  // An option that was not given yields no value, so ApplyTo leaves what the preset or settings
  // file set.
  if (!text) return std::nullopt;
  if (const std::optional<double> value = ParseParamValue(idx, *text)) return value;
  throw CommandError(mShownNames[static_cast<size_t>(idx)] + " '" + *text + "': expected " +
                         ExpectedParamValues(idx),
                     2);
}

void ParamOptions::Validate(bool stateGiven) const {
  if (mPreset && !FindPreset(*mPreset))
    throw CommandError(
        "--preset '" + *mPreset + "': no such preset; the presets are " + PresetChoices(), 2);
  if (mPreset && stateGiven)
    throw CommandError(
        "--preset and --state both set every parameter; give one of them (single options such "
        "as --gain go on top of either)",
        2);
  for (int i = 0; i < kNumParams; ++i)
    if (mFootswitch && mTexts[static_cast<size_t>(i)] && ParamRowOf(i).kind == EParamKind::Switch)
      throw CommandError(mShownNames[static_cast<size_t>(i)] + " and " + mFootswitchName +
                             " set the same switch; give one of them",
                         2);
  // The values are dropped; the calls are made for the exception that the first bad text throws.
  for (int i = 0; i < kNumParams; ++i) ValueOf(i);
}

void ParamOptions::ApplyTo(IPlugAPIBase& plug) const {
  // An unknown name sets nothing here, as reporting it is left to Validate.
  if (mPreset)
    if (const std::optional<int> preset = FindPreset(*mPreset))
      for (int i = 0; i < kNumParams; ++i)
        plug.SetParameterValueInUnits(
            i, kPresets[static_cast<size_t>(*preset)].values[static_cast<size_t>(i)], kHost);
  // A preset with --gain 7 sets every parameter from the preset first, then gain alone to 7. A bad
  // text would throw here with the plug-in partly set, so Validate belongs before this call.
  for (int i = 0; i < kNumParams; ++i)
    if (const std::optional<double> value = ValueOf(i))
      plug.SetParameterValueInUnits(i, *value, kHost);
}
