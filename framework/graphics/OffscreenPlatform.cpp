/*
 * Lets the editor paint once through a short-lived painter, which is gone before the caller gets
 * the picture.
 */
#include "framework/graphics/OffscreenPlatform.h"

#include "framework/graphics/IGraphics.h"

std::shared_ptr<PaintPicture> RenderEditorImage(IGraphics& graphics) {
  std::shared_ptr<PaintPicture> image = MakePicture(graphics.DeviceWidth(), graphics.DeviceHeight());
  if (!image) return nullptr;
  Painter painter(*image);
  graphics.Draw(painter);
  return image;
}
