// Everything in a folder, recursively (names, kinds, permissions and contents), so that a test can
// show that a command left the folder exactly as it was.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

using FolderSnapshot = std::map<std::string, std::string>;  // relative path -> what it holds

inline FolderSnapshot TakeSnapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  FolderSnapshot snapshot;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& path = it->path();
    const fs::file_status status = fs::symlink_status(path);
    std::string what =
        "mode " + std::to_string(static_cast<unsigned>(status.permissions())) + " ";
    if (fs::is_symlink(status)) {
      what += "link to " + fs::read_symlink(path).string();
    } else if (fs::is_directory(status)) {
      what += "folder";
    } else if (!fs::is_regular_file(status)) {
      what += "special file";  // never opened: a FIFO would wait for a writer
    } else {
      std::ifstream in(path, std::ios::binary);
      what += "file " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    snapshot[fs::relative(path, folder).string()] = what;
  }
  return snapshot;
}
