// What the tool asks of the console it runs in, one interface with a form per platform
// (cli/posix/ConsolePosix.cpp, cli/win/ConsoleWin.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Before anything is printed: on Windows binary standard streams (so that printed text has the
// same bytes as on Linux), UTF-8 output and the process's DPI awareness; nothing on Linux.
void PrepareConsole();
// The command line as UTF-8 words, the program's name first: argv on Linux; on Windows the
// wide command line the user typed, whatever the code page.
std::vector<std::string> CommandLineWords(int argc, char** argv);
// True when standard error is a terminal (a progress bar is drawn there).
bool StandardErrorIsTerminal();
// The folder of the running tool ("" when the system does not say).
std::filesystem::path ExecutableFolder();
