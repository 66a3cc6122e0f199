// Runs the grindl executable in a scratch folder and captures what it says.
#pragma once

#include <sndfile.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FolderSnapshot.h"
#include "tests/support/RefusedCommand.h"

struct ToolResult {
  int status;
  std::string out;
  std::string err;
};

class Scratch {
 public:
  Scratch() {
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() / ("grindl-test-" + std::to_string(rd()));
    std::filesystem::create_directories(folder_);
  }
  ~Scratch() { std::filesystem::remove_all(folder_); }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Every file in the folder, to see that failures leave nothing behind.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // Every file in the folder with its contents, to see that a failure changed nothing.
  FolderSnapshot Snapshot() const { return TakeSnapshot(folder_.string()); }

  // Runs a command line the tool must refuse, in the scratch folder (as RunHere), and checks the
  // refusal: status, one line naming the file, nothing in the folder changed.
  ::testing::AssertionResult Refuses(const std::string& args, const Refusal& expected,
                                     const std::string& shell = "") const {
    const FolderSnapshot before = Snapshot();
    const ToolResult r = RunHere(args, shell);
    return IsRefusal(r.status, r.err, expected, before, Snapshot()) << " for: grindl " << args;
  }

  ToolResult Run(const std::string& args) const {
    return RunCommand(std::string(GRINDL_EXE), args);
  }
  // Runs the tool with the scratch folder as its current folder, so that names stay short.
  // `shell` runs first in the same shell (say "umask 077;").
  ToolResult RunHere(const std::string& args, const std::string& shell = "") const {
    return RunCommand("cd '" + folder_.string() + "' && " + shell + GRINDL_EXE, args);
  }

 private:
  ToolResult RunCommand(const std::string& tool, const std::string& args) const {
    const std::string outFile = Path(".stdout"), errFile = Path(".stderr");
    const std::string command = tool + " " + args + " >" + outFile + " 2>" + errFile;
    const int raw = std::system(command.c_str());
    ToolResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(outFile), Slurp(errFile)};
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return result;
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder_;
};

struct Audio {
  int channels = 0;
  int rate = 0;
  int format = 0;
  std::vector<float> samples;  // interleaved
};

inline void WriteAudio(const std::string& path, const Audio& audio) {
  SF_INFO info{};
  info.channels = audio.channels;
  info.samplerate = audio.rate;
  info.format = audio.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("cannot write test input " + path);
  sf_writef_float(file, audio.samples.data(),
                  static_cast<sf_count_t>(audio.samples.size()) / audio.channels);
  sf_close(file);
}

inline Audio ReadAudio(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) throw std::runtime_error("cannot read " + path);
  Audio audio{info.channels, info.samplerate, info.format,
              std::vector<float>(static_cast<size_t>(info.frames * info.channels))};
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

inline Audio Tone(int channels, int rate, int format, int frames, double level = 0.4) {
  Audio audio{channels, rate, format, {}};
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      audio.samples.push_back(
          static_cast<float>(level * std::sin(2.0 * M_PI * (110.0 + 55.0 * c) * i / rate)));
  return audio;
}
