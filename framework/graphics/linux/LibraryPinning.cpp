#include "framework/graphics/LibraryPinning.h"

#include <dlfcn.h>

bool KeepLibraryLoaded(const char* soname) {
  // RTLD_NOLOAD only finds what is loaded already; RTLD_NODELETE makes it stay.
  return soname && dlopen(soname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

bool KeepLibraryLoadedAt(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
