#include "plugin/GrindlEditor.h"

#include <memory>

#include "editor/GrindlLayout.h"
#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/GrindlConfig.h"

void AttachGrindlEditor(IGEditorDelegate& delegate) {
  delegate.SetEditorFactory([&delegate] {
    return std::make_unique<IGraphics>(delegate, kEditorWidth, kEditorHeight, kEditorFps,
                                       kEditorDrawScale);
  });
  delegate.SetLayoutFunction([](IGraphics* graphics) { GrindlLayout(graphics); });
}
