// The editor side of a plug-in: the editor state that saved chunks carry (width, height, draw
// scale) and, while no editor is open, the state remembered from the last closing or restore.
// Any thread that serialises state; the editor itself lives on the user-interface thread.
#pragma once

#include "framework/IByteChunk.h"
#include "framework/IEditorDelegate.h"

class IGEditorDelegate : public IEditorDelegate {
 public:
  struct EditorState {
    int width = 0;
    int height = 0;
    float scale = 0.0f;  // draw scale; any zero field means "nothing remembered"

    bool IsSet() const { return width != 0 && height != 0 && scale != 0.0f; }
  };

  // Appends width, height (32-bit signed) and draw scale (32-bit float).
  bool SerializeEditorState(IByteChunk& chunk) const;
  // Reads the three fields from startPos; returns the position after them, or -1 when the chunk
  // ended early (missing fields read as 0). Applies them to an open editor or remembers them.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

  // User-interface thread. Opens the editor inside `parent` (a platform window handle, or nullptr
  // for a window of its own) and returns the editor's window handle, or nullptr without an editor.
  virtual void* OpenWindow(void* /*parent*/) { return nullptr; }
  // User-interface thread. Remembers the editor's size and scale, then destroys it.
  virtual void CloseWindow() {}
  virtual bool EditorIsOpen() const { return false; }

  // The state written to chunks now: the open editor's, or the remembered one.
  virtual EditorState CurrentEditorState() const { return mRememberedEditorState; }
  const EditorState& RememberedEditorState() const { return mRememberedEditorState; }

 protected:
  // Called by UnserializeEditorState; the default keeps the values for the next opening.
  virtual void ApplyEditorState(const EditorState& state) { mRememberedEditorState = state; }

  EditorState mRememberedEditorState;
};
