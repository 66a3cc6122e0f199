#include "cli/SettingsFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "cli/NumberText.h"
#include "cli/ParamText.h"
#include "cli/TextCase.h"
#include "dsp/Oversampler.h"
#include "plugin/GrindlParams.h"

namespace {

// The editor block's limits. Our editor never exceeds a few thousand pixels or a scale of 2.2;
// these leave room for other screens while refusing values that only garbage can hold.
constexpr int32_t kMaxEditorPixels = 32768;
constexpr float kMaxEditorScale = 16.0f;

enum EExtra { kWidth = kNumParams, kHeight, kScale, kOversample, kNumSettings };
constexpr std::array<const char*, 4> kExtraNames = {"Width", "Height", "Scale", "Oversample"};

// The name a setting is written under: a parameter's panel word ("Drive", "Footswitch").
std::string SettingName(int idx) {
  return idx < kNumParams ? ParamTitle(idx) : kExtraNames[static_cast<size_t>(idx - kNumParams)];
}

// Whether `name` names setting `idx`: by the name it is written under, or, for a parameter, by
// its declared name, under which files were written before ("Gain", "Bypass").
bool NamesSetting(std::string_view name, int idx) {
  return SameTextIgnoringCase(name, SettingName(idx)) ||
         (idx < kNumParams && SameTextIgnoringCase(name, ParamRowOf(idx).name));
}

// The footswitch in words ("on", "off"), as it is written, or nullopt.
std::optional<double> FootswitchValue(int idx, std::string_view text) {
  if (ParamRowOf(idx).kind != EParamKind::Switch) return std::nullopt;
  for (size_t v = 0; v < kFootswitchWords.size(); ++v)
    if (SameTextIgnoringCase(text, kFootswitchWords[v])) return static_cast<double>(v);
  return std::nullopt;
}

// A parameter's value as written: its value's name (a model, the footswitch's on or off), else
// the number.
std::string ValueText(int idx, double value) {
  if (ParamRowOf(idx).kind == EParamKind::Switch && (value == 0.0 || value == 1.0))
    return kFootswitchWords[static_cast<size_t>(value)];
  const char* name = ParamValueName(idx, value);
  return name ? name : ExactNumber(value);
}

// Text from a file as a message can show it: control bytes (a NUL would end the message) and
// bytes above 126 as \xNN.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      shown += c;
      continue;
    }
    constexpr char kHex[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
  }
  return shown;
}

// A UTF-8 byte-order mark, which some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view content) {
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    content.remove_prefix(kByteOrderMark.size());
  return content;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

template <class T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string SizeProblem(int32_t pixels) {
  return pixels < 0 || pixels > kMaxEditorPixels
             ? "outside 0 to " + std::to_string(kMaxEditorPixels)
             : "";
}

std::string ScaleProblem(float scale) {
  return std::isfinite(scale) && scale >= 0.0f && scale <= kMaxEditorScale
             ? ""
             : "outside 0 to " + ExactNumber(kMaxEditorScale);
}

struct Values {
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
  std::array<double, kNumParams> params{};
};

IByteChunk ToChunk(const Values& v) {
  IByteChunk chunk;
  chunk.Put(&v.width);
  chunk.Put(&v.height);
  chunk.Put(&v.scale);
  for (const double& value : v.params) chunk.Put(&value);
  return chunk;
}

// Missing bytes read as 0, the way the plug-in reads a short chunk's missing fields.
Values FromChunk(const IByteChunk& chunk) {
  Values v;
  int pos = chunk.Get(&v.width, 0);
  pos = chunk.Get(&v.height, pos);
  pos = chunk.Get(&v.scale, pos);
  for (double& value : v.params) pos = chunk.Get(&value, pos);
  return v;
}

SettingsParseResult Fail(std::string error) {
  SettingsParseResult result;
  result.error = std::move(error);
  return result;
}

SettingsParseResult ParseRawChunk(std::string_view content) {
  // Every value of an all-zero chunk is in range, but no host saves one (Bypass 0 with Drive,
  // Tone and Out at 0 is not a sound); 68 zero bytes are an empty or wiped file.
  if (content.find_first_not_of('\0') == std::string_view::npos)
    return Fail("not Grindl settings, nor a saved state chunk (68 bytes, all zero)");
  const Values v = FromChunk(IByteChunk(content.data(), static_cast<int>(content.size())));
  std::string problem = SizeProblem(v.width);
  if (problem.empty()) problem = SizeProblem(v.height);
  if (problem.empty()) problem = ScaleProblem(v.scale);
  for (int i = 0; i < kNumParams && problem.empty(); ++i)
    problem = ParamValueProblem(i, v.params[static_cast<size_t>(i)]);
  if (!problem.empty())
    return Fail("not Grindl settings, nor a saved state chunk (68 bytes, but values out of range)");
  SettingsParseResult result;
  result.ok = true;
  result.chunk = ToChunk(v);
  return result;
}

bool StartsWithHeader(std::string_view content) {
  const size_t end = content.find('\n');
  return Trim(content.substr(0, end)) == kSettingsHeader;
}

SettingsParseResult ParseText(std::string_view content) {
  Values v;
  for (int i = 0; i < kNumParams; ++i)
    v.params[static_cast<size_t>(i)] = kParamTable[static_cast<size_t>(i)].defaultValue;
  std::array<bool, kNumSettings> seen{};
  int oversample = 1;

  int lineNumber = 0;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    const std::string_view line = Trim(content.substr(0, end));
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    ++lineNumber;
    if (lineNumber == 1 || line.empty() || line.front() == '#') continue;

    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail(where + "expected 'name = value'");
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view text = Trim(line.substr(equals + 1));
    int idx = 0;
    while (idx < kNumSettings && !NamesSetting(name, idx)) ++idx;
    if (idx == kNumSettings) return Fail(where + "unknown setting '" + Shown(name) + "'");
    if (seen[static_cast<size_t>(idx)])
      return Fail(where + SettingName(idx) + " is given twice");
    seen[static_cast<size_t>(idx)] = true;
    // Named as the file names it ("Gain" in an older file), so that the line is easy to find.
    const std::string bad = where + Shown(name) + " '" + Shown(text) + "': ";

    if (idx == kOversample) {
      const std::optional<int> factor = Number<int>(text);
      if (!factor || !Oversampler::isFactor(*factor))
        return Fail(bad + "expected " + OversampleFactorList());
      oversample = *factor;
      continue;
    }
    if (idx == kScale) {
      const std::optional<float> scale = Number<float>(text);
      if (!scale) return Fail(bad + "expected a number");
      if (const std::string problem = ScaleProblem(*scale); !problem.empty())
        return Fail(bad + problem);
      v.scale = *scale;
      continue;
    }
    std::optional<double> value = Number<double>(text);
    if (idx < kNumParams) value = value ? value : ParamValueForName(idx, text);
    if (idx < kNumParams) value = value ? value : FootswitchValue(idx, text);
    if (!value)
      return Fail(bad + (idx < kNumParams && ParamRowOf(idx).kind == EParamKind::Switch
                             ? "expected " + std::string(kFootswitchWords[1]) + " or " +
                                   kFootswitchWords[0]
                             : std::string("expected a number")));
    if (idx < kNumParams) {
      if (const std::string problem = ParamValueProblem(idx, *value); !problem.empty())
        return Fail(bad + problem);
      v.params[static_cast<size_t>(idx)] = *value;
      continue;
    }
    if (*value != std::floor(*value) || *value < 0.0 || *value > kMaxEditorPixels)
      return Fail(bad + "expected a whole number from 0 to " + std::to_string(kMaxEditorPixels));
    (idx == kWidth ? v.width : v.height) = static_cast<int32_t>(*value);
  }
  SettingsParseResult result;
  result.ok = true;
  result.chunk = ToChunk(v);
  result.oversample = oversample;
  return result;
}

}  // namespace

std::string OversampleFactorList() {
  const auto& factors = Oversampler::kFactors;
  std::string text;
  for (size_t i = 0; i < factors.size(); ++i) {
    if (i > 0) text += i + 1 == factors.size() ? " or " : ", ";
    text += std::to_string(factors[i]);
  }
  return text;
}

SettingsParseResult ParseSettings(std::string_view content) {
  if (content.size() > kMaxSettingsFileBytes) return Fail("too large to be Grindl settings");
  if (StartsWithHeader(WithoutByteOrderMark(content)))
    return ParseText(WithoutByteOrderMark(content));
  if (content.size() == static_cast<size_t>(kStateChunkBytes)) return ParseRawChunk(content);
  if (content.empty()) return Fail("empty, not Grindl settings");
  return Fail("not Grindl settings (the first line must read \"" + std::string(kSettingsHeader) +
              "\")");
}

std::string FormatSettings(const IByteChunk& chunk, int oversample) {
  const Values v = FromChunk(chunk);
  std::string text = std::string(kSettingsHeader) + "\n";
  for (int i = 0; i < kNumParams; ++i) {
    text += SettingName(i) + " = " + ValueText(i, v.params[static_cast<size_t>(i)]) + "\n";
  }
  text += SettingName(kOversample) + " = " + std::to_string(oversample) + "\n";
  // No editor state (all three 0) is said by leaving the lines out.
  if (v.width != 0 || v.height != 0 || v.scale != 0.0f) {
    text += SettingName(kWidth) + " = " + std::to_string(v.width) + "\n";
    text += SettingName(kHeight) + " = " + std::to_string(v.height) + "\n";
    text += SettingName(kScale) + " = " + ExactNumber(v.scale) + "\n";
  }
  return text;
}

bool IsSettingsContent(std::string_view content) {
  // A hand-edited file with a mistake in it is still a settings file: replacing it loses nothing
  // else.
  return (content.size() <= kMaxSettingsFileBytes &&
          StartsWithHeader(WithoutByteOrderMark(content))) ||
         ParseSettings(content).ok;
}
