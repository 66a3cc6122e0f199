// The base of every control in an editor: its rectangle (logical pixels), the parameter it is
// bound to (or none), its normalized value (0 to 1), an optional action function run after each
// user edit, and the mouse handlers a control may override. Controls belong to one IGraphics
// and are touched only on the editor's thread.
#pragma once

#include <functional>
#include <string>

#include "framework/IParam.h"
#include "framework/graphics/IKeyCode.h"
#include "framework/graphics/IMouseMod.h"
#include "framework/graphics/IRECT.h"

class IGraphics;

class IControl {
 public:
  using ActionFunction = std::function<void(IControl*)>;
  static constexpr int kNoParameter = -1;
  static constexpr int kNoTag = -1;

  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void Draw(IGraphics& g) = 0;

  // Mouse handlers; coordinates are logical pixels.
  virtual void OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/,
                           const IMouseMod& /*mod*/) {}
  virtual void OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  // `notches`: whole wheel notches, positive away from the user.
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, int /*notches*/) {}
  virtual void OnMouseOver(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
    SetMouseIsOver(true);
  }
  virtual void OnMouseOut() { SetMouseIsOver(false); }
  // A key pressed with the pointer at x, y; true when the control acted on it.
  virtual bool OnKeyDown(float /*x*/, float /*y*/, EKey /*key*/) { return false; }
  // The draw scale changed.
  virtual void OnRescale() {}

  // Stores a value limited to 0 .. 1 and marks the control for redrawing.
  void SetValue(double normalized);
  double GetValue() const { return mValue; }
  // A value from the parameter's side: shown, not sent back, no action.
  void SetValueFromDelegate(double normalized);
  // A value the user made: shown, sent to the host as an edit of the parameter, action run.
  void SetValueFromUserInput(double normalized);

  int GetParamIdx() const { return mParamIdx; }
  // The bound parameter, or nullptr.
  const IParam* GetParam() const;

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) {
    mRECT = bounds;
    SetDirty();
  }
  void SetActionFunction(ActionFunction action) { mAction = std::move(action); }
  bool HasActionFunction() const { return static_cast<bool>(mAction); }

  bool GetMouseIsOver() const { return mMouseIsOver; }
  void SetMouseIsOver(bool over) {
    if (over != mMouseIsOver) {
      mMouseIsOver = over;
      SetDirty();
    }
  }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }

  bool IsDirty() const { return mDirty; }
  void SetDirty() { mDirty = true; }
  void ClearDirty() { mDirty = false; }

  int GetTag() const { return mTag; }
  const std::string& GetGroup() const { return mGroup; }
  IGraphics* GetUI() const { return mGraphics; }
  // Set when the control is attached to an editor.
  void OnAttached(IGraphics* graphics, int tag, const char* group);

 private:
  IRECT mRECT;
  int mParamIdx;
  double mValue = 0.0;
  ActionFunction mAction;
  IGraphics* mGraphics = nullptr;
  int mTag = kNoTag;
  std::string mGroup;
  bool mMouseIsOver = false;
  bool mIgnoreMouse = false;
  bool mDirty = true;
};
