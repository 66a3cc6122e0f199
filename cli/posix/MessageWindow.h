// A window that tells a user who started the tool from the desktop menu (and so sees no terminal)
// why it could not start and what to do: a heading and a few paragraphs, drawn by the same
// graphics layer as the pedal's panel. It stays until the user closes it (its Close button,
// Return, Escape or the window manager), or SIGINT or SIGTERM.
#pragma once

#include <string>
#include <vector>

struct WindowMessage {
  std::string heading;
  std::vector<std::string> paragraphs;
};

// Main thread. Shows the message and returns when the window is closed; false when no window
// could be opened (no X display).
bool ShowMessageWindow(const WindowMessage& message);
