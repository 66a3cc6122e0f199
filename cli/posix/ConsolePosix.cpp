// Linux form of cli/Console.h.
#include "cli/Console.h"

#include <unistd.h>

// Supplies the console's Linux side: arguments pass through unchanged and no preparation is
// needed.
void PrepareConsole() {}

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the caller gets an empty path.
  return error ? std::filesystem::path() : exe.parent_path();
}
