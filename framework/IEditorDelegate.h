// The channel between a plug-in and its editor. The editor calls the *FromUI operations on the
// user-interface thread; the plug-in side calls SendParameterValueFromDelegate and OnRestoreState
// on whatever thread changed the parameter, and an editor forwards them to its own thread.
#pragma once

class IEditorDelegate {
 public:
  virtual ~IEditorDelegate() = default;

  // A user edit of a parameter, as a normalized value.
  virtual void BeginInformHostOfParamChangeFromUI(int /*paramIdx*/) {}
  virtual void SendParameterValueFromUI(int paramIdx, double normalized) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int /*paramIdx*/) {}

  // Before a control acts on a mouse press, the host is offered it (its own shortcuts); true means
  // the host took it. Modifier mask: Shift 1, Alt 4, Ctrl 8, right button 16.
  virtual bool OfferMousePressToHost(int /*paramIdx*/, int /*modifierMask*/) { return false; }

  // A parameter changed outside the editor (host automation, a restored state).
  virtual void SendParameterValueFromDelegate(int /*paramIdx*/, double /*normalized*/) {}
  // A whole state was restored: every control bound to a parameter takes its present value.
  virtual void OnRestoreState() {}
};
