// The editor delegate's members that are typed with this layer's own classes. The delegate keeps
// its editor as an IEditorView; every view it holds was made by a factory of this layer, so the
// views here are IGraphics contexts.
#include "framework/IGEditorDelegate.h"

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPlatformWindow.h"

void IGEditorDelegate::SetLayoutFunction(LayoutFunction layout) {
  if (!layout) {
    mLayout = nullptr;
    return;
  }
  mLayout = [layout = std::move(layout)](IEditorView& view) {
    layout(static_cast<IGraphics*>(&view));
  };
}

void* IGEditorDelegate::OpenEditorOn(std::unique_ptr<IPlatformWindow> platform) {
  return OpenEditor([&platform](IEditorView& view) {
    return static_cast<IGraphics&>(view).OpenPlatform(std::move(platform));
  });
}

IGraphics* IGEditorDelegate::GetUI() const {
  return static_cast<IGraphics*>(mView.get());
}
