// Files written whole or not at all: output goes to a temporary file beside its destination and
// is renamed over it only once complete, so a failure never leaves half a file or clobbers an
// old one.
#pragma once

#include <string>

#include "framework/IByteChunk.h"

// A new, unused path in the destination's folder.
std::string TempPathBeside(const std::string& destination);
// Renames temp over destination; throws CommandError (removing temp) when that fails.
void CommitTempFile(const std::string& temp, const std::string& destination);
// True when both paths name the same existing file (also through links).
bool SameFile(const std::string& a, const std::string& b);

// A saved state (chunk) file. Reading throws CommandError when the file is missing or unreadable;
// any bytes are accepted, since the plug-in reads short or long chunks as far as they go.
IByteChunk ReadStateFile(const std::string& path);
void WriteStateFile(const std::string& path, const IByteChunk& chunk);
