// Stand-in until the tool's whole-file writer is one file for both platforms: the PNG checks of
// cli/FileUtil.h for the Windows tool, so that a screenshot or a plot never replaces anything but
// a PNG picture. Goes when cli/FileUtil.cpp builds for Windows.
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/Commands.h"
#include "cli/FileUtil.h"
#include "cli/TextCase.h"

namespace fs = std::filesystem;

std::string PngNameProblem(const std::string& path) {
  std::error_code error;
  if (path.empty()) return "needs a file name";
  if (fs::is_directory(fs::path(path), error)) return "it is a folder";
  return LowerCase(fs::path(path).extension().string()) == ".png"
             ? ""
             : "only PNG is written; name a .png file";
}

void CheckPngDestination(const std::string& path) {
  const std::string problem = PngNameProblem(path);
  if (!problem.empty()) throw CommandError("cannot write '" + path + "': " + problem, 2);
  std::error_code error;
  const fs::file_status status = fs::status(fs::path(path), error);
  if (!fs::exists(status)) return;
  if (!fs::is_regular_file(status))
    throw CommandError("will not write '" + path + "': it is not a regular file");
  char head[8] = {};
  std::ifstream(fs::path(path), std::ios::binary).read(head, sizeof head);
  if (std::string(head, sizeof head) != std::string("\x89PNG\r\n\x1a\n", 8))
    throw CommandError("will not write over '" + path + "': it is not a PNG picture");
}
