#include "resources/win/EmbeddedResourcesWin.h"

#include <windows.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/win/WinModule.h"

namespace {

constexpr const char* kTypes[] = {"PNG", "TTF"};

struct ModuleTable {
  std::deque<std::string> texts;  // names and types, at stable addresses
  std::vector<EmbeddedResource> entries;  // complete before anyone reads it
};

// One table per module, built on first use and kept: resources never change while it is loaded.
std::mutex gTablesLock;
std::map<HMODULE, ModuleTable> gTables;

std::span<const unsigned char> ResourceBytes(HMODULE module, HRSRC found) {
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const unsigned char*>(data), SizeofResource(module, found)};
}

BOOL CALLBACK AddName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  if (IS_INTRESOURCE(name)) return TRUE;  // ours all have names
  auto& table = *reinterpret_cast<ModuleTable*>(param);
  const std::span<const unsigned char> bytes = ResourceBytes(module, FindResourceA(module, name, type));
  if (bytes.data() == nullptr) return TRUE;
  const std::string& storedName = table.texts.emplace_back(name);
  const std::string& storedType = table.texts.emplace_back(type);
  table.entries.push_back({storedName, storedType, bytes});
  return TRUE;
}

const ModuleTable& TableOf(HMODULE module) {
  const std::lock_guard<std::mutex> lock(gTablesLock);
  auto [it, added] = gTables.try_emplace(module);
  if (added)
    for (const char* type : kTypes)
      EnumResourceNamesA(module, type, AddName, reinterpret_cast<LONG_PTR>(&it->second));
  return it->second;
}

}  // namespace

std::span<const EmbeddedResource> ModuleResources(void* module) {
  return TableOf(static_cast<HMODULE>(module)).entries;
}

const EmbeddedResource* FindModuleResource(void* module, std::string_view storedName,
                                           std::string_view type) {
  const auto handle = static_cast<HMODULE>(module);
  // The system's lookup decides (names and types without regard to case); the table gives the
  // entry for what it found.
  const std::string name(storedName), typeName(type);
  const std::span<const unsigned char> bytes =
      ResourceBytes(handle, FindResourceA(handle, name.c_str(), typeName.c_str()));
  if (bytes.data() == nullptr) return nullptr;
  for (const EmbeddedResource& entry : ModuleResources(module))
    if (entry.bytes.data() == bytes.data()) return &entry;
  return nullptr;
}

std::span<const EmbeddedResource> EmbeddedResources() {
  return ModuleResources(GetWinModuleHandle());
}

const EmbeddedResource* FindEmbeddedResource(std::string_view storedName, std::string_view type) {
  return FindModuleResource(GetWinModuleHandle(), storedName, type);
}
