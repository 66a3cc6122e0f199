// grindl.exe: the Grindl drive pedal on the command line, Windows form: the subcommands that do
// not need libsndfile, JACK or the plotter (info, render for WAV files, describe, editor).
#include <cstdio>
#include <exception>
#include <string>

#include "cli/Commands.h"
#include "cli/win/CommandsWin.h"
#include "plugin/GrindlVersion.h"

namespace {

// The "Usage: ..." line of an app's help, named as the user typed it.
std::string UsageLine(const CLI::App& app) {
  const std::string help = app.help();
  const size_t start = help.find("Usage: ");
  if (start == std::string::npos) return "";
  std::string line = help.substr(start, help.find('\n', start) - start);
  if (app.get_parent()) line.replace(7, app.get_name().size(), "grindl " + app.get_name());
  return line;
}

int UsageError(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "grindl: error: %s\n%s\nRun '%s --help' for more.\n", message.c_str(),
               UsageLine(app).c_str(),
               app.get_parent() ? ("grindl " + app.get_name()).c_str() : "grindl");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareWindowsConsole();
  CLI::App app{"grindl - a stereo drive pedal with five clipping models"};
  app.name("grindl");
  app.require_subcommand(1);
  // CLI11 reads "/x" as an option on Windows by default; here it is a path, as on Linux.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("grindl ") + kGrindlVersionText);
  AddInfoCommand(app);
  AddRenderCommand(app);
  AddDescribeCommand(app);
  AddEditorCommand(app);

  const auto isSubcommand = [&app](const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->get_name() == name) return true;
    return false;
  };
  if (argc > 1 && argv[1][0] != '-' && !isSubcommand(argv[1]))
    return UsageError(app, std::string("unknown subcommand '") + argv[1] + "'");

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
    // Help for the subcommand that failed, if one was chosen.
    const CLI::App* failed = &app;
    for (const CLI::App* sub : app.get_subcommands()) failed = sub;
    return UsageError(*failed, e.what());
  } catch (const CommandError& e) {
    std::fprintf(stderr, "grindl: error: %s\n", e.what());
    return e.ExitCode();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grindl: error: %s\n", e.what());
    return 1;
  }
  return 0;
}
