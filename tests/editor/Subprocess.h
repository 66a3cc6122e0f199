// Running other programs from tests: spawning with extra environment variables, waiting with a
// time limit, and capturing standard output. Every wait is bounded; a program that overstays is
// killed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct Spawned {
  pid_t pid = -1;
  int stdoutFd = -1;  // read end of the program's standard output, when captured
};

// Starts `argv` with `env` ("NAME=value") added to this process's environment. Descriptors
// without close-on-exec stay open in the child. pid -1 when it cannot start.
Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              bool captureStdout = false);
// Waits up to `seconds` for the program to end; its exit status, or -1 (after killing it) when
// it did not end in time or ended by a signal.
int WaitForExit(pid_t pid, double seconds);
// Runs to completion within `seconds`; returns the exit status (-1 as above) and the output.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               double seconds, std::string* output = nullptr);
