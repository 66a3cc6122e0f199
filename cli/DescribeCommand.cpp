// grindl describe: what a host learns when it scans a plug-in module, through our small host.
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/HelpFormat.h"
#include "cli/InstalledFiles.h"
#include "framework/aaxhost/AAX_CHostEffect.h"
#include "framework/aaxhost/AAX_CHostModule.h"

namespace {

#ifdef _WIN32
// A path containing none of these is a bare file name. Windows takes either slash, while on Linux
// a backslash is an ordinary character in a name.
constexpr char kPathSeparators[] = "/\\";
#else
constexpr char kPathSeparators[] = "/";
#endif
// The instances are made only to read their parameters; no audio is run through them here.
constexpr float kScanSampleRate = 48000.0f;

// Formats through a fixed buffer, so the result is cut after 255 characters. Names in the JSON go
// through JsonString instead, which has no such limit. Arguments must match the printf specifiers
// exactly.
std::string Format(const char* format, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Spells a 32-bit code as four characters, most significant byte first. A byte outside printable
// ASCII becomes '?', so 0x41420043 gives AB?C. Different codes can thus look alike, which is why
// both printers give the number too.
std::string FourChars(uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

const char* PropertyName(int32_t property) {
  switch (property) {
    case AAX_eProperty_ManufacturerID:
      return "manufacturer id";
    case AAX_eProperty_ProductID:
      return "product id";
    case AAX_eProperty_PlugInID_Native:
      return "plug-in type";
    case AAX_eProperty_PlugInID_Second:
      return "second type";
    case AAX_eProperty_InputStemFormat:
      return "input stem format";
    case AAX_eProperty_OutputStemFormat:
      return "output stem format";
    case AAX_eProperty_LatencyContribution:
      return "latency";
    case AAX_eProperty_CanBypass:
      return "can bypass";
    case AAX_eProperty_Property300:
      return "set for every configuration";
    case AAX_eProperty_UsesTransport:
      return "uses transport";
    // An unlisted property gets a blank name; the number printed beside it still identifies it.
    default:
      return "";
  }
}

// Picks the properties whose value is a packed four-character code. PropertyText then shows
// characters and hexadecimal, and PrintJson adds a "code" member. A new identifier property has to
// be listed here as well as in PropertyName.
bool IsCode(int32_t property) {
  return property == AAX_eProperty_ManufacturerID || property == AAX_eProperty_ProductID ||
         property == AAX_eProperty_PlugInID_Native || property == AAX_eProperty_PlugInID_Second;
}
bool IsStem(int32_t property) {
  return property == AAX_eProperty_InputStemFormat || property == AAX_eProperty_OutputStemFormat;
}

// Chooses the form by the property's meaning: a code of 0x41424344 prints as 'ABCD' (0x41424344),
// a stem format as hexadecimal with its layout, and anything else as a signed decimal. The
// unsigned copy makes a negative value print as its 32-bit pattern, so -1 would show as
// 0xFFFFFFFF.
std::string PropertyText(const AAX_SProperty& p) {
  const auto value = static_cast<uint32_t>(p.value);
  if (IsCode(p.property)) return Format("'%s' (0x%08" PRIX32 ")", FourChars(value).c_str(), value);
  if (IsStem(p.property)) {
    const char* layout = p.value == AAX_eStemFormat_Mono     ? "mono"
                         : p.value == AAX_eStemFormat_Stereo ? "stereo"
                                                             : "other";
    return Format("0x%08" PRIX32 " (%s)", value, layout);
  }
  return std::to_string(p.value);
}

const char* FieldKindName(AAX_EFieldKind kind) {
  // There is no default label, so compilers that check enum switches can warn when a kind is added
  // without a name. The return after the switch serves values outside the enumerators.
  switch (kind) {
    case AAX_EFieldKind::AudioInput:
      return "audio input";
    case AAX_EFieldKind::AudioOutput:
      return "audio output";
    case AAX_EFieldKind::BufferLength:
      return "buffer length";
    case AAX_EFieldKind::InputChannelCount:
      return "input channels";
    case AAX_EFieldKind::OutputChannelCount:
      return "output channels";
    case AAX_EFieldKind::PrivateData:
      return "private data";
    case AAX_EFieldKind::TransportNode:
      return "transport node";
    case AAX_EFieldKind::MIDIInputNode:
      return "MIDI input node";
    case AAX_EFieldKind::MIDIOutputNode:
      return "MIDI output node";
  }
  return "";
}

const char* ValueTypeName(AAX_EParameterValueType type) {
  switch (type) {
    case AAX_EParameterValueType::TwoState:
      return "two-state";
    case AAX_EParameterValueType::Int32:
      return "32-bit integer";
    case AAX_EParameterValueType::Float64:
      return "64-bit float";
  }
  return "";
}

// Selectors other than these two share one word, so the text output prints the number in front of
// it; the JSON gives the number alone.
const char* ProcName(AAX_EProcPtrID id) {
  return id == AAX_eProcPtrID_Create_EffectParameters ? "effect parameters"
         : id == AAX_eProcPtrID_Create_EffectGUI      ? "GUI"
                                                      : "other";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else if (static_cast<unsigned char>(c) < 0x20)
      out += Format("\\u%04x", c);
    else
      out += c;
  }
  return out + "\"";
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + JsonString(texts[i]);
  return out + "]";
}

// Seventeen significant digits are enough to read back exactly the same double, at the price of
// forms such as 0.10000000000000001 for 0.1.
std::string JsonNumber(double value) {
  return Format("%.17g", value);
}

// Borrowed views for the two printers; Describe owns everything pointed to. Entry e of instances
// belongs to effect e of the collection, and both printers rely on that pairing.
struct Scan {
  const AAX_CHostModule* module;
  const AAX_CCollection* collection;
  // Host parameters of each effect, from an instance of its first component.
  std::vector<const AAX_CHostEffect*> instances;
};

// The text comes from the parameter's own formatting of its normalized default, so it is what a
// user would see, whereas the "default" column holds the plain number.
std::string ShownDefault(const AAX_IParameter& p) {
  return p.GetValueStringForNormalized(p.GetDefaultNormalizedValue());
}

void PrintText(const Scan& scan) {
  const AAX_CCollection& c = *scan.collection;
  // The version is packed with the major number above bit 16, the minor in bits 8 to 15 and the
  // last part in the low byte: 0x00010203 prints as 1.2.3. The JSON leaves it packed.
  const uint32_t version = c.PackageVersion();
  std::printf("module: %s (layer version %" PRIu64 ")\n", scan.module->Path().c_str(),
              scan.module->LayerVersion());
  for (const std::string& name : c.PackageNames())
    std::printf("package: %s %u.%u.%u (0x%08" PRIX32 ") by %s\n", name.c_str(), version >> 16,
                (version >> 8) & 0xFF, version & 0xFF, version, c.ManufacturerName().c_str());
  for (size_t e = 0; e < c.Effects().size(); ++e) {
    const AAX_CEffectDescriptor& d = *c.Effects()[e].descriptor;
    std::printf("\neffect: %s\n", c.Effects()[e].id.c_str());
    std::printf("  names:");
    for (const std::string& name : d.Names()) std::printf(" \"%s\"", name.c_str());
    std::printf("\n  categories:");
    for (const uint32_t category : d.Categories()) std::printf(" 0x%02" PRIX32, category);
    std::printf("\n  creation procedures:");
    for (const AAX_EProcPtrID id : d.ProcPtrSelectors()) std::printf(" %d (%s)", id, ProcName(id));
    std::printf("\n");
    for (size_t i = 0; i < d.Components().size(); ++i) {
      const AAX_CComponentDescriptor& component = *d.Components()[i];
      std::printf("  component %zu\n    context:", i);
      for (const AAX_SContextField& f : component.Fields()) {
        std::printf(" %d %s", f.field, FieldKindName(f.kind));
        // The mask is shown only for fields that have a name, in hexadecimal here and in decimal
        // in the JSON.
        if (!f.name.empty()) std::printf(" \"%s\" (mask 0x%" PRIx32 ")", f.name.c_str(), f.mask);
        std::printf(";");
      }
      std::printf("\n    properties:\n");
      for (const AAX_SProperty& p : component.Properties().Properties())
        std::printf("      %4d  %-28s %s\n", p.property, PropertyName(p.property),
                    PropertyText(p).c_str());
    }
    const AAX_IEffectParameters& params = scan.instances[e]->Parameters();
    std::printf("  host parameters:\n    %-4s %-14s %-15s %-8s %-7s %-6s %-11s %s\n", "id", "name",
                "type", "default", "shown", "steps", "kind", "taper; display");
    for (int32_t i = 0; i < params.GetNumberOfParameters(); ++i) {
      const AAX_IParameter& p = *params.GetParameter(i);
      // The quoted identifier is a temporary string, which lives until the whole printf statement
      // ends, so its c_str() stays valid during the call.
      std::printf("    %-4s %-14s %-15s %-8g %-7s %-6d %-11s %s; %s\n",
                  ("\"" + p.Identifier() + "\"").c_str(), p.Name().c_str(),
                  ValueTypeName(p.ValueType()), p.GetDefaultValueAsDouble(),
                  ShownDefault(p).c_str(), p.NumberOfSteps(),
                  p.Type() == AAX_EParameterType::Discrete ? "discrete" : "continuous",
                  p.TaperName().c_str(), p.DisplayName().c_str());
    }
  }
}

// Builds the whole document in one string and writes it at the end. Separators go in front of
// every element but the first, so no list ends in a stray comma and an empty one still closes
// properly. Strings taken from the module must go through JsonString, or a quote in a name would
// break the document. Compared with PrintText it adds the normalized default and whether a
// parameter can be automated, and leaves out the property names.
void PrintJson(const Scan& scan) {
  const AAX_CCollection& c = *scan.collection;
  std::string out = "{\n";
  out += "  \"module\": " + JsonString(scan.module->Path()) + ",\n";
  out += "  \"layerVersion\": " + std::to_string(scan.module->LayerVersion()) + ",\n";
  out += "  \"manufacturer\": " + JsonString(c.ManufacturerName()) + ",\n";
  out += "  \"packageNames\": " + JsonStrings(c.PackageNames()) + ",\n";
  out += "  \"packageVersion\": " + std::to_string(c.PackageVersion()) + ",\n";
  out += "  \"effects\": [";
  for (size_t e = 0; e < c.Effects().size(); ++e) {
    const AAX_CEffectDescriptor& d = *c.Effects()[e].descriptor;
    out += e ? ",\n    {" : "\n    {";
    out += "\n      \"id\": " + JsonString(c.Effects()[e].id) + ",";
    out += "\n      \"names\": " + JsonStrings(d.Names()) + ",";
    out += "\n      \"categories\": [";
    for (size_t i = 0; i < d.Categories().size(); ++i)
      out += (i ? ", " : "") + std::to_string(d.Categories()[i]);
    out += "],\n      \"creationProcedures\": [";
    for (size_t i = 0; i < d.ProcPtrSelectors().size(); ++i)
      out += (i ? ", " : "") + std::to_string(d.ProcPtrSelectors()[i]);
    out += "],\n      \"components\": [";
    for (size_t i = 0; i < d.Components().size(); ++i) {
      const AAX_CComponentDescriptor& component = *d.Components()[i];
      out += i ? ",\n        {" : "\n        {";
      out += "\"fields\": [";
      for (size_t f = 0; f < component.Fields().size(); ++f) {
        const AAX_SContextField& field = component.Fields()[f];
        out += (f ? ", " : "") + Format("{\"field\": %d, \"kind\": ", field.field) +
               JsonString(FieldKindName(field.kind));
        if (!field.name.empty())
          out += ", \"name\": " + JsonString(field.name) + Format(", \"mask\": %u", field.mask);
        out += "}";
      }
      out += "],\n         \"properties\": [";
      const auto& properties = component.Properties().Properties();
      for (size_t p = 0; p < properties.size(); ++p) {
        out += (p ? ", " : "") + Format("{\"property\": %d, \"value\": %d", properties[p].property,
                                        properties[p].value);
        // The value stays a signed decimal for scripts, with the readable form added beside it:
        // 1094861636 comes with the code "ABCD".
        if (IsCode(properties[p].property))
          out += ", \"code\": " + JsonString(FourChars(static_cast<uint32_t>(properties[p].value)));
        out += "}";
      }
      out += "]}";
    }
    out += "\n      ],\n      \"hostParameters\": [";
    const AAX_IEffectParameters& params = scan.instances[e]->Parameters();
    for (int32_t i = 0; i < params.GetNumberOfParameters(); ++i) {
      const AAX_IParameter& p = *params.GetParameter(i);
      out += i ? ",\n        {" : "\n        {";
      out += "\"id\": " + JsonString(p.Identifier()) + ", \"name\": " + JsonString(p.Name()) +
             ", \"valueType\": " + JsonString(ValueTypeName(p.ValueType())) +
             ", \"default\": " + JsonNumber(p.GetDefaultValueAsDouble()) +
             ", \"defaultNormalized\": " + JsonNumber(p.GetDefaultNormalizedValue()) +
             ", \"defaultShown\": " + JsonString(ShownDefault(p)) +
             ", \"steps\": " + std::to_string(p.NumberOfSteps()) + ", \"kind\": " +
             JsonString(p.Type() == AAX_EParameterType::Discrete ? "discrete" : "continuous") +
             ", \"automatable\": " + (p.Automatable() ? "true" : "false") +
             ", \"taper\": " + JsonString(p.TaperName()) +
             ", \"display\": " + JsonString(p.DisplayName()) + "}";
    }
    out += "\n      ]\n    }";
  }
  out += "\n  ]\n}\n";
  // The text is written as it stands; used as a printf format, a percent sign in a name or display
  // text would be interpreted.
  std::fputs(out.c_str(), stdout);
}

// Settles the path, loads the module, collects its description, instantiates every effect and only
// then prints. A failure on the way throws CommandError before either printer has run, so a script
// never gets half a JSON document because one effect could not be created.
void Describe(const std::string& requestedPath, bool json) {
  std::string path = requestedPath;
  if (path.empty()) {
    path = FindModule();
    if (path.empty()) {
      std::string looked;
      // Each candidate brings its own leading space, which also separates the first from "looked
      // at" in the message.
      for (const std::string& c : ModuleCandidates()) looked += " " + c;
      throw CommandError("no plug-in module found beside grindl (looked at" + looked + ")");
    }
  }
  // A name without a slash means a file here, as for any other file the tool reads; the loader
  // alone would look it up on the library search path.
  if (path.find_first_of(kPathSeparators) == std::string::npos) path = "./" + path;
  // Only a regular file is handed to the loader: opening a FIFO would wait for a writer forever.
  std::error_code error;
  // Follows symbolic links, so a link to a module file is accepted. The error_code form returns a
  // status instead of throwing, which lets failures leave here as CommandError. The messages quote
  // the path as it was typed, without an added "./".
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  const std::string cannot = "cannot load module '" + requestedPath + "': ";
  if (!std::filesystem::exists(status)) throw CommandError(cannot + "no such file");
  if (std::filesystem::is_directory(status)) throw CommandError(cannot + "it is a folder");
  if (!std::filesystem::is_regular_file(status))
    throw CommandError(cannot + "not a regular file");
  std::string loadError;
  const auto module = AAX_CHostModule::Load(path, &loadError);
  if (!module) throw CommandError(loadError);

  // Declared after the module, so if an exception unwinds this function the instances are
  // destroyed while the module is still loaded.
  std::vector<std::unique_ptr<AAX_CHostEffect>> instances;
  {
    // The block ends the description's life before the module's. Scan points into it and must not
    // outlive the block.
    AAX_CCollection collection;
    const AAX_Result described = module->Describe(collection);
    // A description that succeeds but registers no effect also counts as a failure, so the
    // printers have at least one effect to show.
    if (described != AAX_SUCCESS || collection.Effects().empty())
      throw CommandError(Format("the module's description failed (result %d)", described));
    Scan scan{module.get(), &collection, {}};
    for (const AAX_SEffect& effect : collection.Effects()) {
      AAX_Result made = AAX_SUCCESS;
      // Index 0 selects the first component. On failure the pointer is null and the reason is in
      // made; the check follows at once, so no null pointer reaches scan.
      instances.push_back(AAX_CHostEffect::Create(*effect.descriptor, 0, kScanSampleRate, &made));
      if (!instances.back())
        throw CommandError(Format("cannot instantiate %s (result %d)", effect.id.c_str(), made));
      // These raw pointers survive growth of the owning vector, because reallocation moves the
      // unique_ptrs and not the effects they hold.
      scan.instances.push_back(instances.back().get());
    }
    if (json)
      PrintJson(scan);
    else
      PrintText(scan);
    // From here on the pointers in scan.instances dangle, so this has to stay after both printers.
    instances.clear();  // before the module (and the description's procedures) go away
  }
}

}  // namespace

void AddDescribeCommand(CLI::App& app) {
  CLI::App* describe = app.add_subcommand(
      "describe", "Load a plug-in module as a host does and print what it declares");
  // CLI11 keeps pointers to the option values, so they live as long as the program.
  static std::string module;
  static bool json = false;
  SetUsage(*describe, {"[OPTIONS] [MODULE]"});
  SetExamples(*describe, {
      {"Describe the plug-in module installed beside grindl:",
       "grindl describe"},
      {"The same as JSON, for a script to read:",
       "grindl describe --json > grindl.json"}
  });
  // Without the argument the string stays empty, which Describe takes as the request to search for
  // the module itself.
  describe->add_option("MODULE", module,
                       std::string("Module to load (default: the ") + ModuleFileName() +
                           " built or installed with grindl)");
  describe->add_flag("--json", json, "Print JSON instead of text");
  // Needs no capture, since both values are static. They are read when the callback runs, after
  // parsing has filled them in.
  describe->callback([] { Describe(module, json); });
}
