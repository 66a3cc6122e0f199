#include <dlfcn.h>

#include <cstring>

#include "framework/aaxhost/AAX_SharedLibrary.h"

AAX_LibraryHandle AAX_OpenLibrary(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

AAX_LibrarySymbol AAX_FindSymbol(AAX_LibraryHandle library, const char* name) {
  // dlsym answers void*; the symbol is a function.
  void* symbol = dlsym(library, name);
  AAX_LibrarySymbol function = nullptr;
  static_assert(sizeof symbol == sizeof function);
  std::memcpy(&function, &symbol, sizeof symbol);
  return function;
}

void AAX_CloseLibrary(AAX_LibraryHandle library) {
  dlclose(library);
}

std::string AAX_LastLibraryError(const std::string& path) {
  const char* text = dlerror();
  std::string reason = text ? text : "unknown error";
  // The loader's reason starts with the path again ("PATH: invalid ELF header").
  if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
  return reason;
}
