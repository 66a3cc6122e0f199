#include "cli/FileUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "cli/Commands.h"
#include "cli/InterruptCleanup.h"
#include "cli/SettingsFile.h"

namespace fs = std::filesystem;

namespace {

// The process's umask, read once (umask can only be read by setting it; doing it once, before any
// job thread creates files, keeps that harmless).
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = umask(022);
    umask(m);
    return m;
  }();
  return mask;
}

}  // namespace

std::string ResolveDestination(const std::string& destination) {
  fs::path path(destination);
  // Linux gives up after 40 links in a chain; so do we, and then write the link itself.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path.string();
    const fs::path target = fs::read_symlink(path, error);
    if (error) return path.string();
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return destination;
}

std::string TempPathBeside(const std::string& destination) {
  ProcessUmask();
  const fs::path dest(ResolveDestination(destination));
  const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + dest.filename().string() + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0)
    throw CommandError("cannot create a file in '" + folder.string() +
                       "': " + std::strerror(errno));
  RegisterTempFile(buffer.data());
  close(fd);
  return buffer.data();
}

void DiscardTempFile(const std::string& temp) {
  std::remove(temp.c_str());
  UnregisterTempFile(temp);
}

void CommitTempFile(const std::string& temp, const std::string& destination) {
  const std::string target = ResolveDestination(destination);
  struct stat old {};
  const mode_t mode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                          ? (old.st_mode & 07777)
                          : (0666 & ~ProcessUmask());
  if (chmod(temp.c_str(), mode) != 0 || std::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    DiscardTempFile(temp);
    throw CommandError("cannot write '" + destination + "': " + reason);
  }
  UnregisterTempFile(temp);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

bool SamePath(const std::string& a, const std::string& b) {
  if (SameFile(a, b)) return true;
  std::error_code error;
  const fs::path ca = fs::weakly_canonical(a, error);
  if (error) return false;
  const fs::path cb = fs::weakly_canonical(b, error);
  return !error && ca == cb;
}

namespace {

// The start of a file, at most one byte more than a settings file may hold. Throws CommandError
// with `what` ("cannot read settings from") when it is missing, a folder or unreadable.
std::string ReadHead(const std::string& path, const std::string& what) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) throw CommandError(what + " '" + path + "': no such file");
  if (fs::is_directory(status)) throw CommandError(what + " '" + path + "': it is a folder");
  if (!fs::is_regular_file(status))
    throw CommandError(what + " '" + path + "': not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError(what + " '" + path + "': " + std::strerror(errno));
  std::string content(kMaxSettingsFileBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad()) throw CommandError(what + " '" + path + "': read error");
  content.resize(static_cast<size_t>(in.gcount()));
  return content;
}

}  // namespace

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
  if (fs::exists(fs::symlink_status(path, error)) && fs::exists(fs::status(path, error))) {
    if (!IsSettingsContent(ReadHead(path, what)))
      throw CommandError("will not write settings over '" + path +
                         "': it is not a Grindl settings file");
  }
  const fs::path given(ResolveDestination(path));
  const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, error))
    throw CommandError(what + " '" + path + "': folder '" + folder.string() + "' does not exist");
  if (access(folder.c_str(), W_OK) != 0)
    throw CommandError(what + " '" + path + "': " + std::strerror(errno));
}

void WriteStateFile(const std::string& path, const SavedSettings& settings) {
  CheckStateFileWritable(path);
  const std::string text = FormatSettings(settings.chunk, settings.oversample);
  const std::string temp = TempPathBeside(path);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      DiscardTempFile(temp);
      throw CommandError("cannot write settings to '" + path + "'");
    }
  }
  CommitTempFile(temp, path);
}
