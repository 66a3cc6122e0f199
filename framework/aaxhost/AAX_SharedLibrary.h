// Loading a shared library, the one thing a host does differently per platform: dlopen on Linux
// (linux/), LoadLibraryExW on Windows (win/). Paths are UTF-8. Host's loading thread; allocates.
#pragma once

#include <string>

using AAX_LibraryHandle = void*;
// A symbol as the loader gives it; the caller knows the function's real type.
using AAX_LibrarySymbol = void (*)();

// Loads the library at `path` and binds it now; nullptr when it cannot be loaded.
AAX_LibraryHandle AAX_OpenLibrary(const std::string& path);
// The function exported as `name`, or nullptr when there is none.
AAX_LibrarySymbol AAX_FindSymbol(AAX_LibraryHandle library, const char* name);
void AAX_CloseLibrary(AAX_LibraryHandle library);
// Why the last AAX_OpenLibrary of `path` on this thread failed, without the path itself.
std::string AAX_LastLibraryError(const std::string& path);
