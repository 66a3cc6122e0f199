// No editor: for binaries that must not carry the graphics layer, chiefly the LV2 DSP module
// (whose panel lives in the bundle's UI binary). See plugin/GrindlEditor.h.
#include "plugin/GrindlEditor.h"

void AttachGrindlEditor(IGEditorDelegate& /*delegate*/) {}
