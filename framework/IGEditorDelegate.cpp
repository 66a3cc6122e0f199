#include "framework/IGEditorDelegate.h"

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const {
  const EditorState state = CurrentEditorState();
  chunk.Put(&state.width);
  chunk.Put(&state.height);
  chunk.Put(&state.scale);
  return true;
}

int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos) {
  EditorState state;
  int pos = chunk.Get(&state.width, startPos);
  pos = chunk.Get(&state.height, pos);
  pos = chunk.Get(&state.scale, pos);
  ApplyEditorState(state);
  return pos;
}
