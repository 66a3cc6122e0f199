/*
 * Registers two callbacks on the delegate: the factory makes a new graphics context, fed from the
 * embedded resources, each time the editor opens, and the layout function then fills it with
 * controls.
 */
#include "plugin/GrindlEditor.h"

#include <memory>

#include "editor/GrindlLayout.h"
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/GrindlConfig.h"
#include "resources/EmbeddedResources.h"

void AttachGrindlEditor(IGEditorDelegate& delegate) {
  delegate.SetEditorFactory([&delegate] {
    auto graphics = std::make_unique<IGraphics>(delegate, kEditorWidth, kEditorHeight, kEditorFps,
                                                kEditorDrawScale);
    graphics->SetResources(EmbeddedResourceSource());
    return graphics;
  });
  delegate.SetLayoutFunction([](IGraphics* graphics) { GrindlLayout(graphics); });
}
