// IGraphics on Windows: its real windows are Win32 windows, registered with the module that holds
// this code (framework/win/WinModule.h).
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/win/Win32Window.h"
#include "framework/win/WinModule.h"

void* IGraphics::OpenWindow(void* parent) {
  return OpenPlatform(
      Win32Window::Create(*this, parent, mDelegate.GetConfig().pluginName, GetWinModuleHandle()));
}
