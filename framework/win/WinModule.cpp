#include "framework/win/WinModule.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<void*> gRecorded{nullptr};

}  // namespace

void RecordWinModuleHandle(void* module) {
  gRecorded.store(module);
}

void* GetWinModuleHandle() {
  if (void* recorded = gRecorded.load()) return recorded;
  HMODULE self = nullptr;
  // The module whose image holds this function; no reference is taken (it cannot unload under us).
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&GetWinModuleHandle), &self);
  return self;
}
