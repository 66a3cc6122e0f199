// Names for the JACK servers tests start. JACK keeps a table of at most eight servers in shared
// memory and frees an entry only when a server of the same name starts again: a server that was
// killed, or ended without unregistering, keeps its entry for good. So test servers take their
// names from a small fixed pool, and whatever one leaves in the table is reclaimed by the next
// server of that name; the table never holds more of them than the pool has names.
//
// A name is held through a lock on a file (flock), which ends when its holders end, however they
// end: test programs running in parallel never share a name. The server started under a name
// inherits the lock (Descriptor()), so a server that outlives its test program keeps its name
// from the next one.
#pragma once

#include <string>

class JackTestServerName {
 public:
  static constexpr int kPoolSize = 4;

  // Waits (polling) for a free name of the pool; Get() is empty when none came free in time.
  JackTestServerName();
  ~JackTestServerName();
  JackTestServerName(const JackTestServerName&) = delete;
  JackTestServerName& operator=(const JackTestServerName&) = delete;

  const std::string& Get() const { return mName; }
  // The locked file, for the server's process to inherit.
  int Descriptor() const { return mLockFd; }
  // Removes the semaphores that clients of a server of this name leave in /dev/shm when the
  // server goes before them. Only while no server of this name runs.
  void RemoveLeftovers() const;

 private:
  bool TryTake();

  std::string mName;
  int mLockFd = -1;
};
