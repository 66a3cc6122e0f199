// The LV2 DSP module carries no editor: the pedal panel lives in the bundle's UI binary, so this
// module links no graphics (see plugin/GrindlEditor.h).
#include "plugin/GrindlEditor.h"

void AttachGrindlEditor(IGEditorDelegate& /*delegate*/) {}
