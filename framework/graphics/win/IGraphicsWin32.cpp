// IGraphics on Windows: its real windows are Win32 windows, registered with the module that the
// editor factory named.
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/win/Win32Window.h"
#include "framework/win/WinModule.h"

void* IGraphics::OpenWindow(void* parent) {
  void* module = mResourceModule ? mResourceModule : GetWinModuleHandle();
  return OpenPlatform(
      Win32Window::Create(*this, parent, mDelegate.GetConfig().pluginName, module));
}
