// An open editor as the plug-in side drives it: its size and draw scale, its window, and the
// parameter values it shows. The graphics layer implements it (IGraphics); the framework core
// knows editors only through this interface, so a binary that registers no editor factory links
// no drawing code. Editor thread only.
#pragma once

class IEditorView {
 public:
  virtual ~IEditorView() = default;

  // Logical size (pixels at draw scale 1) and the draw scale (the user's zoom).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual float GetDrawScale() const = 0;
  // Takes a new logical size and draw scale, each kept within the editor's own limits.
  virtual void Resize(int w, int h, float scale) = 0;

  // Opens a real window inside `parent` (nullptr: a top-level window of its own) and returns its
  // handle, or nullptr when none could be made.
  virtual void* OpenWindow(void* parent) = 0;
  // The handle of the window or target the view shows in, or nullptr.
  virtual void* GetPlatformHandle() const = 0;

  // A value from the parameter's side for every control bound to `paramIdx`.
  virtual void SetControlValueFromDelegate(int paramIdx, double normalized) = 0;
};
