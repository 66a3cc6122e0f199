/*
 * Loads a plug-in module with the Windows loader, resolves its seven ACF entry points and forwards
 * calls to them. Load opens the library, looks up the symbols, compares layer versions and only
 * then starts the module, handing it this object's Services for its reports. A failure at any step
 * returns nullptr, and the destructor of the partly built object decides whether the library is
 * freed. The destructor calls mShutdown only if it is set, which after Load means the module
 * really started.
 */
#include "framework/aaxhost/AAX_CHostModule.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// GetProcAddress answers a generic function pointer; the entry points have the given types.
template <class Proc>
bool Lookup(void* handle, const char* name, Proc* proc) {
  const FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), name);
  static_assert(sizeof symbol == sizeof *proc);
  // `proc` is written even when the symbol is missing, so it then holds null.
  std::memcpy(proc, &symbol, sizeof symbol);
  return symbol != nullptr;
}

// The system's text for an error code, without its line break.
std::string SystemMessage(DWORD code) {
  char text[512] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text, sizeof text, nullptr);
  // FormatMessageA returns the character count without the terminator, or 0 on failure, which
  // gives an empty message and the numeric text below.
  std::string message(text, length);
  // "Access is denied.\r\n" loses the line feed, the carriage return and the full stop in turn, so
  // it can be followed by other text.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

// Windows paths are UTF-16; the tool's are UTF-8.
std::wstring Widen(const std::string& text) {
  // Length -1 makes the count include the terminator: "ab" gives 3.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  // Drops the terminator: 3 becomes 2 for "ab". A failed conversion starts from size 1 and ends as
  // an empty string.
  wide.resize(wide.size() - 1);
  return wide;
}

}  // namespace

void AAX_CHostModule::Services::HandleAssertion(const char* expression, const char* /*file*/,
                                                int /*line*/) {
  const std::lock_guard<std::mutex> lock(mLock);
  // Null text becomes an empty entry, so each report still adds one.
  mAssertions.emplace_back(expression ? expression : "");
}

void AAX_CHostModule::Services::Log(const char* message) {
  const std::lock_guard<std::mutex> lock(mLock);
  mLog.emplace_back(message ? message : "");
}

std::vector<std::string> AAX_CHostModule::Services::Assertions() const {
  const std::lock_guard<std::mutex> lock(mLock);
  return mAssertions;
}

std::vector<std::string> AAX_CHostModule::Services::LogMessages() const {
  const std::lock_guard<std::mutex> lock(mLock);
  return mLog;
}

std::unique_ptr<AAX_CHostModule> AAX_CHostModule::Load(const std::string& path,
                                                       std::string* error) {
  std::unique_ptr<AAX_CHostModule> module(new AAX_CHostModule());
  module->mPath = path;
  // As a host does: the module's own folder first for the libraries it needs (which takes an
  // absolute path).
  std::error_code absoluteError;
  const std::filesystem::path absolute = std::filesystem::absolute(path, absoluteError);
  // make_preferred turns forward slashes into the backslashes LoadLibraryExW expects. If no
  // absolute path can be formed, the path is used as given.
  const std::wstring widePath =
      absoluteError ? Widen(path) : std::filesystem::path(absolute).make_preferred().wstring();
  module->mHandle = LoadLibraryExW(widePath.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module->mHandle) {
    if (error)
      *error = "cannot load module '" + path + "': " + SystemMessage(GetLastError());
    return nullptr;
  }
  void* h = module->mHandle;
  AAX_CHostModule& m = *module;
  // Evaluation stops at the first missing export, which is why the destructor tests mCanUnloadNow
  // before calling it.
  if (!Lookup(h, "ACFGetSDKVersion", &m.mGetSDKVersion) || !Lookup(h, "ACFStartup", &m.mStartup) ||
      !Lookup(h, "ACFRegisterPlugin", &m.mRegisterPlugin) ||
      !Lookup(h, "ACFRegisterComponent", &m.mRegisterComponent) ||
      !Lookup(h, "ACFGetClassFactory", &m.mGetClassFactory) ||
      !Lookup(h, "ACFCanUnloadNow", &m.mCanUnloadNow) || !Lookup(h, "ACFShutdown", &m.mShutdown)) {
    if (error) *error = "'" + path + "' is not a plug-in module: an entry point is missing";
    m.mShutdown = nullptr;  // never started
    return nullptr;
  }
  // Checked before the start, so a module with another layer version never receives the services
  // pointer. mVersion begins at 0, which is what the message shows if the module wrote nothing.
  if (m.mGetSDKVersion(&m.mVersion) != AAX_SUCCESS || m.mVersion != AAX_LAYER_VERSION) {
    if (error)
      *error = "'" + path + "' was built for plug-in layer version " + std::to_string(m.mVersion) +
               ", this host speaks version " + std::to_string(AAX_LAYER_VERSION);
    m.mShutdown = nullptr;
    return nullptr;
  }
  if (m.mStartup(&m.mServices) != AAX_SUCCESS) {
    if (error) *error = "'" + path + "' failed to start";
    m.mShutdown = nullptr;
    return nullptr;
  }
  return module;
}

AAX_CHostModule::~AAX_CHostModule() {
  if (!mHandle) return;
  // The answer is taken while the module is still started, then used after the shutdown to choose
  // between freeing the library and leaving it mapped.
  const bool canUnload = !mCanUnloadNow || mCanUnloadNow() == AAX_SUCCESS;
  if (mShutdown) mShutdown();
  // A module with live objects keeps its code mapped; unloading would pull it from under them.
  if (canUnload) FreeLibrary(static_cast<HMODULE>(mHandle));
}

AAX_Result AAX_CHostModule::Describe(AAX_ICollection& collection) const {
  return mRegisterPlugin(&collection);
}

AAX_Result AAX_CHostModule::RegisterComponent(uint32_t index, void** definition) const {
  return mRegisterComponent(index, definition);
}

AAX_Result AAX_CHostModule::GetClassFactory(uint32_t classID, void** factory) const {
  return mGetClassFactory(classID, factory);
}

AAX_Result AAX_CHostModule::CanUnloadNow() const {
  return mCanUnloadNow();
}
