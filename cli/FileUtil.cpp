#include "cli/FileUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <cctype>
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
#include "cli/TextCase.h"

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

namespace {

// What a destination is that must not be replaced, or "" when it is a regular file or nothing.
std::string NotReplaceable(const std::string& destination) {
  struct stat s {};
  if (stat(destination.c_str(), &s) != 0)
    // Not there, or a path that the write itself will report on better.
    return errno == ENOENT || errno == EACCES || errno == ENOTDIR ? "" : std::strerror(errno);
  if (S_ISREG(s.st_mode)) return "";
  if (S_ISDIR(s.st_mode)) return "it is a folder";
  if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode)) return "it is a device, not a regular file";
  if (S_ISFIFO(s.st_mode)) return "it is a FIFO (named pipe), not a regular file";
  return "it is not a regular file";
}

// A temporary file's name for `name`: hidden, with six random characters, and never longer than
// the system allows a name to be (the destination's own name is shortened for it if need be).
std::string TempName(const std::string& name) {
  constexpr size_t kSuffix = 8;  // "." in front, ".XXXXXX" behind
  const size_t longest = static_cast<size_t>(NAME_MAX) - kSuffix;
  return "." + name.substr(0, std::min(name.size(), longest)) + ".XXXXXX";
}

}  // namespace

void CheckOutputTarget(const std::string& destination) {
  if (const std::string problem = NotReplaceable(destination); !problem.empty())
    throw CommandError("will not write '" + destination + "': " + problem);
}

std::string TempPathBeside(const std::string& destination) {
  ProcessUmask();
  CheckOutputTarget(destination);
  const fs::path dest(ResolveDestination(destination));
  const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
  std::string pattern = (folder / TempName(dest.filename().string())).string();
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
  // What the destination was may have changed while the file was being written.
  if (const std::string problem = NotReplaceable(destination); !problem.empty()) {
    DiscardTempFile(temp);
    throw CommandError("will not write '" + destination + "': " + problem);
  }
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

std::string PngNameProblem(const std::string& path) {
  if (path.empty()) return "needs a file name";
  std::error_code error;
  if (fs::is_directory(path, error)) return "it is a folder";
  const std::string ext = LowerCase(fs::path(path).extension().string());
  if (ext != ".png") return "only PNG is written; name a .png file";
  return "";
}

void CheckPngDestination(const std::string& path) {
  if (const std::string problem = PngNameProblem(path); !problem.empty())
    throw CommandError("cannot write '" + path + "': " + problem, 2);
  CheckOutputTarget(path);
  struct stat s {};
  if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return;  // never open a FIFO to look
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // nothing there (or nothing readable, which the write will report)
  static constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  char head[8] = {};
  in.read(head, sizeof head);
  if (in.gcount() != sizeof head || std::memcmp(head, kSignature, sizeof head) != 0)
    throw CommandError("will not write over '" + path + "': it is not a PNG picture");
}

namespace {

// The start of a file, at most one byte more than a settings file may hold. Throws CommandError
// with `what` ("cannot read settings from") when it is missing, a folder or unreadable.
std::string ReadHead(const std::string& path, const std::string& what) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A folder that may not be searched hides whether the file is there: say so, not "no such".
  if (error && error != std::errc::no_such_file_or_directory)
    throw CommandError(what + " '" + path + "': " + std::strerror(error.value()));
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
    throw CommandError(what + " '" + path + "': " +
                       (fs::exists(folder, error) ? "'" + folder.string() + "' is not a folder"
                                                  : "folder '" + folder.string() +
                                                        "' does not exist"));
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
