#include "cli/FileUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "cli/Commands.h"

namespace fs = std::filesystem;

std::string TempPathBeside(const std::string& destination) {
  const fs::path dest(destination);
  const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + dest.filename().string() + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0)
    throw CommandError("cannot create a file in '" + folder.string() +
                       "': " + std::strerror(errno));
  close(fd);
  return buffer.data();
}

void CommitTempFile(const std::string& temp, const std::string& destination) {
  if (std::rename(temp.c_str(), destination.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    throw CommandError("cannot write '" + destination + "': " + reason);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

IByteChunk ReadStateFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("cannot read state file '" + path + "': " + std::strerror(errno));
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (in.bad()) throw CommandError("cannot read state file '" + path + "'");
  return IByteChunk(bytes.data(), static_cast<int>(bytes.size()));
}

void WriteStateFile(const std::string& path, const IByteChunk& chunk) {
  const std::string temp = TempPathBeside(path);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(chunk.GetData()), chunk.Size());
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      throw CommandError("cannot write state file '" + path + "'");
    }
  }
  chmod(temp.c_str(), 0644);
  CommitTempFile(temp, path);
}
