// The Win32 target: a child window inside the host's parent window (or a top-level window of its
// own) that shows an editor, turns mouse messages into the editor's mouse events (device pixels
// divided by the total scale), redraws at up to the editor's frame rate through GDI+, and takes
// its screen scale from GetDpiForWindow, looked up in user32.dll at run time (scale 1 on systems
// without it).
//
// One thread: the one that created it receives its messages and owns the editor.
#pragma once

#include <memory>

#include "framework/graphics/IPlatformWindow.h"

class IGraphics;

class Win32Window : public IPlatformWindow {
 public:
  // A window for `graphics`; nullptr when it cannot be created. `parent`: an HWND, or nullptr for
  // a top-level window titled `title`. `module`: the HINSTANCE its window class belongs to.
  static std::unique_ptr<Win32Window> Create(IGraphics& graphics, void* parent, const char* title,
                                             void* module);
  ~Win32Window() override;

  void* Handle() override;
  float ReadScreenScale() override;
  void ResizeWindow(int deviceWidth, int deviceHeight) override;
  void SetCursorVisible(bool visible) override;
  bool SupportsMultiTouch() const override;
  // Runs the thread's message loop until the window is closed.
  void RunUntilClosed() override;

  // What the window procedure works on.
  struct State;

 private:
  explicit Win32Window(std::unique_ptr<State> state);
  std::unique_ptr<State> mState;
};

// The DPI of `window` (an HWND) through GetDpiForWindow, looked up in user32.dll with
// LoadLibraryA and GetProcAddress on first use and then kept; 96 where the system lacks it.
unsigned WindowDpi(void* window);
