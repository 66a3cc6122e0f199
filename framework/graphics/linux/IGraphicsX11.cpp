// IGraphics on Linux: its real windows are X11 windows.
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/LibraryPinning.h"
#include "framework/graphics/X11Window.h"

namespace {

// Runs when the program or plug-in module holding the graphics layer is loaded (see
// LibraryPinning.h for why pixman must then stay).
const bool kPixmanKept = KeepLibraryLoaded("libpixman-1.so.0");

}  // namespace

void* IGraphics::OpenWindow(void* parent) {
  return OpenPlatform(X11Window::Create(*this, parent, mDelegate.GetConfig().pluginName));
}
