// Linux form of cli/FileTarget.h: names are bytes, links are followed to the file they name, the
// temporary comes from mkstemp and the commit is a rename(2) (atomic within a folder).
#include "cli/FileTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/Commands.h"
#include "cli/InterruptCleanup.h"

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

// A temporary file's name for `name`: hidden, with six random characters, and never longer than
// the system allows a name to be (the destination's own name is shortened for it if need be).
std::string TempName(const std::string& name) {
  constexpr size_t kSuffix = 8;  // "." in front, ".XXXXXX" behind
  const size_t longest = static_cast<size_t>(NAME_MAX) - kSuffix;
  return "." + name.substr(0, std::min(name.size(), longest)) + ".XXXXXX";
}

}  // namespace

fs::path SystemPath(const std::string& name) {
  return fs::path(name);
}

std::string ShownPath(const fs::path& path) {
  return path.string();
}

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

std::string CreateTempBeside(const std::string& resolved) {
  ProcessUmask();
  const fs::path dest(resolved);
  const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
  std::string pattern = (folder / TempName(dest.filename().string())).string();
  return CreateRegisteredTempFile([&] {
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
      throw CommandError("cannot create a file in '" + folder.string() +
                         "': " + std::strerror(errno));
    close(fd);
    return std::string(buffer.data());
  });
}

std::string MoveOver(const std::string& temp, const std::string& target) {
  struct stat old {};
  const mode_t mode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                          ? (old.st_mode & 07777)
                          : (0666 & ~ProcessUmask());
  if (chmod(temp.c_str(), mode) != 0 || std::rename(temp.c_str(), target.c_str()) != 0)
    return std::strerror(errno);
  return "";
}

void RemoveFile(const std::string& path) {
  std::remove(path.c_str());
}

std::string FolderNotWritable(const std::string& folder) {
  return access(folder.c_str(), W_OK) != 0 ? std::strerror(errno) : "";
}

std::string ComparableName(const fs::path& canonical) {
  return canonical.string();
}
