#include "tests/support/JackTestServerName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tests/support/WaitUntil.h"

namespace {

// Per user: the server table is shared by every user of the machine.
std::string UserPart() {
  return std::to_string(getuid());
}

std::string LockPath(int index) {
  return (std::filesystem::temp_directory_path() /
          ("grindl-jack-server-" + UserPart() + "-" + std::to_string(index) + ".lock"))
      .string();
}

}  // namespace

JackTestServerName::JackTestServerName() {
  // Each test holds a name for one server's life, seconds at most; the pool is exhausted only
  // when more test programs run at once than it has names.
  WaitUntil([this] { return TryTake(); }, 600.0, std::chrono::milliseconds(50));
}

JackTestServerName::~JackTestServerName() {
  if (mLockFd >= 0) close(mLockFd);
}

bool JackTestServerName::TryTake() {
  for (int index = 0; index < kPoolSize; ++index) {
    const int fd = open(LockPath(index).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    mLockFd = fd;
    mName = "grindl-test-" + UserPart() + "-" + std::to_string(index);
    RemoveLeftovers();
    return true;
  }
  return false;
}

void JackTestServerName::RemoveLeftovers() const {
  if (mName.empty()) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error))
    if (entry.path().filename().string().find("_" + mName + "_") != std::string::npos)
      std::filesystem::remove(entry.path(), error);
}
