// grindl editor: the pedal's editor in a window, bound to a live plug-in instance. With --state
// the saved state is loaded from FILE (when it exists) and written back when the window closes;
// --screenshot renders the editor offscreen to a PNG instead, at the screen DPI asked, and needs
// no display. Stop requests close the window the ordinary way (cli/EditorSession.h), so the
// state is saved then too.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/EditorSession.h"
#include "cli/FileUtil.h"
#include "cli/HelpFormat.h"
#include "cli/OversampleOption.h"
#include "cli/ParamOptions.h"
#include "cli/SettingsFile.h"
#include "cli/UsageErrors.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/OffscreenPlatform.h"
#include "plugin/Grindl.h"

namespace {

// The screen DPI of scale 1.
constexpr int kBaseDpi = 96;

struct EditorOptions {
  std::string statePath;
  std::string screenshotPath;
  int screenshotDpi = kBaseDpi;
  ParamOptions params;
  OversampleOption oversample;
};

// Only PNG pictures are written, so other names (or none) are refused before anything opens.
std::string ScreenshotNameProblem(const std::string& path) {
  const std::string problem = PngNameProblem(path);
  return problem.empty() || path.empty() ? problem : "'" + path + "': " + problem;
}

void WriteScreenshot(Grindl& plug, const std::string& path, int dpi) {
  const float screenScale = static_cast<float>(dpi) / kBaseDpi;
  if (!plug.OpenEditorOn(std::make_unique<OffscreenPlatform>(screenScale)))
    throw CommandError("cannot create the editor offscreen");
  // Opening takes the whole part of the screen's scale, as a window does; the picture is drawn
  // at the full scale a window reaches at its first redraw.
  plug.GetUI()->SetScreenScale(screenScale);
  const std::shared_ptr<PaintPicture> image = RenderEditorImage(*plug.GetUI());
  plug.CloseWindow();
  if (!image) throw CommandError("cannot draw the editor offscreen");
  CheckPngDestination(path);
  const std::string temp = TempPathBeside(path);
  if (!WritePicturePng(*image, temp)) {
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
    WriteScreenshot(*plug, options.screenshotPath, options.screenshotDpi);
    return;
  }

  // Find out now, not after an editing session, if the state cannot be written back.
  if (hasState) CheckStateFileWritable(options.statePath);

  std::function<void()> save;
  if (hasState)
    save = [&options, &plug] { WriteStateFile(options.statePath, CaptureSettings(*plug)); };
  RunEditorWindow(*plug, save);
  if (hasState) {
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
  CLI::Option* screenshot = editor->add_option("--screenshot", options->screenshotPath,
                   "Render the editor to a PNG file (a .png name) without a display, then exit");
  screenshot->type_name("FILE")
      ->check(CLI::Validator(ScreenshotNameProblem, ""));
  editor
      ->add_option("--dpi", options->screenshotDpi,
                   "--screenshot: the screen DPI to draw the panel for, 96 to 384 (default 96)")
      ->transform(WholeNumberIn(kBaseDpi, 4 * kBaseDpi))
      ->needs(screenshot);
  editor->callback([options] { RunEditor(*options); });
}
