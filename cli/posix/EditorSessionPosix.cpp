/*
 * Opens the editor window, stays in RunWindow until that returns, then closes the window and calls
 * `save`, which may be empty when nothing is to be kept.
 */
#include "cli/EditorSession.h"

#include "cli/Commands.h"
#include "cli/StopRequests.h"
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"

void RunEditorWindow(IGEditorDelegate& plug, const std::function<void()>& save) {
  StopRequests stops;
  if (save) StopRequests::SaveOnLostDisplay(save);
  if (!plug.OpenWindow(nullptr))
    throw CommandError(
        "cannot open a window: no X display (is DISPLAY set?); "
        "--screenshot renders without one");
  stops.RunWindow(*plug.GetUI()->GetPlatform());
  plug.CloseWindow();
  if (save) save();
}
