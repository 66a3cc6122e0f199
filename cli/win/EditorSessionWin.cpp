// The editor's window on Windows: Ctrl-C, Ctrl-Break or closing the console posts the window a
// close message from the console's handler thread, so it closes as if the user had closed it.
#include <windows.h>

#include <atomic>

#include "cli/Commands.h"
#include "cli/EditorSession.h"
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"

namespace {

std::atomic<HWND> gEditorWindow{nullptr};

BOOL WINAPI CloseEditorOnInterrupt(DWORD /*event*/) {
  if (HWND window = gEditorWindow.load()) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return TRUE;  // handled: the window closes (or has closed) and the program ends normally
}

}  // namespace

void RunEditorWindow(IGEditorDelegate& plug, const std::function<void()>& save) {
  void* window = plug.OpenWindow(nullptr);
  if (!window)
    throw CommandError("cannot open a window on this desktop; --screenshot renders without one");
  gEditorWindow.store(static_cast<HWND>(window));
  SetConsoleCtrlHandler(CloseEditorOnInterrupt, TRUE);
  plug.GetUI()->GetPlatform()->RunUntilClosed();
  plug.CloseWindow();
  gEditorWindow.store(nullptr);
  // Still handled: a second Ctrl-C while the settings are written finds no window and is ignored.
  if (save) save();
  SetConsoleCtrlHandler(CloseEditorOnInterrupt, FALSE);
}
