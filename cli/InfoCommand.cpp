// grindl info: what the plug-in declares about itself.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "plugin/Grindl.h"

namespace {

std::string FourChars(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i)
    text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

std::string ShapeText(const IParam& param) {
  if (const auto* pow = std::get_if<IParam::ShapePowCurve>(&param.GetShape())) {
    char text[32];
    std::snprintf(text, sizeof text, "power %g", pow->shape);
    return text;
  }
  return "linear";
}

void PrintInfo() {
  const std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  if (!plug) throw CommandError("out of memory creating the plug-in");

  std::printf("%s %s by %s\n", plug->GetPluginName(), plug->GetPluginVersionStr().c_str(),
              plug->GetMfrName());
  std::printf("ids: plug-in %s, maker %s; channels: mono and stereo; latency: %d samples\n\n",
              FourChars(plug->GetUniqueID()).c_str(), FourChars(plug->GetMfrID()).c_str(),
              plug->GetLatency());
  std::printf("%-3s %-7s %-11s %-8s %-8s %-5s %s\n", "#", "name", "range", "default", "shape",
              "step", "shown as");
  for (int i = 0; i < plug->NParams(); ++i) {
    const IParam& p = *plug->GetParam(i);
    char range[32];
    std::snprintf(range, sizeof range, "%g .. %g", p.GetMin(), p.GetMax());
    std::printf("%-3d %-7s %-11s %-8g %-8s %-5g %s", i, p.GetName(), range, p.GetDefault(),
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

}  // namespace

void AddInfoCommand(CLI::App& app) {
  CLI::App* info = app.add_subcommand("info", "Show the plug-in's name, version and parameters");
  info->callback(PrintInfo);
}
