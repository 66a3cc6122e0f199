// Windows: the pictures and the font are resources of the binary that links this library (the
// resource script resources/CMakeLists.txt adds to it, under the quoted stored names, types "PNG"
// and "TTF"), found through the system's own lookup, which compares names without regard to case.
// Entries stay valid while the binary is loaded.
#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "resources/EmbeddedResources.h"

namespace {

constexpr const char* kTypes[] = {"PNG", "TTF"};

// The binary whose image holds this code, and so the resource script; no reference is taken (it
// cannot unload under its own code).
HMODULE OwnModule() {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&OwnModule), &self);
  return self;
}

struct Table {
  std::deque<std::string> texts;          // names and types, at stable addresses
  std::vector<EmbeddedResource> entries;  // complete before anyone reads it
};

std::span<const unsigned char> ResourceBytes(HMODULE module, HRSRC found) {
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const unsigned char*>(data), SizeofResource(module, found)};
}

BOOL CALLBACK AddName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  if (IS_INTRESOURCE(name)) return TRUE;  // ours all have names
  auto& table = *reinterpret_cast<Table*>(param);
  const std::span<const unsigned char> bytes =
      ResourceBytes(module, FindResourceA(module, name, type));
  if (bytes.data() == nullptr) return TRUE;
  const std::string& storedName = table.texts.emplace_back(name);
  const std::string& storedType = table.texts.emplace_back(type);
  table.entries.push_back({storedName, storedType, bytes});
  return TRUE;
}

// Built on first use and kept: resources never change while the binary is loaded.
const Table& OwnTable() {
  static const Table table = [] {
    Table t;
    for (const char* type : kTypes)
      EnumResourceNamesA(OwnModule(), type, AddName, reinterpret_cast<LONG_PTR>(&t));
    return t;
  }();
  return table;
}

}  // namespace

std::span<const EmbeddedResource> EmbeddedResources() {
  return OwnTable().entries;
}

const EmbeddedResource* FindEmbeddedResource(std::string_view storedName, std::string_view type) {
  // The system's lookup decides; the table gives the entry for what it found.
  const HMODULE module = OwnModule();
  const std::string name(storedName), typeName(type);
  const std::span<const unsigned char> bytes =
      ResourceBytes(module, FindResourceA(module, name.c_str(), typeName.c_str()));
  if (bytes.data() == nullptr) return nullptr;
  for (const EmbeddedResource& entry : EmbeddedResources())
    if (entry.bytes.data() == bytes.data()) return &entry;
  return nullptr;
}
