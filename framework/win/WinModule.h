// The module (DLL or program) whose resources the editor loads and whose instance handle its
// windows are registered with. A library records its handle from DllMain when the host loads it;
// a program that links the code directly never records one and gets the module that holds this
// code. Windows only; the handle travels as void* so that callers need not include windows.h.
#pragma once

// Called from DllMain on process attach.
void RecordWinModuleHandle(void* module);
// The recorded handle, or the module that contains this code.
void* GetWinModuleHandle();
