// grindl editor: the pedal's editor in a window, bound to a live plug-in instance. With --state
// the saved state is loaded from FILE (when it exists) and written back when the window closes;
// --screenshot renders the editor offscreen to a PNG instead and needs no display. SIGINT,
// SIGTERM and SIGHUP close the window the ordinary way, so the state is saved then too, and so it
// is when the X display goes away.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/HelpFormat.h"
#include "cli/OversampleOption.h"
#include "cli/ParamOptions.h"
#include "cli/SettingsFile.h"
#include "cli/StopRequests.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "plugin/Grindl.h"

namespace {

struct EditorOptions {
  std::string statePath;
  std::string screenshotPath;
  ParamOptions params;
  OversampleOption oversample;
};

// Only PNG pictures are written, so other names (or none) are refused before anything opens.
std::string ScreenshotNameProblem(const std::string& path) {
  const std::string problem = PngNameProblem(path);
  return problem.empty() || path.empty() ? problem : "'" + path + "': " + problem;
}

void WriteScreenshot(Grindl& plug, const std::string& path) {
  if (!plug.OpenEditorOn(std::make_unique<OffscreenPlatform>()))
    throw CommandError("cannot create the editor offscreen");
  const std::shared_ptr<cairo_surface_t> image = RenderEditorImage(*plug.GetUI());
  plug.CloseWindow();
  CheckPngDestination(path);
  const std::string temp = TempPathBeside(path);
  if (!WriteImagePng(image.get(), temp)) {
    DiscardTempFile(temp);
    throw CommandError("cannot write screenshot '" + path + "'");
  }
  CommitTempFile(temp, path);
}

void RunEditor(const EditorOptions& options) {
  options.params.Validate(!options.statePath.empty());
  options.oversample.Validate();
  const std::unique_ptr<Grindl> plug =
      MakePlugWithSettings(options.statePath, options.params, options.oversample);
  const bool hasState = !options.statePath.empty();

  if (!options.screenshotPath.empty()) {
    WriteScreenshot(*plug, options.screenshotPath);
    return;
  }

  // Find out now, not after an editing session, if the state cannot be written back.
  if (hasState) CheckStateFileWritable(options.statePath);

  StopRequests stops;
  if (hasState)
    StopRequests::SaveOnLostDisplay(
        [&options, &plug] { WriteStateFile(options.statePath, CaptureSettings(*plug)); });
  if (!plug->OpenWindow(nullptr))
    throw CommandError(
        "cannot open a window: no X display (is DISPLAY set?); "
        "--screenshot renders without one");
  stops.RunWindow(*plug->GetUI()->GetPlatform());
  plug->CloseWindow();

  if (hasState) {
    WriteStateFile(options.statePath, CaptureSettings(*plug));
    std::printf("settings saved to %s\n", options.statePath.c_str());
    std::fflush(stdout);
  }
}

}  // namespace

void AddEditorCommand(CLI::App& app) {
  auto options = std::make_shared<EditorOptions>();
  CLI::App* editor = app.add_subcommand(
      "editor", "Open the pedal's editor in a window; with --state, edits are saved on close");
  SetUsage(*editor, {"[OPTIONS]"});
  SetExamples(*editor, {
      {"Open the panel at a factory preset:",
       "grindl editor --preset lead"},
      {"Open the panel on a settings file, which keeps what you turn:",
       "grindl editor --state ~/grindl.settings"},
      {"Save a picture of the panel instead of opening it:",
       "grindl editor --model MOSSEL --screenshot panel.png"}
  });
  editor
      ->add_option("--state", options->statePath,
                   "Settings file: loaded when it exists, written back when the window closes "
                   "or on Ctrl-C or SIGTERM (never over a file that holds anything but settings)")
      ->type_name("FILE");
  options->params.Register(*editor);
  options->oversample.Register(*editor,
                               "Oversampling factor to keep in the --state file: " +
                                   OversampleFactorList() +
                                   " (as for grindl render and live; the editor itself plays "
                                   "nothing)");
  editor
      ->add_option("--screenshot", options->screenshotPath,
                   "Render the editor to a PNG file (a .png name) without a display, then exit")
      ->type_name("FILE")
      ->check(CLI::Validator(ScreenshotNameProblem, ""));
  editor->callback([options] { RunEditor(*options); });
}
