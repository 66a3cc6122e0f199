// grindl info: what the plug-in declares about itself, its factory presets, its LV2 and CLAP
// identifiers and where the files installed with the tool are.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/HelpFormat.h"
#include "cli/InstalledFiles.h"
#include "host/clap/GrindlClapIds.h"
#include "host/lv2/GrindlLv2Uris.h"
#include "plugin/Grindl.h"
#include "plugin/GrindlPresets.h"

namespace {

// The format must take exactly two strings. Text beyond 127 characters is cut off, because
// snprintf keeps the last byte of the buffer for the terminator.
std::string Format(const char* format, const char* a, const char* b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Unpacks the code from its highest byte down, with shifts of 24, 16, 8 and 0, so 0x41424344 reads
// "ABCD".
std::string FourChars(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i)
    text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

std::string ShapeText(const IParam& param) {
  // get_if gives null unless the variant holds a power curve, so a parameter with another shape is
  // listed as linear. An exponent of 2 is shown as "power 2".
  if (const auto* pow = std::get_if<IParam::ShapePowCurve>(&param.GetShape())) {
    char text[32];
    std::snprintf(text, sizeof text, "power %g", pow->shape);
    return text;
  }
  return "linear";
}

void PrintInfo() {
  const std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  // Tested before the first line is printed, so a failure here leaves no partial listing.
  if (!plug) throw CommandError("out of memory creating the plug-in");

  std::printf("%s %s by %s\n", plug->GetPluginName(), plug->GetPluginVersionStr().c_str(),
              plug->GetMfrName());
  std::printf("ids: plug-in %s, maker %s; channels: mono and stereo; latency: %d samples\n\n",
              FourChars(plug->GetUniqueID()).c_str(), FourChars(plug->GetMfrID()).c_str(),
              plug->GetLatency());
  std::printf("%-3s %-10s %-11s %-8s %-8s %-5s %s\n", "#", "name", "range", "default", "shape",
              "step", "shown as");
  for (int i = 0; i < plug->NParams(); ++i) {
    const IParam& p = *plug->GetParam(i);
    char range[32];
    std::snprintf(range, sizeof range, "%g .. %g", p.GetMin(), p.GetMax());
    // The last column is the default again, this time as the parameter itself displays it. The
    // strings made in this call live until printf returns, which is what keeps their c_str()
    // pointers valid.
    std::printf("%-3d %-10s %-11s %-8g %-8s %-5g %s", i, ParamTitle(i).c_str(), range, p.GetDefault(),
                ShapeText(p).c_str(), p.GetStep(), p.GetDisplay(p.GetDefault()).c_str());
    if (p.NDisplayTexts() > 0) {
      std::printf("  (");
      for (int t = 0; t < p.NDisplayTexts(); ++t)
        std::printf("%s%s", t ? ", " : "", p.GetDisplayTextAtIdx(t));
      std::printf(")");
    }
    std::printf("\n");
  }
}

void PrintPresets() {
  // Each value as shown (Model by name), and each column as wide as its widest entry.
  std::vector<std::vector<std::string>> cells;
  std::vector<size_t> widths;
  // Starts from the header titles, so a column is never narrower than its title even when its
  // values are short.
  for (int i = 0; i < kNumParams; ++i) widths.push_back(ParamTitle(i).size());
  for (const PresetRow& preset : kPresets) {
    std::vector<std::string>& line = cells.emplace_back();
    // One index serves the parameter table, the preset's values and the column widths, so all
    // three must keep the same parameter order and length.
    for (size_t i = 0; i < kParamTable.size(); ++i) {
      const ParamRow& row = kParamTable[i];
      const double value = preset.values[i];
      char number[32];
      std::snprintf(number, sizeof number, "%g", value);
      // A switch uses its value directly as an index into the footswitch words. Named values count
      // from the parameter's minimum: with a minimum of 1, the value 3 picks entry 2. Whatever has
      // no names is printed as a plain number.
      line.push_back(row.kind == EParamKind::Switch ? kFootswitchWords[static_cast<size_t>(value)]
                     : row.valueNames.empty()
                         ? number
                         : row.valueNames[static_cast<size_t>(value - row.minValue)]);
      widths[i] = std::max(widths[i], line.back().size());
    }
  }
  const auto printRow = [&widths](const char* name, const char* slug,
                                  const std::vector<std::string>& values) {
    std::string text = Format("%-12s %-12s", name, slug);
    // Pads each cell to its column: "on" in a column of width 5 gets three spaces. The subtraction
    // is unsigned and would wrap round if a cell were wider than its column, so a row printed here
    // must have been measured into widths first. The padding after the last cell is then trimmed.
    for (size_t i = 0; i < values.size(); ++i)
      text += " " + values[i] + std::string(widths[i] - values[i].size(), ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::printf("%s\n", text.c_str());
  };
  std::printf("\npresets (grindl render, live and editor: --preset NAME or SHORT-NAME; LV2 hosts: "
              "%sSHORT-NAME)\n",
              grindl_lv2::kPresetUriPrefix);
  std::vector<std::string> header;
  for (int i = 0; i < kNumParams; ++i) header.push_back(ParamTitle(i));
  printRow("name", "short name", header);
  // The cells were filled by walking kPresets in order, so row p belongs to preset p.
  for (size_t p = 0; p < kPresets.size(); ++p)
    printRow(kPresets[p].name, kPresets[p].slug, cells[p]);
}

// Where a file is, or where it was looked for.
std::string Found(const std::string& path, const std::vector<std::string>& candidates) {
  // An empty path means that no candidate matched; the places tried are then listed, separated by
  // commas.
  if (!path.empty()) return path;
  std::string looked;
  for (const std::string& c : candidates) looked += (looked.empty() ? "" : ", ") + c;
  return "not found (looked at " + looked + ")";
}

void PrintPlaces() {
  std::printf("\nLV2: %s (stereo), %s (mono), panel %s\n", grindl_lv2::kStereoUri,
              grindl_lv2::kMonoUri, grindl_lv2::kUiUri);
  // The LV2 and VST3 bundles are folders that count as found only when a certain file is inside,
  // so an empty folder of the right name is reported as not found. A missing installation only
  // changes the text of its line and does not stop the command.
  std::printf("LV2 bundle: %s\n", Found(FindLv2Bundle(), Lv2BundleCandidates()).c_str());
  std::printf("CLAP: %s\n", grindl_clap::kPluginId);
  std::printf("CLAP plug-in: %s\n", Found(FindClap(), ClapCandidates()).c_str());
  std::printf("VST3 bundle: %s\n", Found(FindVst3Bundle(), Vst3BundleCandidates()).c_str());
  std::printf("plug-in module (grindl describe): %s\n",
              Found(FindModule(), ModuleCandidates()).c_str());
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  CLI::App* info = app.add_subcommand(
      "info",
      "Show the plug-in's name, version, parameters and presets, its LV2 and CLAP identifiers, "
      "and where its LV2 bundle, CLAP plug-in and module are installed");
  SetUsage(*info, {"[OPTIONS]"});
  SetExamples(*info, {
      {"Show the parameters, the presets and where the LV2 bundle is installed:",
       "grindl info"},
      {"Find the LV2 identifier of a preset:",
       "grindl info | grep -i warm"}
  });
  // Runs only when the info subcommand is parsed. The plug-in is created in the first step, so if
  // that throws, neither the presets nor the places are printed.
  info->callback([] {
    PrintInfo();
    PrintPresets();
    PrintPlaces();
  });
}
