// The platform side of the plug-in's view (the seam a Windows form replaces in win/): which window
// type the host may give, and the editor's window inside it.
//
// Editor (host's user-interface) thread only.
#pragma once

class IGEditorDelegate;

namespace vst3 {

// The platform type this build embeds into ("X11EmbedWindowID" on Linux).
bool SupportsPlatformType(const char* type);

// Opens the delegate's editor inside `parent` at the host's scale (0: the screen's); its window's
// handle, or nullptr.
void* OpenViewWindow(IGEditorDelegate& delegate, void* parent, float hostScale);
// A scale the host tells now, for an open editor.
void SetViewWindowScale(IGEditorDelegate& delegate, float hostScale);
// Handles the window's waiting events and a redraw when one is due, without waiting.
void IdleViewWindow(IGEditorDelegate& delegate);

struct PixelSize {
  int width = 0;
  int height = 0;
};
// The editor's size in the host's pixels: the open window's, else what it would open at (the
// remembered size at the host's scale).
PixelSize ViewWindowSize(const IGEditorDelegate& delegate, float hostScale);

}  // namespace vst3
