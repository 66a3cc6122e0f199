// Where `grindl live --remember` keeps the sound between launches: live.settings in the grindl
// folder of the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
#pragma once

#include <string>

// The file's path; its folders are made (mode 0700, as the XDG rules ask) when missing. Throws
// CommandError when neither XDG_CONFIG_HOME nor HOME names a folder, or a folder cannot be made.
std::string RememberedSettingsPath();
