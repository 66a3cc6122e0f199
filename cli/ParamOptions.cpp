#include "cli/ParamOptions.h"

#include <cctype>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/ParamText.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string OptionName(int idx) {
  return "--" + Lower(kParamTable[static_cast<size_t>(idx)].name);
}

std::string Help(int idx) {
  const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
  char text[160];
  switch (idx) {
    case kModel:
      return "Clipping model, 0-4 or a name: TAVIK, BORGUL, HALVERDUN, MOSSEL, KREVO (default "
             "TAVIK)";
    case kBypass:
      return "Footswitch: 1 in circuit, 0 bypassed (default 1)";
    case kGain:
      std::snprintf(text, sizeof text, "Drive multiplier, %g to %g (default %g)", row.minValue,
                    row.maxValue, row.defaultValue);
      return text;
    default:
      std::snprintf(text, sizeof text, "%s knob, %g to %g (default %g)", row.name, row.minValue,
                    row.maxValue, row.defaultValue);
      return text;
  }
}

}  // namespace

void ParamOptions::Register(CLI::App& command) {
  for (int i = 0; i < kNumParams; ++i)
    command.add_option(OptionName(i), mTexts[static_cast<size_t>(i)], Help(i))
        ->type_name(i == kModel ? "MODEL" : "VALUE");
}

double ParamOptions::ValueOf(int idx) const {
  const ParamRow& row = kParamTable[static_cast<size_t>(idx)];
  const std::string& text = *mTexts[static_cast<size_t>(idx)];
  if (const std::optional<double> value = ParseParamValue(idx, text)) return *value;
  char message[256];
  if (idx == kModel)
    std::snprintf(message, sizeof message,
                  "%s '%s': expected 0 to 4 or TAVIK, BORGUL, HALVERDUN, MOSSEL, KREVO",
                  OptionName(idx).c_str(), text.c_str());
  else
    std::snprintf(message, sizeof message, "%s '%s': expected %s from %g to %g",
                  OptionName(idx).c_str(), text.c_str(),
                  row.isInteger ? "a whole number" : "a number", row.minValue, row.maxValue);
  throw CommandError(message, 2);
}

void ParamOptions::Validate() const {
  for (int i = 0; i < kNumParams; ++i)
    if (mTexts[static_cast<size_t>(i)]) ValueOf(i);
}

void ParamOptions::ApplyTo(IPlugAPIBase& plug) const {
  for (int i = 0; i < kNumParams; ++i)
    if (mTexts[static_cast<size_t>(i)]) plug.SetParameterValueInUnits(i, ValueOf(i), kHost);
}

bool ParamOptions::AnyGiven() const {
  for (const auto& text : mTexts)
    if (text) return true;
  return false;
}
