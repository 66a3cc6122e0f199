// The buttons and modifier keys of one mouse event.
#pragma once

struct IMouseMod {
  bool L = false;  // left button
  bool R = false;  // right button
  bool S = false;  // Shift
  bool C = false;  // Ctrl
  bool A = false;  // Alt

  // The mask a host is offered a press with: Shift 1, Alt 4, Ctrl 8, right button 16.
  int HostMask() const { return (S ? 1 : 0) | (A ? 4 : 0) | (C ? 8 : 0) | (R ? 16 : 0); }
  // Shift or Ctrl: the fine-adjustment keys.
  bool Fine() const { return S || C; }
};
