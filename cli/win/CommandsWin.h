// What grindl.exe sets up before its subcommands run.
#pragma once

// Binary standard streams (so that printed text has the same bytes as on Linux) and the
// process's DPI awareness (so that windows see the screen's real DPI).
void PrepareWindowsConsole();
