#include "cli/posix/PipeWireJack.h"

#include <dlfcn.h>
#include <jack/jack.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kPipeWireJackFolder = "pipewire-0.3/jack";
// Set in the environment of the new start, so that it never starts again: the loader may ignore
// LD_LIBRARY_PATH (a program given capabilities, run as a user) or PipeWire's library may be a
// link to the plain one, and either way the new start looks just like the first.
constexpr const char* kRestartedMarker = "GRINDL_PIPEWIRE_JACK_TRIED";

// The folder of the libjack loaded into this program, or "".
std::string LoadedJackFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&jack_client_open), &info) == 0 || !info.dli_fname) return "";
  std::error_code error;
  const std::filesystem::path library =
      std::filesystem::canonical(info.dli_fname, error);
  return error ? "" : library.parent_path().string();
}

}  // namespace

bool UsingPipeWireJack() {
  return LoadedJackFolder().find(kPipeWireJackFolder) != std::string::npos;
}

bool PipeWireJackInstalled() {
  const std::string folder = LoadedJackFolder();
  if (folder.find(kPipeWireJackFolder) != std::string::npos) return true;
  std::error_code error;
  return !folder.empty() &&
         std::filesystem::exists(folder + "/" + kPipeWireJackFolder + "/libjack.so.0", error);
}

bool RerunThroughPipeWireJack() {
  if (std::getenv(kRestartedMarker)) return false;
  const std::string folder = LoadedJackFolder();
  if (folder.empty() || folder.find(kPipeWireJackFolder) != std::string::npos) return false;
  const std::string pipewire = folder + "/" + kPipeWireJackFolder;
  if (!std::filesystem::exists(pipewire + "/libjack.so.0")) return false;

  // The arguments as this program got them.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    start = end == std::string::npos ? all.size() : end + 1;
  }
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const char* old = std::getenv("LD_LIBRARY_PATH");
  const std::string path = old && *old ? pipewire + ":" + old : pipewire;
  setenv("LD_LIBRARY_PATH", path.c_str(), 1);
  setenv(kRestartedMarker, "1", 1);
  std::fflush(stdout);
  std::fflush(stderr);
  execv("/proc/self/exe", argv.data());
  // Still here: the new start failed; carry on without it.
  unsetenv(kRestartedMarker);
  if (old)
    setenv("LD_LIBRARY_PATH", old, 1);
  else
    unsetenv("LD_LIBRARY_PATH");
  return false;
}
