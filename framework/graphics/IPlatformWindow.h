// What an IGraphics needs from the place it shows in: a real window (X11Window) or an offscreen
// image (OffscreenPlatform). Called on the editor's thread only.
#pragma once

class IPlatformWindow {
 public:
  virtual ~IPlatformWindow() = default;

  // The platform's handle for the editor (a window id), or any non-null token offscreen.
  virtual void* Handle() = 0;
  // The screen's scale: its DPI / 96, 1 where the platform does not say.
  virtual float ReadScreenScale() = 0;
  // The size of the screen's work area (the screen without the desktop's panels and docks) in
  // device pixels, where the platform tells it; {0, 0} where it does not.
  struct Size {
    int width = 0;
    int height = 0;
  };
  virtual Size WorkArea() const { return {}; }
  // The editor's size in device pixels changed.
  virtual void ResizeWindow(int deviceWidth, int deviceHeight) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // Whether the platform reports multi-touch input.
  virtual bool SupportsMultiTouch() const { return false; }
  // Runs the window until the user closes it (a real window); returns at once otherwise.
  virtual void RunUntilClosed() {}
  // Ends RunUntilClosed as the user closing the window would (from the editor's own thread, say
  // a control's handler); nothing where there is no window.
  virtual void RequestClose() {}
};
