// What ends an interactive command (grindl editor, grindl live): the user closing the window,
// SIGINT, SIGTERM or SIGHUP (the terminal closed, the ssh session dropped), or a request from
// another part of the program (the audio server going away). Signals are never handled
// asynchronously: they are blocked and read from a signalfd, so the program can save its
// settings and leave in the ordinary way. A lost X connection cannot be returned from (Xlib
// ends the program), so the settings are saved on the way out instead (SaveOnLostDisplay).
#pragma once

#include <signal.h>

#include <functional>

class IPlatformWindow;

class StopRequests {
 public:
  // Main thread, before any other thread starts: blocks SIGINT, SIGTERM and SIGHUP in this
  // thread and in the threads it starts later (so they are only ever read here). Throws
  // CommandError.
  StopRequests();
  // Restores the signal mask; a signal still pending then acts as usual.
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Any thread, async-signal-safe: asks the waiting side to stop.
  void Request() noexcept;
  // Blocks until a signal arrives or Request is called. Returns the signal number, or 0 for a
  // request.
  int Wait();
  // Runs the window's event loop on this thread until the user closes it, a signal arrives or
  // Request is called; in the last two cases the window is asked to close as a window manager
  // would (WM_DELETE_WINDOW). Returns the signal number, or 0 for a close or a request.
  int RunWindow(IPlatformWindow& window);

  // Before a window opens: should the connection to the X server break, `save` runs (once, on
  // the thread that found the break; what it throws is reported) and the program exits with
  // status 1 and a line saying the display was lost.
  static void SaveOnLostDisplay(std::function<void()> save);

 private:
  enum { kSignal = 1, kRequest = 2, kQuit = 4 };
  // Waits on the signal descriptor, the request pipe and (when >= 0) `quitFd`; returns which.
  int WaitOn(int quitFd, int* signal);

  int mSignalFd = -1;
  int mRequestPipe[2] = {-1, -1};
  sigset_t mOldMask{};
};
