// The X11 target: a window of its own (or inside a given parent window) that shows an editor,
// turns X events into the editor's mouse events (device pixels divided by the total scale) and,
// in a window of its own, Return and Escape into key events,
// redraws at up to the editor's frame rate through cairo-xlib, and takes its screen scale from
// the server's Xft.dpi resource, re-read whenever the server's resources change.
//
// One scale rule, whoever shows the window: the screen scale is Xft.dpi / 96 (or the LV2 host's
// ui:scaleFactor), but at least GDK_SCALE, never the two multiplied (a 200 % desktop sets both).
// Inside a GTK 3 host, which multiplies what its embedded windows ask for by GDK_SCALE, every size
// exchanged with the host (size hints, ui:resize) is in the host's pixels: device pixels divided
// by GDK_SCALE, so that the host's window is exactly the panel's device size.
//
// One thread: the one that created it runs its event loop and owns the editor.
#pragma once

#include <memory>

#include "framework/graphics/IPlatformWindow.h"

class IGraphics;

class X11Window : public IPlatformWindow {
 public:
  // A window for `graphics`; nullptr when no X display can be opened (DISPLAY unset or wrong) or
  // the parent does not exist (said in one line on stderr). `parent`: an X window id, or nullptr
  // for a top-level window named `title`. X errors on the window's own connection are reported
  // and survived instead of ending the process; the process's error handler (a host's) is
  // replaced only while a call of this class runs, and put back before it returns.
  static std::unique_ptr<X11Window> Create(IGraphics& graphics, void* parent, const char* title);
  ~X11Window() override;

  void* Handle() override;
  float ReadScreenScale() override;
  // The desktop's work area (_NET_WORKAREA of the current desktop), else the whole screen; inside
  // a host, less the height of the host's menu and title bars.
  Size WorkArea() const override;
  // Resizes the window and waits until the server has it, so that a host reading the window's
  // size hints on its own connection (as LV2 hosts do after ui:resize) sees the new size.
  void ResizeWindow(int deviceWidth, int deviceHeight) override;
  void SetCursorVisible(bool visible) override;
  // Handles events and redraw ticks until the window is closed by the user or the window manager.
  void RunUntilClosed() override;
  void RequestClose() override;
  // One step for a host that drives the editor from its own loop (an LV2 host's idle callback):
  // handles the events waiting and a redraw tick when one is due, without waiting. False once the
  // window has been closed.
  bool Idle();
  // A scale the host tells (LV2 ui:scaleFactor) replaces the server's Xft.dpi from now on.
  void SetHostScreenScale(float scale);
  // Device pixels per pixel of the sizes the host is told and tells (see above): 1, or GDK_SCALE
  // inside a GTK 3 host.
  int HostUnitScale() const;
  // A size in device pixels as the host's pixels, rounded up so that it covers the panel.
  int InHostPixels(int devicePixels) const;
  // The window's size in device pixels, as last set by us or by whoever embeds it.
  int DeviceWidth() const;
  int DeviceHeight() const;

 private:
  struct State;
  explicit X11Window(std::unique_ptr<State> state);
  std::unique_ptr<State> mState;
};
