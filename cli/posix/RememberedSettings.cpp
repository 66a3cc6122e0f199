/*
 * Picks the configuration folder from the environment and creates what is missing from the top
 * down, since each call makes one level only; the settings file itself is not touched.
 */
#include "cli/posix/RememberedSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/Commands.h"

namespace {

void MakeFolder(const std::string& path) {
  // Creating first and checking afterwards lets a folder that another process makes meanwhile
  // count as success.
  if (mkdir(path.c_str(), 0700) == 0) return;
  // Saved because the stat call below may overwrite errno.
  const int made = errno;
  struct stat s {};
  if (made == EEXIST && stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) return;
  throw CommandError("cannot make the folder '" + path + "' for remembered settings: " +
                     (made == EEXIST ? "a file of that name is in the way" : std::strerror(made)));
}

}  // namespace

std::string RememberedSettingsPath() {
  // A relative XDG_CONFIG_HOME is to be ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string config;
  if (xdg && xdg[0] == '/') {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
      throw CommandError("--remember needs XDG_CONFIG_HOME or HOME to name a folder");
    MakeFolder(std::string(home) + "/.config");
    config = std::string(home) + "/.config";
  }
  MakeFolder(config);
  MakeFolder(config + "/grindl");
  return config + "/grindl/live.settings";
}
