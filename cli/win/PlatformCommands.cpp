// The commands of the Windows tool beyond those every platform has: the editor and plot (live
// needs JACK).
#include "cli/Commands.h"

void AddPlatformCommands(CLI::App& app) {
  AddEditorCommand(app);
  AddPlotCommand(app);
}
