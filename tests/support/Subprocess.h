// Running other programs from tests: spawning with extra environment variables, waiting with a
// time limit, and capturing standard output. Every wait is bounded; a program that overstays is
// killed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct Spawned {
  pid_t pid = -1;
  int stdoutFd = -1;  // read end of the program's standard output, when captured
};

// Starts `argv` with `env` ("NAME=value") added to this process's environment. Descriptors
// without close-on-exec stay open in the child, and so do those in `inherit`. pid -1 when it
// cannot start.
Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              bool captureStdout = false, const std::vector<int>& inherit = {});
// Waits up to `seconds` for the program to end; its exit status, or -1 (after killing it) when
// it did not end in time or ended by a signal.
int WaitForExit(pid_t pid, double seconds);
// Runs to completion within `seconds`; returns the exit status (-1 as above) and the output.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               double seconds, std::string* output = nullptr);

// Runs `body` in a process of its own (a fork of this one), so that a crash or an exit inside it
// ends only that process. Returns "" when the body returned "" and its process ended normally,
// else the body's message or what ended the process. Killed after `seconds`.
std::string RunInOwnProcess(const std::function<std::string()>& body, double seconds = 60.0);

// `argv` run with its output thrown away (jackd and jalv report every cycle they miss).
std::vector<std::string> Quietly(std::vector<std::string> argv);

// A program started by a test and ended by it when the object goes (SIGTERM, then a bounded wait).
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::vector<int>& inherit = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool Started() const { return mPid > 0; }

 private:
  pid_t mPid;
};

// An X server of the test's own: Xvfb picks a free display number and reports it through a pipe,
// so tests running in parallel never share a display. Stopped when destroyed.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& screen = "1280x1024x24");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":<n>", or empty when Xvfb did not start.
  const std::string& Name() const { return mName; }
  // "DISPLAY=:<n>" for a child's environment, or empty when Xvfb did not start.
  std::string Env() const { return mName.empty() ? "" : "DISPLAY=" + mName; }

 private:
  pid_t mPid = -1;
  std::string mName;
};
