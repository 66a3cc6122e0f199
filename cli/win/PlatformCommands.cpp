// The commands of the Windows tool beyond those every platform has: the editor (live needs JACK;
// plot comes once its picture is drawn through the painter).
#include "cli/Commands.h"

void AddPlatformCommands(CLI::App& app) {
  AddEditorCommand(app);
}
