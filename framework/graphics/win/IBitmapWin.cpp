// IBitmap on Windows: sizes from the GDI+ picture.
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/win/WinDrawing.h"

int IBitmap::PixelW() const {
  return mSurface ? mSurface->width : 0;
}

int IBitmap::PixelH() const {
  return mSurface ? mSurface->height : 0;
}
