/*
 * Asks the painter for the picture's pixel size, or gives 0 without one.
 */
#include "framework/graphics/IBitmap.h"

int IBitmap::PixelW() const {
  return mPicture ? PictureWidth(*mPicture) : 0;
}

int IBitmap::PixelH() const {
  return mPicture ? PictureHeight(*mPicture) : 0;
}
