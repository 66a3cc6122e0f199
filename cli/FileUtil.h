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

// True when both paths name the same file, existing or not (through links and `..`).
bool SamePath(const std::string& a, const std::string& b);

// Settings files (cli/SettingsFile.h). Reading throws CommandError naming the file when it is
// missing, unreadable, a folder, or neither the text form nor a raw state chunk.
IByteChunk ReadStateFile(const std::string& path);
// Writes the text form; throws CommandError (writing nothing) when CheckStateFileWritable fails.
void WriteStateFile(const std::string& path, const IByteChunk& chunk);
// Throws CommandError unless settings can be written at `path`: its folder exists, and the path
// is new or already a settings file (never audio or anything else that would be lost).
void CheckStateFileWritable(const std::string& path);
