/*
 * Starts child processes for tests and collects their exit status and output under a deadline.
 * RunProgram, ChildProcess and VirtualDisplay go through Spawn and hand the pid to WaitForExit,
 * which reaps it. RunInOwnProcess forks instead, because its body is a function of this process,
 * and does its own reaping. Before a pipe is read, the parent's copy of the write end is closed,
 * since end of file arrives only when no process holds one open.
 */
#include "tests/support/Subprocess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              bool captureStdout, const std::vector<int>& inherit) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    // The compared prefix includes the '=': "DISPLAY=:7" replaces an inherited "DISPLAY=:0" but
    // not "DISPLAY_X=1". Each entry needs its '=', as without one the length becomes npos + 1 = 0
    // and every inherited variable matches.
    for (const std::string& added : env)
      if (entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0)
        replaced = true;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureStdout && pipe(pipeFds) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  // Onto itself: clears close-on-exec in the child only.
  for (const int fd : inherit) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  Spawned spawned;
  // posix_spawnp returns its error and leaves the pid unspecified on failure, hence the explicit
  // -1.
  if (posix_spawnp(&spawned.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
    spawned.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  spawned.stdoutFd = pipeFds[0];
  return spawned;
}

int WaitForExit(pid_t pid, double seconds) {
  // The -1 of a failed spawn must not reach kill, where it means every process this one may
  // signal.
  if (pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunInOwnProcess(const std::function<std::string()>& body, double seconds) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe for the child's message";
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "cannot fork";
  if (pid == 0) {
    close(channel[0]);
    const std::string message = body();
    if (!message.empty() && write(channel[1], message.data(), message.size()) < 0) _exit(3);
    _exit(message.empty() ? 0 : 1);  // no exit handlers: they belong to the parent
  }
  close(channel[1]);
  std::string message;
  char buffer[1024];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Reading comes before waitpid because a child with more to say than the pipe holds would block
  // in write and not end.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{channel[0], POLLIN, 0};
    // poll takes a negative timeout as no limit, so spent time is checked first.
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got <= 0) break;  // the child has ended (or closed its end)
    message.append(buffer, static_cast<size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed at the deadline also lands here: with nothing received the result reports just
  // signal 9, otherwise the part received so far comes first.
  if (WIFSIGNALED(status))
    return message + (message.empty() ? "" : "; ") + "the process ended by signal " +
           std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && message.empty()))
    return "the process ended with status " + std::to_string(WEXITSTATUS(status));
  return message;
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               double seconds, std::string* output) {
  const Spawned spawned = Spawn(argv, env, output != nullptr);
  if (spawned.pid < 0) return -1;
  if (output) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buffer[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{spawned.stdoutFd, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = read(spawned.stdoutFd, buffer, sizeof buffer);
      if (n <= 0) break;
      output->append(buffer, static_cast<size_t>(n));
    }
    close(spawned.stdoutFd);
  }
  return WaitForExit(spawned.pid, seconds);
}

std::vector<std::string> Quietly(std::vector<std::string> argv) {
  // sh takes the argument after the script as $0 and the rest as $@, so {"jalv", "x"} runs jalv
  // with x. exec replaces the shell, so the pid becomes the program's own and signals reach it
  // directly.
  argv.insert(argv.begin(), {"sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1"});
  return argv;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::vector<int>& inherit)
    : mPid(Spawn(argv, env, false, inherit).pid) {}

ChildProcess::~ChildProcess() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    WaitForExit(mPid, 10.0);
  }
}

VirtualDisplay::VirtualDisplay(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // pipe sets no close-on-exec, so the write end stays open in Xvfb under the same number, which
  // -displayfd names.
  mPid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                "tcp"},
               {})
             .pid;
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char c = 0;
  while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
    pollfd fd{fds[0], POLLIN, 0};
    if (poll(&fd, 1, 100) > 0 && read(fds[0], &c, 1) == 1) number += c;
  }
  close(fds[0]);
  // The newline marks a complete number: "7\n" gives ":7", while a "1" cut off by the deadline
  // leaves the name empty.
  if (!number.empty() && number.back() == '\n') mName = ":" + number.substr(0, number.size() - 1);
}

VirtualDisplay::~VirtualDisplay() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    WaitForExit(mPid, 10.0);
  }
}
