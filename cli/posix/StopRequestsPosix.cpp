#include "cli/StopRequests.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "cli/Commands.h"
#include "framework/graphics/IPlatformWindow.h"

// Last: Xlib defines macros (None, Status, Bool) that other headers use as names.
#include <X11/Xlib.h>

namespace {

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

std::function<void()> gSaveOnLostDisplay;
std::atomic<bool> gDisplayLost{false};

// Xlib's handler for a broken connection, which must not return.
int SaveAndExit(Display*) {
  if (gDisplayLost.exchange(true)) {
    for (;;) pause();  // another thread is saving and will end the program
  }
  std::fflush(stdout);
  try {
    if (gSaveOnLostDisplay) gSaveOnLostDisplay();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grindl: error: %s\n", e.what());
  }
  std::fprintf(stderr, "grindl: error: lost the connection to the X display\n");
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(1);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Asks a window to close the way a window manager does, over a connection of our own (the
// window's connection belongs to the thread running its event loop).
void RequestWindowClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

// The window may be gone by the time a close request reaches the server; the error that brings
// must not end the tool (Xlib's default handler would). The process is the tool's, so the handler
// is set for the whole time a window runs.
int SurviveXError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

StopRequests::StopRequests() {
  const sigset_t set = StopSignalSet();
  if (pthread_sigmask(SIG_BLOCK, &set, &mOldMask) != 0)
    throw CommandError("cannot block SIGINT, SIGTERM and SIGHUP");
  mSignalFd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (mSignalFd < 0 || pipe2(mRequestPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    const std::string reason = std::strerror(errno);
    CloseFd(mSignalFd);
    pthread_sigmask(SIG_SETMASK, &mOldMask, nullptr);
    throw CommandError("cannot watch for SIGINT, SIGTERM and SIGHUP: " + reason);
  }
}

StopRequests::~StopRequests() {
  // A second Ctrl-C while saving has been answered already; it must not kill the program now.
  signalfd_siginfo info{};
  while (mSignalFd >= 0 &&
         read(mSignalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  CloseFd(mSignalFd);
  CloseFd(mRequestPipe[0]);
  CloseFd(mRequestPipe[1]);
  pthread_sigmask(SIG_SETMASK, &mOldMask, nullptr);
}

void StopRequests::Request() noexcept {
  const char byte = 1;
  // A full pipe already holds a request; nothing is lost.
  [[maybe_unused]] const ssize_t written = write(mRequestPipe[1], &byte, 1);
}

int StopRequests::WaitOn(int quitFd, int* signal) {
  for (;;) {
    pollfd fds[3] = {{mSignalFd, POLLIN, 0}, {mRequestPipe[0], POLLIN, 0}, {quitFd, POLLIN, 0}};
    const nfds_t count = quitFd >= 0 ? 3 : 2;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return kRequest;  // cannot wait any longer: stop rather than hang
    }
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (read(mSignalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        *signal = static_cast<int>(info.ssi_signo);
        return kSignal;
      }
    }
    if (fds[1].revents & POLLIN) return kRequest;
    if (count == 3 && (fds[2].revents & POLLIN)) return kQuit;
  }
}

int StopRequests::Wait() {
  int signal = 0;
  WaitOn(-1, &signal);
  return signal;
}

void StopRequests::SaveOnLostDisplay(std::function<void()> save) {
  gSaveOnLostDisplay = std::move(save);
  XSetIOErrorHandler(SaveAndExit);
}

int StopRequests::RunWindow(IPlatformWindow& window) {
  const auto id = static_cast<Window>(reinterpret_cast<uintptr_t>(window.Handle()));
  Display* display = XOpenDisplay(nullptr);
  int quit[2] = {-1, -1};
  if (pipe2(quit, O_CLOEXEC) != 0) {
    if (display) XCloseDisplay(display);
    throw CommandError(std::string("cannot watch the window: ") + std::strerror(errno));
  }

  const XErrorHandler saved = XSetErrorHandler(SurviveXError);
  int signal = 0;
  std::thread watcher([&] {
    if (WaitOn(quit[0], &signal) != kQuit && display) RequestWindowClose(display, id);
  });
  window.RunUntilClosed();
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(quit[1], &byte, 1);
  watcher.join();

  CloseFd(quit[0]);
  CloseFd(quit[1]);
  if (display) XCloseDisplay(display);
  XSetErrorHandler(saved);
  return signal;
}
