#include <mutex>
#include <new>

#include "plugin/Grindl.h"

Grindl* MakePlug(const InstanceInfo& info) {
  // Created on first use; C++ makes that initialisation thread-safe.
  static std::mutex constructionLock;
  const std::lock_guard<std::mutex> lock(constructionLock);
  return new (std::nothrow) Grindl(info);
}
