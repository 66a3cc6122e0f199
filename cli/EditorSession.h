// The interactive part of `grindl editor`: the pedal's editor in a window of its own until the
// user closes it or the tool is asked to stop (Ctrl-C; on Linux also SIGTERM and SIGHUP), which
// closes the window the ordinary way. Linux: X11 and the signals of cli/StopRequests.h;
// Windows (win/): a Win32 window and the console's control handler. Main thread.
#pragma once

#include <functional>

class IGEditorDelegate;

// Opens the editor of `plug` in a top-level window, runs it until it is closed, closes the
// editor and then runs `save` (may be empty) while a second Ctrl-C still cannot end the program
// half-way. Where the window system may end the program under the window (a lost X display),
// `save` runs then too. Throws CommandError when no window can be opened.
void RunEditorWindow(IGEditorDelegate& plug, const std::function<void()>& save);
