// Gives a Grindl instance (or any delegate standing in for one) its editor, the pedal panel.
//
// The definition is chosen when a binary is linked: grindl_editor's (editor/GrindlEditor.cpp)
// registers the panel; a binary that must not carry the graphics layer (the LV2 DSP module, whose
// panel lives in a separate UI binary) links one that registers nothing. Construction thread.
#pragma once

class IGEditorDelegate;

void AttachGrindlEditor(IGEditorDelegate& delegate);
