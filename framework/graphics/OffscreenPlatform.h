// The offscreen target: an editor that draws into images instead of a window (tests,
// screenshots). It keeps the size it is given and a screen scale that tests may change to play
// the part of a monitor's DPI setting.
#pragma once

#include <memory>

#include "framework/graphics/IPlatformWindow.h"
#include "framework/graphics/Painter.h"

class IGraphics;

class OffscreenPlatform : public IPlatformWindow {
 public:
  explicit OffscreenPlatform(float screenScale = 1.0f) : mScreenScale(screenScale) {}

  void* Handle() override { return this; }
  float ReadScreenScale() override { return mScreenScale; }
  void ResizeWindow(int deviceWidth, int deviceHeight) override {
    mWidth = deviceWidth;
    mHeight = deviceHeight;
  }
  void SetCursorVisible(bool visible) override { mCursorVisible = visible; }

  // What the "screen" reports from now on.
  void SetReportedScreenScale(float scale) { mScreenScale = scale; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  bool CursorVisible() const { return mCursorVisible; }

 private:
  float mScreenScale;
  int mWidth = 0;
  int mHeight = 0;
  bool mCursorVisible = true;
};

// Draws the whole editor into a new picture of its device size; nullptr when the picture cannot
// be made.
std::shared_ptr<PaintPicture> RenderEditorImage(IGraphics& graphics);
