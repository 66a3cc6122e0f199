#include "cli/InstalledFiles.h"

#include <filesystem>
#include <system_error>

#include "cli/Console.h"
#include "cli/FileTarget.h"
#include "framework/aaxhost/AAX_ModuleLocation.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kModuleFile[] = "Grindl.dll";
#else
constexpr char kModuleFile[] = "Grindl.so";
#endif
constexpr char kModuleBuildTreeDir[] = "../host";  // build/cli/grindl beside build/host/Grindl.so
constexpr char kModuleInstallSubdir[] = "grindl";  // <libdir>/grindl/Grindl.so
constexpr char kBundleName[] = "grindl.lv2";
constexpr char kBundleBuildTreeDir[] = "../lv2";  // build/lv2/grindl.lv2
// From the installed tool's folder to the LV2 folder it was installed with (set by the build).
constexpr char kBinToLv2[] = GRINDL_BIN_TO_LV2;
constexpr char kClapName[] = "Grindl.clap";
constexpr char kClapBuildTreeDir[] = "../clap";  // build/clap/Grindl.clap
constexpr char kVst3BundleName[] = "Grindl.vst3";
constexpr char kVst3BuildTreeDir[] = "../vst3";  // build/vst3/Grindl.vst3
constexpr char kVst3Binary[] = "Contents/x86_64-linux/Grindl.so";
// From the installed tool's folder to the CLAP and VST3 folders it was installed with (set by the
// build; a build that makes neither, as Windows' today, looks beside the tool).
#ifndef GRINDL_BIN_TO_CLAP
#define GRINDL_BIN_TO_CLAP "."
#endif
#ifndef GRINDL_BIN_TO_VST3
#define GRINDL_BIN_TO_VST3 "."
#endif
constexpr char kBinToClap[] = GRINDL_BIN_TO_CLAP;
constexpr char kBinToVst3[] = GRINDL_BIN_TO_VST3;

// The first candidate that is a file, or a folder holding the file `inside`.
std::string FirstExisting(const std::vector<std::string>& candidates, const char* inside) {
  for (const std::string& candidate : candidates) {
    const fs::path file = *inside ? fs::path(candidate) / inside : fs::path(candidate);
    std::error_code error;
    if (fs::is_regular_file(file, error)) return candidate;
  }
  return "";
}

}  // namespace

const char* ModuleFileName() {
  return kModuleFile;
}

std::vector<std::string> ModuleCandidates() {
  return AAX_ModuleCandidates(kModuleFile, kModuleBuildTreeDir, kModuleInstallSubdir);
}

std::vector<std::string> Lv2BundleCandidates() {
  const fs::path dir = ExecutableFolder();
  if (dir.empty()) return {};
  return {ShownPath((dir / kBundleBuildTreeDir / kBundleName).lexically_normal()),
          ShownPath((dir / kBinToLv2 / kBundleName).lexically_normal())};
}

std::vector<std::string> ClapCandidates() {
  const fs::path dir = ExecutableFolder();
  if (dir.empty()) return {};
  return {ShownPath((dir / kClapBuildTreeDir / kClapName).lexically_normal()),
          ShownPath((dir / kBinToClap / kClapName).lexically_normal())};
}

std::vector<std::string> Vst3BundleCandidates() {
  const fs::path dir = ExecutableFolder();
  if (dir.empty()) return {};
  return {ShownPath((dir / kVst3BuildTreeDir / kVst3BundleName).lexically_normal()),
          ShownPath((dir / kBinToVst3 / kVst3BundleName).lexically_normal())};
}

std::string FindModule() {
  return FirstExisting(ModuleCandidates(), "");
}

std::string FindLv2Bundle() {
  return FirstExisting(Lv2BundleCandidates(), "manifest.ttl");
}

std::string FindClap() {
  return FirstExisting(ClapCandidates(), "");
}

std::string FindVst3Bundle() {
  return FirstExisting(Vst3BundleCandidates(), kVst3Binary);
}
