// grindl_lv2ttl: writes the LV2 bundle's data files (manifest.ttl, grindl.ttl, presets.ttl) from
// the parameter table, the preset table and the identifiers. Run at build time.
//
//   grindl_lv2ttl OUT_DIR DSP_BINARY UI_BINARY
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "dsp/Oversampler.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/GrindlParams.h"
#include "plugin/GrindlPresets.h"

namespace {

using namespace grindl_lv2;

constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

struct Plugin {
  const char* uri;
  const char* name;  // as hosts list it
  const char* comment;
  int channels;
};
constexpr Plugin kPlugins[] = {
    {kStereoUri, "Grindl", "Grindl drive pedal, stereo: two inputs, two outputs.", 2},
    {kMonoUri, "Grindl Mono", "Grindl drive pedal, mono: one input, one output.", 1},
};

// An audio port of the stereo plug-in's groups: its group and side.
struct AudioPort {
  const char* symbol;
  const char* name;
  bool input;
  const char* group;        // nullptr: in no group
  const char* designation;  // its channel within the group
};
constexpr AudioPort kStereoAudioPorts[] = {
    {"in_l", "Left in", true, kStereoInputGroupUri, "pg:left"},
    {"in_r", "Right in", true, kStereoInputGroupUri, "pg:right"},
    {"out_l", "Left out", false, kStereoOutputGroupUri, "pg:left"},
    {"out_r", "Right out", false, kStereoOutputGroupUri, "pg:right"},
};
constexpr AudioPort kMonoAudioPorts[] = {
    {"in", "In", true, nullptr, nullptr},
    {"out", "Out", false, nullptr, nullptr},
};

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A decimal literal (always with a point, so that Turtle reads it as a decimal number).
std::string Decimal(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  std::string out(text, written.ptr);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string Integer(double value) {
  return std::to_string(static_cast<long long>(value));
}

std::string Number(const ParamRow& row, double value) {
  return row.IsInteger() ? Integer(value) : Decimal(value);
}

void WriteScalePoint(std::ostream& out, const std::string& label, int value) {
  out << "        lv2:scalePoint [ rdfs:label " << Quoted(label) << " ; rdf:value " << value
      << " ] ;\n";
}

void WriteControlPort(std::ostream& out, int index) {
  const ParamRow& row = ParamRowOf(index);
  out << "    [\n"
      << "        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << Quoted(row.portSymbol) << " ;\n"
      << "        lv2:name " << Quoted(ParamTitle(index)) << " ;\n"
      << "        lv2:default " << Number(row, row.defaultValue) << " ;\n"
      << "        lv2:minimum " << Number(row, row.minValue) << " ;\n"
      << "        lv2:maximum " << Number(row, row.maxValue) << " ;\n";
  switch (row.kind) {
    case EParamKind::Choice:
      out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
      for (size_t n = 0; n < row.valueNames.size(); ++n)
        WriteScalePoint(out, row.valueNames[n], static_cast<int>(row.minValue) + static_cast<int>(n));
      break;
    case EParamKind::Switch:
      // The host's bypass switch; the LV2 layer cross-fades its changes, as LV2 asks. Not
      // lv2:toggled: GStreamer's LV2 element makes a toggled port a boolean that starts false
      // whatever its default, so pipelines would pass their input through; its two scale points
      // make it a two-way choice there and in generic host panels.
      out << "        lv2:designation lv2:enabled ;\n"
          << "        lv2:portProperty lv2:integer ;\n";
      for (int value = 0; value < 2; ++value)
        WriteScalePoint(out, kFootswitchLabels[static_cast<size_t>(value)], value);
      break;
    case EParamKind::Continuous:
      break;
  }
  out << "    ]";
}

void WriteAudioPort(std::ostream& out, int index, const AudioPort& port) {
  out << "    [\n"
      << "        a lv2:AudioPort , " << (port.input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << Quoted(port.symbol) << " ;\n"
      << "        lv2:name " << Quoted(port.name) << " ;\n";
  if (port.group)
    out << "        pg:group <" << port.group << "> ;\n"
        << "        lv2:designation " << port.designation << " ;\n";
  out << "    ]";
}

// The stereo plug-in's main input and output: each a stereo group of a left and a right port.
void WriteStereoGroups(std::ostream& out) {
  out << "<" << kStereoInputGroupUri << ">\n"
      << "    a pg:StereoGroup , pg:InputGroup ;\n"
      << "    lv2:symbol \"input\" ;\n"
      << "    lv2:name \"Input\" .\n\n"
      << "<" << kStereoOutputGroupUri << ">\n"
      << "    a pg:StereoGroup , pg:OutputGroup ;\n"
      << "    lv2:symbol \"output\" ;\n"
      << "    lv2:name \"Output\" ;\n"
      << "    pg:source <" << kStereoInputGroupUri << "> .\n\n";
}

// The clip stage's oversampling factor: a quality and CPU choice, not part of the sound a host
// automates or a preset recalls. Changing it clears the oversampling filters (a click), so it
// causes artifacts; the change itself is cheap, so it is not marked expensive.
void WriteOversamplePort(std::ostream& out, int index) {
  const int first = Oversampler::kFactors.front();
  const int last = Oversampler::kFactors.back();
  out << "    [\n"
      << "        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << Quoted(kOversampleSymbol) << " ;\n"
      << "        lv2:name \"Oversampling\" ;\n"
      << "        rdfs:comment \"Runs the clip stage at this multiple of the host's rate; the "
         "output then lags by the frames the latency port reports.\" ;\n"
      << "        lv2:default " << first << " ;\n"
      << "        lv2:minimum " << first << " ;\n"
      << "        lv2:maximum " << last << " ;\n"
      << "        lv2:portProperty lv2:integer , lv2:enumeration , pprops:notAutomatic , "
         "pprops:causesArtifacts ;\n";
  // "1x (off)", "2x", ...: plain ASCII, as GStreamer's LV2 element garbles other labels.
  for (const int factor : Oversampler::kFactors)
    WriteScalePoint(out, std::to_string(factor) + "x" + (factor == 1 ? " (off)" : ""), factor);
  out << "    ]";
}

// The frames by which the output lags the input at the factor the oversample port asks for.
void WriteLatencyPort(std::ostream& out, int index) {
  const int largest = Oversampler::kMaxLatencyFrames;
  out << "    [\n"
      << "        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << Quoted(kLatencySymbol) << " ;\n"
      << "        lv2:name \"Latency\" ;\n"
      << "        lv2:designation lv2:latency ;\n"
      << "        lv2:minimum 0 ;\n"
      << "        lv2:maximum " << largest << " ;\n"
      << "        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
      << "        units:unit units:frame ;\n"
      << "    ]";
}

std::string PluginsTtl() {
  std::ostringstream out;
  out << kPrefixes;
  // The maker; hosts show the project's maintainer as the plug-ins' author.
  out << "_:quarnel\n    a foaf:Organization ;\n    foaf:name \"Quarnel\" .\n\n"
      << "<" << kProjectUri << ">\n    a doap:Project ;\n    doap:name \"Grindl\" ;\n"
      << "    doap:maintainer _:quarnel .\n\n";
  WriteStereoGroups(out);
  for (const Plugin& plugin : kPlugins) {
    out << "<" << plugin.uri << ">\n"
        << "    a lv2:Plugin , lv2:DistortionPlugin ;\n"
        << "    doap:name " << Quoted(plugin.name) << " ;\n"
        << "    foaf:maker _:quarnel ;\n"
        << "    lv2:project <" << kProjectUri << "> ;\n"
        << "    doap:license <" << kLicenseUri << "> ;\n"
        << "    rdfs:comment " << Quoted(plugin.comment) << " ;\n"
        << "    lv2:minorVersion " << kLv2MinorVersion << " ;\n"
        << "    lv2:microVersion " << kLv2MicroVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , opts:options , urid:map ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    ui:ui <" << kUiUri << "> ;\n";
    if (plugin.channels == 2)
      out << "    pg:mainInput <" << kStereoInputGroupUri << "> ;\n"
          << "    pg:mainOutput <" << kStereoOutputGroupUri << "> ;\n";
    out << "    lv2:port\n";
    for (int i = 0; i < kNumParams; ++i) {
      WriteControlPort(out, i);
      out << " ,\n";
    }
    int index = kFirstAudioPort;
    for (const AudioPort& port : plugin.channels == 2 ? std::span<const AudioPort>(kStereoAudioPorts)
                                                      : std::span<const AudioPort>(kMonoAudioPorts)) {
      WriteAudioPort(out, index++, port);
      out << " ,\n";
    }
    WriteOversamplePort(out, OversamplePort(plugin.channels));
    out << " ,\n";
    WriteLatencyPort(out, LatencyPort(plugin.channels));
    out << " .\n\n";
  }
  out << "<" << kUiUri << ">\n"
      << "    a ui:X11UI ;\n"
      << "    lv2:requiredFeature ui:idleInterface ;\n"
      << "    lv2:optionalFeature ui:parent , ui:resize , ui:touch , opts:options , urid:map ;\n"
      << "    lv2:extensionData ui:idleInterface , ui:showInterface , ui:resize ;\n"
      << "    opts:supportedOption ui:scaleFactor .\n";
  return out.str();
}

std::string PresetsTtl() {
  std::ostringstream out;
  out << kPrefixes;
  for (const PresetRow& preset : kPresets) {
    out << "<" << PresetUri(preset.slug) << ">\n"
        << "    a pset:Preset ;\n"
        << "    lv2:appliesTo <" << kStereoUri << "> , <" << kMonoUri << "> ;\n"
        << "    rdfs:label " << Quoted(preset.name) << " ;\n"
        << "    lv2:port\n";
    for (int i = 0; i < kNumParams; ++i) {
      // Port values are read as floats whatever their literal type.
      out << "        [ lv2:symbol " << Quoted(ParamRowOf(i).portSymbol) << " ; pset:value "
          << Decimal(preset.values[static_cast<size_t>(i)]) << " ]"
          << (i + 1 < kNumParams ? " ,\n" : " .\n\n");
    }
  }
  return out.str();
}

std::string ManifestTtl(const std::string& dspBinary, const std::string& uiBinary) {
  std::ostringstream out;
  out << kPrefixes;
  for (const Plugin& plugin : kPlugins)
    out << "<" << plugin.uri << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << dspBinary << "> ;\n"
        << "    lv2:minorVersion " << kLv2MinorVersion << " ;\n"
        << "    lv2:microVersion " << kLv2MicroVersion << " ;\n"
        << "    rdfs:seeAlso <grindl.ttl> .\n\n";
  out << "<" << kUiUri << ">\n"
      << "    a ui:X11UI ;\n"
      << "    ui:binary <" << uiBinary << "> ;\n"
      << "    rdfs:seeAlso <grindl.ttl> .\n\n";
  for (const PresetRow& preset : kPresets)
    out << "<" << PresetUri(preset.slug) << ">\n"
        << "    a pset:Preset ;\n"
        << "    lv2:appliesTo <" << kStereoUri << "> , <" << kMonoUri << "> ;\n"
        << "    rdfs:seeAlso <presets.ttl> .\n\n";
  return out.str();
}

// Writes beside the target and renames, so that a failed run leaves no half-written file.
bool WriteFile(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary);
    file << text;
    if (!file.flush()) {
      std::fprintf(stderr, "grindl_lv2ttl: cannot write '%s'\n", temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "grindl_lv2ttl: cannot write '%s'\n", path.c_str());
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: grindl_lv2ttl OUT_DIR DSP_BINARY UI_BINARY\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = WriteFile(dir + "/manifest.ttl", ManifestTtl(argv[2], argv[3])) &&
                  WriteFile(dir + "/grindl.ttl", PluginsTtl()) &&
                  WriteFile(dir + "/presets.ttl", PresetsTtl());
  return ok ? 0 : 1;
}
