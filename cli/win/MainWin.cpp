// grindl.exe: the Grindl drive pedal on the command line, Windows form: the subcommands that do
// not need libsndfile, JACK or the plotter (info, render for WAV files, describe, editor).
#include <cstdio>
#include <exception>
#include <string>

#include "cli/Commands.h"
#include "cli/HelpFormat.h"
#include "cli/UsageErrors.h"
#include "cli/win/CommandsWin.h"
#include "plugin/GrindlVersion.h"

namespace {

}  // namespace

int main(int argc, char** argv) {
  PrepareWindowsConsole();
  CLI::App app{"grindl - a stereo drive pedal with five clipping models"};
  app.name("grindl");
  SetUsage(app, {"[OPTIONS] SUBCOMMAND ..."});
  app.require_subcommand(1);
  // CLI11 reads "/x" as an option on Windows by default; here it is a path, as on Linux.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("grindl ") + kGrindlVersionText);
  AddInfoCommand(app);
  AddRenderCommand(app);
  AddDescribeCommand(app);
  AddEditorCommand(app);
  AddPlotCommand(app);

  const auto isSubcommand = [&app](const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->get_name() == name) return true;
    return false;
  };
  if (argc > 1 && argv[1][0] != '-' && !isSubcommand(argv[1]))
    return ReportUsageError(app, std::string("unknown subcommand '") + argv[1] + "'");

  try {
    app.parse(argc, argv);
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
