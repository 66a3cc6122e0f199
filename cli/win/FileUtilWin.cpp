// Windows form of cli/FileUtil.h: the temporary file beside the destination is put in its place
// with ReplaceFileW (which keeps the replaced file's attributes and security) or, for a new file,
// MoveFileExW. Console interrupts (Ctrl-C, Ctrl-Break, closing the console) remove temporary
// files before the process ends. Symbolic links are not followed: the destination is the path
// given.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/SettingsFile.h"

namespace fs = std::filesystem;

namespace {

// Guards gTempFiles. Windows runs the console handler on a thread of its own, so it can arrive in
// the middle of an insert or an erase.
std::mutex gTempLock;
// Holds names in the form WinPath gives them. Unregister finds an entry by exact text, so names
// must pass through WinPath before they go in or out.
std::set<std::wstring> gTempFiles;

// Holds the lock while it deletes, so a Register or Unregister on another thread waits for it.
// Clearing the set keeps a second event from going over the same names again.
BOOL WINAPI RemoveTempFilesOnInterrupt(DWORD /*event*/) {
  const std::lock_guard<std::mutex> lock(gTempLock);
  for (const std::wstring& path : gTempFiles) DeleteFileW(path.c_str());
  gTempFiles.clear();
  return FALSE;  // the default handler ends the process as usual
}

void Register(const std::wstring& path) {
  // The static local installs the handler once, at the first registration; a run that makes no
  // temporary file leaves console handling as it was.
  static const bool installed = SetConsoleCtrlHandler(RemoveTempFilesOnInterrupt, TRUE) != 0;
  (void)installed;
  const std::lock_guard<std::mutex> lock(gTempLock);
  gTempFiles.insert(path);
}

// Erasing a name that is not in the set does nothing, so a file may be discarded twice:
// CommitTempFile does it on failure, and the guard in RenderFile does it again.
void Unregister(const std::wstring& path) {
  const std::lock_guard<std::mutex> lock(gTempLock);
  gTempFiles.erase(path);
}

// IGNORE_INSERTS leaves placeholders such as %1 as plain text, since no arguments are passed for
// them. The line end and full stop are cut so that the text can end a longer message: code 5 gives
// "Access is denied". When the system has no text, length is 0 and the result is "error " and the
// number.
std::string SystemMessage(DWORD code) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

// A path as the file system calls want it: absolute, with backslashes (ReplaceFileW refuses
// forward slashes).
std::wstring WinPath(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) absolute = fs::path(path);
  return absolute.make_preferred().wstring();
}

// The start of a file, at most one byte more than a settings file may hold.
std::string ReadHead(const std::string& path, const std::string& what) {
  std::error_code error;
  // With an error code passed in, a failed lookup does not throw; it comes back as a status that
  // the checks below turn into a message.
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) throw CommandError(what + " '" + path + "': no such file");
  if (fs::is_directory(status)) throw CommandError(what + " '" + path + "': it is a folder");
  if (!fs::is_regular_file(status))
    throw CommandError(what + " '" + path + "': not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError(what + " '" + path + "': " + std::strerror(errno));
  // The one byte extra makes an over-long file come back longer than the limit, instead of cut to
  // a size that could pass for whole.
  std::string content(kMaxSettingsFileBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A file shorter than the buffer sets the end and fail bits, which is the normal case here, so
  // only bad() counts as an error. gcount then trims the unused zeros.
  if (in.bad()) throw CommandError(what + " '" + path + "': read error");
  content.resize(static_cast<size_t>(in.gcount()));
  return content;
}

}  // namespace

std::string ResolveDestination(const std::string& destination) {
  return destination;
}

// Creates the file as well as naming it: on return it exists, empty and registered, and the caller
// must end with CommitTempFile or DiscardTempFile. It sits in the destination's folder because the
// final replace or move has to stay on one volume. For "out/a.wav" the name is like
// "out/.a.wav.3f09c2".
std::string TempPathBeside(const std::string& destination) {
  const fs::path dest(destination);
  const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    const fs::path temp = folder / ("." + dest.filename().string() + "." + suffix);
    // CREATE_NEW fails when the name exists, so the test and the creation are one step and no
    // other file is overwritten.
    HANDLE file = CreateFileW(WinPath(temp.string()).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Closed at once because share mode 0 would refuse the writer that opens the file by name
      // next.
      CloseHandle(file);
      Register(WinPath(temp.string()));
      return temp.string();
    }
    // Only a name clash is worth another random suffix; other errors, such as a missing folder,
    // would come back each time.
    if (GetLastError() != ERROR_FILE_EXISTS)
      throw CommandError("cannot create a file in '" + folder.string() +
                         "': " + SystemMessage(GetLastError()));
  }
  throw CommandError("cannot create a file in '" + folder.string() + "'");
}

// Deletes before unregistering, so that an interrupt between the two still knows the file.
void DiscardTempFile(const std::string& temp) {
  const std::wstring path = WinPath(temp);
  DeleteFileW(path.c_str());
  Unregister(path);
}

void CommitTempFile(const std::string& temp, const std::string& destination) {
  const std::wstring from = WinPath(temp);
  const std::wstring to = WinPath(destination);
  // ReplaceFileW needs an existing target. MoveFileExW is called without the replace flag, so it
  // fails if a file of that name has appeared since this test.
  const bool replacing = GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
  const bool done =
      replacing
          ? ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr) != 0
          : MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  if (!done) {
    // Fetched before DiscardTempFile, whose own system calls can overwrite the last error.
    const std::string reason = SystemMessage(GetLastError());
    DiscardTempFile(temp);
    throw CommandError("cannot write '" + destination + "': " + reason);
  }
  Unregister(from);
}

// Compares the files themselves, not their names, so two spellings or hard links of one file
// match. If either is missing the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// Also covers names that do not exist yet, by resolving the part that exists and normalising the
// rest: with a folder "out", "out/New.wav" and "out/./new.wav" match before either is made. A path
// that cannot be resolved counts as different.
bool SamePath(const std::string& a, const std::string& b) {
  if (SameFile(a, b)) return true;
  std::error_code error;
  const fs::path ca = fs::weakly_canonical(a, error);
  if (error) return false;
  const fs::path cb = fs::weakly_canonical(b, error);
  // Windows names compare without regard to case.
  return !error && _wcsicmp(ca.wstring().c_str(), cb.wstring().c_str()) == 0;
}

SavedSettings ReadStateFile(const std::string& path) {
  const std::string what = "cannot read settings from";
  const SettingsParseResult parsed = ParseSettings(ReadHead(path, what));
  if (!parsed.ok) throw CommandError(what + " '" + path + "': " + parsed.error);
  return {parsed.chunk, parsed.oversample};
}

void CheckStateFileWritable(const std::string& path) {
  const std::string what = "cannot write settings to";
  if (path.empty()) throw CommandError(what + " an empty file name", 2);
  std::error_code error;
  // ReadHead throws for a missing file, so existence is tested first. An existing file passes only
  // if its content is recognised as settings, whatever its name.
  if (fs::exists(fs::status(path, error)) && !IsSettingsContent(ReadHead(path, what)))
    throw CommandError("will not write settings over '" + path +
                       "': it is not a Grindl settings file");
  const fs::path given(path);
  const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, error))
    throw CommandError(what + " '" + path + "': folder '" + folder.string() + "' does not exist");
}

void WriteStateFile(const std::string& path, const SavedSettings& settings) {
  // Checked again here, since a render may have run for a long time since the first check.
  CheckStateFileWritable(path);
  const std::string text = FormatSettings(settings.chunk, settings.oversample);
  const std::string temp = TempPathBeside(path);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing writes out what is still buffered, so the stream is tested after it. The file must
    // also be closed before it can be deleted or moved.
    out.close();
    if (!out) {
      DiscardTempFile(temp);
      throw CommandError("cannot write settings to '" + path + "'");
    }
  }
  CommitTempFile(temp, path);
}
