// The subcommands of the grindl tool. Each Add*Command registers its subcommand with its options
// and a callback that runs it; a failing command throws CommandError, which main reports in one
// line with the error's exit status.
#pragma once

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>

class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message, int exitCode = 1)
      : std::runtime_error(message), mExitCode(exitCode) {}
  int ExitCode() const { return mExitCode; }

 private:
  int mExitCode;
};

void AddInfoCommand(CLI::App& app);
void AddRenderCommand(CLI::App& app);
void AddDemoCommand(CLI::App& app);
void AddDescribeCommand(CLI::App& app);
void AddEditorCommand(CLI::App& app);
void AddLiveCommand(CLI::App& app);
void AddPlotCommand(CLI::App& app);
// The commands this platform has of editor, live and plot, in that order
// (cli/posix/PlatformCommands.cpp, cli/win/PlatformCommands.cpp).
void AddPlatformCommands(CLI::App& app);
