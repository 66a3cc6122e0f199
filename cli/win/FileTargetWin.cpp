// Windows form of cli/FileTarget.h: wide names end to end (long ones through the \\?\ form), the
// temporary made with CreateFileW and put in place with ReplaceFileW (which keeps the replaced
// file's attributes and security) or, for a new file, MoveFileExW. Device names (CON, COM1.wav,
// ...) are refused: writing one would write to the device.
#include <windows.h>

#include <cstdio>
#include <random>

#include "cli/Commands.h"
#include "cli/FileTarget.h"
#include "cli/InterruptCleanup.h"
#include "cli/TextCase.h"
#include "cli/win/WideText.h"

namespace fs = std::filesystem;

namespace {

// Names past this length go through the \\?\ form, which lifts the 260-character limit.
constexpr size_t kShortPathLimit = 240;
constexpr wchar_t kLongPrefix[] = L"\\\\?\\";

std::string SystemMessage(DWORD code) {
  wchar_t text[512] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, 512, nullptr);
  std::string message = Utf8FromWide(std::wstring(text, length));
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

// The name the file calls want: absolute, backslashes, \\?\ in front (ReplaceFileW and the
// long-name form refuse forward slashes).
std::wstring CallPath(const std::string& name) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(WideFromUtf8(name)), error);
  if (error) absolute = fs::path(WideFromUtf8(name));
  std::wstring wide = absolute.lexically_normal().make_preferred().wstring();
  if (wide.rfind(kLongPrefix, 0) != 0 && wide.rfind(L"\\\\", 0) != 0) wide = kLongPrefix + wide;
  return wide;
}

// The device name a file name stands for ("COM1" for "COM1.wav"), or "".
std::string DeviceName(const fs::path& path) {
  std::string stem = Utf8FromWide(path.filename().wstring());
  stem = stem.substr(0, stem.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (SameTextIgnoringCase(stem, device)) return stem;
  if (stem.size() == 4 && (SameTextIgnoringCase(stem.substr(0, 3), "COM") ||
                           SameTextIgnoringCase(stem.substr(0, 3), "LPT")) &&
      stem[3] >= '1' && stem[3] <= '9')
    return stem;
  return "";
}

}  // namespace

fs::path SystemPath(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  if (wide.size() < kShortPathLimit) return fs::path(wide);
  return fs::path(CallPath(name));
}

std::string ShownPath(const fs::path& path) {
  std::wstring wide = path.wstring();
  if (wide.rfind(kLongPrefix, 0) == 0) wide.erase(0, 4);
  return Utf8FromWide(wide);
}

std::string NotReplaceable(const std::string& destination) {
  if (const std::string device = DeviceName(SystemPath(destination)); !device.empty())
    return device + " is the name of a device on Windows; choose another name";
  const DWORD attributes = GetFileAttributesW(CallPath(destination).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  if (attributes & FILE_ATTRIBUTE_DEVICE) return "it is a device, not a regular file";
  return "";
}

std::string CreateTempBeside(const std::string& resolved) {
  const fs::path dest = SystemPath(resolved);
  const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(L".");
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    const std::string temp =
        ShownPath(folder / (L"." + dest.filename().wstring() + L"." + WideFromUtf8(suffix)));
    HANDLE file = CreateFileW(CallPath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      RegisterTempFile(temp);
      return temp;
    }
    if (GetLastError() != ERROR_FILE_EXISTS)
      throw CommandError("cannot create a file in '" + ShownPath(folder) +
                         "': " + SystemMessage(GetLastError()));
  }
  throw CommandError("cannot create a file in '" + ShownPath(folder) + "'");
}

std::string MoveOver(const std::string& temp, const std::string& target) {
  const std::wstring from = CallPath(temp);
  const std::wstring to = CallPath(target);
  const bool replacing = GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
  const bool done =
      replacing ? ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                               nullptr, nullptr) != 0
                : MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  return done ? "" : SystemMessage(GetLastError());
}

void RemoveFile(const std::string& path) {
  DeleteFileW(CallPath(path).c_str());
}

std::string FolderNotWritable(const std::string& /*folder*/) {
  return "";  // access rights are the file system's to judge; the write reports them
}

std::string ComparableName(const fs::path& canonical) {
  // Windows names compare without regard to case.
  std::wstring wide = canonical.wstring();
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Utf8FromWide(wide);
}
