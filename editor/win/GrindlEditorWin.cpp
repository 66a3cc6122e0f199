// The pedal panel on Windows: as editor/GrindlEditor.cpp, and the factory gives each new graphics
// context the module handle recorded when the library was loaded, where the pictures and the
// font are found and the editor's window class is registered.
#include <memory>

#include "editor/GrindlLayout.h"
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/win/WinModule.h"
#include "plugin/GrindlConfig.h"
#include "plugin/GrindlEditor.h"

void AttachGrindlEditor(IGEditorDelegate& delegate) {
  delegate.SetEditorFactory([&delegate] {
    auto graphics = std::make_unique<IGraphics>(delegate, kEditorWidth, kEditorHeight, kEditorFps,
                                                kEditorDrawScale);
    graphics->SetResourceModule(GetWinModuleHandle());
    return graphics;
  });
  delegate.SetLayoutFunction([](IGraphics* graphics) { GrindlLayout(graphics); });
}
