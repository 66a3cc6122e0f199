// grindl editor on Windows: the pedal's editor in a window, bound to a live plug-in instance, or
// with --screenshot drawn offscreen into a PNG. As on Linux, --state loads a settings file (when
// it exists) and writes it back when the window closes; Ctrl-C or closing the console closes the
// window the ordinary way, so the state is saved then too.
#include <windows.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/HelpFormat.h"
#include "cli/OversampleOption.h"
#include "cli/ParamOptions.h"
#include "cli/SettingsFile.h"
#include "cli/TextCase.h"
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

std::atomic<HWND> gEditorWindow{nullptr};

BOOL WINAPI CloseEditorOnInterrupt(DWORD /*event*/) {
  if (HWND window = gEditorWindow.load()) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;  // handled: the window closes and the program ends normally
  }
  return FALSE;
}

// Only PNG pictures are written, so other names (or none) are refused before anything opens.
std::string ScreenshotNameProblem(const std::string& path) {
  const std::string ext = LowerCase(std::filesystem::path(path).extension().string());
  if (path.empty()) return "needs a file name";
  if (ext != ".png") return "'" + path + "': only PNG is written; name a .png file";
  return "";
}

void WriteScreenshot(Grindl& plug, const std::string& path) {
  if (!plug.OpenEditorOn(std::make_unique<OffscreenPlatform>()))
    throw CommandError("cannot create the editor offscreen");
  const std::shared_ptr<cairo_surface_t> image = RenderEditorImage(*plug.GetUI());
  plug.CloseWindow();
  if (!image) throw CommandError("cannot draw the editor offscreen");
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

  void* window = plug->OpenWindow(nullptr);
  if (!window) throw CommandError("cannot open a window");
  gEditorWindow.store(static_cast<HWND>(window));
  SetConsoleCtrlHandler(CloseEditorOnInterrupt, TRUE);
  plug->GetUI()->GetPlatform()->RunUntilClosed();
  SetConsoleCtrlHandler(CloseEditorOnInterrupt, FALSE);
  gEditorWindow.store(nullptr);
  plug->CloseWindow();

  if (hasState) WriteStateFile(options.statePath, CaptureSettings(*plug));
}

}  // namespace

void AddEditorCommand(CLI::App& app) {
  auto options = std::make_shared<EditorOptions>();
  CLI::App* editor = app.add_subcommand(
      "editor", "Open the pedal's editor in a window; with --state, edits are saved on close");
  SetUsage(*editor, {"[OPTIONS]"});
  SetExamples(*editor, {
      {"Open the panel at a factory preset:", "grindl editor --preset lead"},
      {"Open the panel on a settings file, which keeps what you turn:",
       "grindl editor --state grindl.settings"},
      {"Save a picture of the panel instead of opening it:",
       "grindl editor --model MOSSEL --screenshot panel.png"}
  });
  editor
      ->add_option("--state", options->statePath,
                   "Settings file: loaded when it exists, written back when the window closes "
                   "or on Ctrl-C (never over a file that holds anything but settings)")
      ->type_name("FILE");
  options->params.Register(*editor);
  options->oversample.Register(*editor,
                               "Oversampling factor to keep in the --state file: " +
                                   OversampleFactorList() +
                                   " (as for grindl render; the editor itself plays nothing)");
  editor
      ->add_option("--screenshot", options->screenshotPath,
                   "Render the editor to a PNG without a window, then exit")
      ->type_name("OUT.png")
      ->check(CLI::Validator(ScreenshotNameProblem, "OUT.png"));
  editor->callback([options] { RunEditor(*options); });
}
