// The X11 target: a window of its own (or inside a given parent window) that shows an editor,
// turns X events into the editor's mouse events (device pixels divided by the total scale),
// redraws at up to the editor's frame rate through cairo-xlib, and takes its screen scale from
// the server's Xft.dpi resource, re-read whenever the server's resources change.
//
// One thread: the one that created it runs its event loop and owns the editor.
#pragma once

#include <memory>

#include "framework/graphics/IPlatformWindow.h"

class IGraphics;

class X11Window : public IPlatformWindow {
 public:
  // A window for `graphics`; nullptr when no X display can be opened (DISPLAY unset or wrong).
  // `parent`: an X window id, or nullptr for a top-level window named `title`.
  static std::unique_ptr<X11Window> Create(IGraphics& graphics, void* parent, const char* title);
  ~X11Window() override;

  void* Handle() override;
  float ReadScreenScale() override;
  void ResizeWindow(int deviceWidth, int deviceHeight) override;
  void SetCursorVisible(bool visible) override;
  // Handles events and redraw ticks until the window is closed by the user or the window manager.
  void RunUntilClosed() override;

 private:
  struct State;
  explicit X11Window(std::unique_ptr<State> state);
  std::unique_ptr<State> mState;
};
