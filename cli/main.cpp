// grindl: the Grindl drive pedal on the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/HelpFormat.h"
#include "cli/UsageErrors.h"
#include "plugin/GrindlVersion.h"

namespace {

// The tool's own description and its examples: the top of `grindl --help` and, through it, the
// manual page's DESCRIPTION and EXAMPLES.
constexpr char kDescription[] =
    "grindl - a stereo drive pedal with five clipping models\n\n"
    "Grindl is a drive pedal: a tone filter (PRE-TONE), one of five clipping models (TAVIK,\n"
    "BORGUL, HALVERDUN, MOSSEL, KREVO) driven as hard as DRIVE says, a bass and treble tone\n"
    "network, an OUTPUT level and a footswitch. grindl runs audio files through it (render),\n"
    "plays through it in real time as a JACK client (live), opens its panel (editor), draws its\n"
    "curves and spectra (plot), and shows what it declares (info, describe). The same pedal is\n"
    "an LV2 plug-in for audio workstations. Each subcommand explains itself with --help.\n";

constexpr char kExamples[] =
    "Examples:\n"
    "  Render a file with a factory preset, a little more drive on top:\n"
    "    grindl render --preset crunch --drive 6 riff.wav crunch.flac\n"
    "\n"
    "  Render every take into one folder, several files at once:\n"
    "    grindl render --model MOSSEL --out-dir rendered takes/*.wav\n"
    "\n"
    "  Play a guitar through the pedal with JACK, starting from a preset:\n"
    "    grindl live --connect --preset lead\n"
    "\n"
    "  The same, keeping the sound in a settings file between runs:\n"
    "    grindl live --connect --state ~/grindl.settings\n"
    "\n"
    "  Draw what KREVO does to a sine with the clip stage oversampled four times:\n"
    "    grindl plot spectrum --model KREVO --oversample 4 krevo.png\n"
    "\n"
    "  Use the LV2 plug-in in a host (here jalv; Ardour, Carla and others list it as Grindl):\n"
    "    jalv.gtk3 -p urn:quarnel:grindl:preset:lead urn:quarnel:grindl:stereo\n";

}  // namespace

int main(int argc, char** argv) {
  PrepareConsole();
  const std::vector<std::string> words = CommandLineWords(argc, argv);
  std::vector<const char*> args;
  for (const std::string& word : words) args.push_back(word.c_str());
  CLI::App app{kDescription};
  app.name("grindl");
  app.formatter(MakeHelpFormatter());
  SetUsage(app, {"[OPTIONS] SUBCOMMAND ..."});
  app.require_subcommand(1);
  // CLI11 would read "/x" as an option on Windows; it is a path there as here.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("grindl ") + kGrindlVersionText);
  AddInfoCommand(app);
  AddRenderCommand(app);
  AddDemoCommand(app);
  AddDescribeCommand(app);
  AddPlatformCommands(app);
  app.footer(kExamples);  // after the subcommands, which would take it over

  const auto isSubcommand = [&app](const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->get_name() == name) return true;
    return false;
  };
  if (args.size() > 1 && args[1][0] != '-' && !isSubcommand(args[1]))
    return ReportUsageError(app, std::string("unknown subcommand '") + args[1] + "'");

  try {
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("grindl %s\n", kGrindlVersionText);
    return 0;
  } catch (const CLI::ParseError& e) {
    // Usage for the subcommand that failed, if one was chosen.
    const CLI::App& failed = ChosenCommand(app);
    return ReportUsageError(failed, UsageErrorText(e, failed));
  } catch (const CommandError& e) {
    // Status 2 is a command line the tool cannot take: its usage follows, as for the parser's.
    if (e.ExitCode() == 2) return ReportUsageError(ChosenCommand(app), e.what());
    std::fprintf(stderr, "grindl: error: %s\n", e.what());
    return e.ExitCode();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grindl: error: %s\n", e.what());
    return 1;
  }
  return 0;
}
