// Grindl's VST3 bundle in Ardour 7, installed through the install script: its VST3 scanner finds
// the effect with its name, vendor, category and buses, and its headless session host
// (ardour7-lua, Dummy backend), which reads the scanner's cache and finds the bundle through
// VST3_PATH, puts it on a stereo track, sets Drive, Model and Pre-tone, saves the session and
// reopens it with the values kept; the session holds the plug-in's own state chunk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/Grindl.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

constexpr char kArdourLibs[] = "/usr/lib/ardour7";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Ardour's files (configuration, plug-in cache) go into the test's folder, never the user's.
std::vector<std::string> ArdourEnv(const TempDir& home) {
  return {"HOME=" + home.File(""), "XDG_CACHE_HOME=" + home.File("cache"),
          "XDG_CONFIG_HOME=" + home.File("config"), "VST3_PATH=" GRINDL_VST3_DIR,
          std::string("LD_LIBRARY_PATH=") + kArdourLibs};
}

// Runs the scanner over the bundle; the cache file it wrote, or "".
std::string Scan(const TempDir& home) {
  const int status = RunProgram({std::string(kArdourLibs) + "/ardour-vst3-scanner", "-q", "-f",
                                 GRINDL_VST3_DIR "/Grindl.vst3"},
                                ArdourEnv(home), 60.0);
  EXPECT_EQ(status, 0);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(home.File("cache/ardour7/vst"), error))
    if (entry.path().extension() == ".v3i") return ReadFile(entry.path().string());
  return "";
}

TEST(Vst3InArdour, TheScannerFindsTheEffectWithItsNameVendorCategoryAndBuses) {
  TempDir home("grindl-ardour");
  const std::string cache = Scan(home);
  ASSERT_FALSE(cache.empty()) << "no cache file";
  for (const char* field :
       {"name=\"Grindl\"", "vendor=\"Quarnel\"", "category=\"Fx|Distortion\"", "n_inputs=\"2\"",
        "n_outputs=\"2\"", "n_aux_inputs=\"0\"", "n_midi_inputs=\"0\"", "version=\"" })
    EXPECT_NE(cache.find(field), std::string::npos) << field << "\n" << cache;
}

// Base64 as Ardour writes a plug-in's chunk.
std::vector<uint8_t> FromBase64(const std::string& text) {
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const size_t d = digits.find(c);
    if (d == std::string::npos) continue;
    bits = (bits << 6) | static_cast<uint32_t>(d);
    if ((count += 6) >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return bytes;
}

TEST(Vst3InArdour, ASessionKeepsDriveModelAndPreToneAcrossSaveAndReopen) {
  TempDir home("grindl-ardour");
  ASSERT_FALSE(Scan(home).empty());
  const std::string dir = home.File("session");
  const std::string result = home.File("result.txt");
  {
    std::ofstream script(home.File("session.lua"));
    script << "dir = \"" << dir << "\"\nresult = \"" << result << "\"\n"
           << ReadFile(GRINDL_ARDOUR_SCRIPT);
  }
  // ardour7-lua may stay in its engine's shutdown after the script; the test ends it.
  std::string lines;
  {
    ChildProcess ardour({"ardour7-lua", home.File("session.lua")}, ArdourEnv(home));
    ASSERT_TRUE(ardour.Started());
    EXPECT_TRUE(WaitUntil(
        [&] {
          lines = ReadFile(result);
          return lines.find("reopened") != std::string::npos ||
                 lines.find("not found") != std::string::npos;
        },
        120.0, std::chrono::milliseconds(100)))
        << lines;
  }
  EXPECT_EQ(lines, "set 5.625 3.0 2.5\nreopened 5.625 3.0 2.5\n");

  // The saved session holds the plug-in's chunk for those settings.
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  plug->SetParameterValueInUnits(kGain, 5.625);
  plug->SetParameterValueInUnits(kModel, 3);
  plug->SetParameterValueInUnits(kTone, 2.5);
  IByteChunk chunk;
  plug->SerializeState(chunk);
  const std::string session = ReadFile(dir + "/grindl.ardour");
  const size_t start = session.find("<chunk>");
  const size_t end = session.find("</chunk>");
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << "no chunk in the session";
  const std::vector<uint8_t> saved = FromBase64(session.substr(start + 7, end - start - 7));
  const std::vector<uint8_t> ours(chunk.GetData(), chunk.GetData() + chunk.Size());
  EXPECT_NE(std::search(saved.begin(), saved.end(), ours.begin(), ours.end()), saved.end())
      << "the session does not hold the plug-in's chunk";
}

}  // namespace
