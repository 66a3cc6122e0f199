// A decoded picture with its frames: the pixels (a shared picture of the painter), the scale the
// pixels were drawn for (2 for our double-resolution pictures), the frame count and whether the
// frames run across or down. Sizes without "Pixel" are logical: pixel size / scale, rounded down.
// A default-constructed bitmap has no frames and draws nothing.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/Painter.h"

class IBitmap {
 public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<PaintPicture> picture, int nFrames, bool framesAreHorizontal,
          int scale, std::string name)
      : mPicture(std::move(picture)),
        mN(nFrames),
        mHorizontal(framesAreHorizontal),
        mScale(scale),
        mName(std::move(name)) {}

  bool IsValid() const { return mPicture != nullptr && mN > 0 && mScale > 0; }
  const PaintPicture* GetPicture() const { return mPicture.get(); }
  const std::string& GetName() const { return mName; }
  int N() const { return mN; }
  int GetScale() const { return mScale; }
  bool GetFramesAreHorizontal() const { return mHorizontal; }

  int PixelW() const;
  int PixelH() const;
  int W() const { return IsValid() ? PixelW() / mScale : 0; }
  int H() const { return IsValid() ? PixelH() / mScale : 0; }
  // One frame's logical size.
  int FW() const { return IsValid() ? (mHorizontal ? W() / mN : W()) : 0; }
  int FH() const { return IsValid() ? (mHorizontal ? H() : H() / mN) : 0; }
  // One frame's size in pixels.
  int FramePixelW() const { return IsValid() ? (mHorizontal ? PixelW() / mN : PixelW()) : 0; }
  int FramePixelH() const { return IsValid() ? (mHorizontal ? PixelH() : PixelH() / mN) : 0; }

 private:
  std::shared_ptr<PaintPicture> mPicture;
  int mN = 0;
  bool mHorizontal = false;
  int mScale = 0;
  std::string mName;
};
