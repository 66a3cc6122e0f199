// The commands of the Linux tool beyond those every platform has.
#include "cli/Commands.h"

void AddPlatformCommands(CLI::App& app) {
  AddEditorCommand(app);
  AddLiveCommand(app);
  AddPlotCommand(app);
}
