// Files written whole or not at all: output goes to a temporary file beside its destination and
// is renamed over it only once complete, so a failure never leaves half a file or clobbers an
// old one. A destination that is a symbolic link is written through to the file it names (the
// temporary file sits beside that file, so the rename stays atomic). The finished file keeps the
// mode of the file it replaces; a new one gets the mode the umask allows (0666 less the umask).
// What differs by platform is behind cli/FileTarget.h. Only a regular file (or nothing) is ever replaced: a destination that is, or links to, a
// folder, a device, a FIFO or a socket is refused before anything is written, and checked again
// just before the rename. Temporary files are removed when the tool is interrupted
// (cli/InterruptCleanup.h).
#pragma once

#include <string>

#include "framework/IByteChunk.h"

// The file that writing `destination` must replace: the destination itself, or the end of the
// chain of symbolic links it starts (which need not exist yet).
std::string ResolveDestination(const std::string& destination);
// Throws CommandError naming the destination unless writing it would create a new file or
// replace a regular one (through any links).
void CheckOutputTarget(const std::string& destination);
// A new, empty file in the resolved destination's folder, removed if the tool is interrupted.
std::string TempPathBeside(const std::string& destination);
// Gives temp its final mode and renames it over the resolved destination; throws CommandError
// (removing temp) when that fails.
void CommitTempFile(const std::string& temp, const std::string& destination);
// Removes a temporary file that will not be committed.
void DiscardTempFile(const std::string& temp);
// True when both paths name the same existing file (also through links).
bool SameFile(const std::string& a, const std::string& b);

// True when both paths name the same file, existing or not (through links and `..`).
bool SamePath(const std::string& a, const std::string& b);
// The place a path names, existing or not (through links and `..`), as a text that is equal for
// equal places; "" when it cannot be told.
std::string PlaceOf(const std::string& path);

// Why `path` cannot name a PNG picture to write ("needs a file name", "it is a folder", "only PNG
// is written; name a .png file"), or "" when it can.
std::string PngNameProblem(const std::string& path);
// Throws CommandError unless `path` names a new file, or a PNG picture that may be replaced: a
// picture is never written over anything else (audio, text, ...).
void CheckPngDestination(const std::string& path);

// What a settings file holds: the plug-in's state chunk and the oversampling factor.
struct SavedSettings {
  IByteChunk chunk;
  int oversample = 1;
};

// Settings files (cli/SettingsFile.h). Reading throws CommandError naming the file when it is
// missing, unreadable, a folder, or neither the text form nor a raw state chunk.
SavedSettings ReadStateFile(const std::string& path);
// Writes the text form; throws CommandError (writing nothing) when CheckStateFileWritable fails.
void WriteStateFile(const std::string& path, const SavedSettings& settings);
// Throws CommandError unless settings can be written at `path`: its folder exists, and the path
// is new or already a settings file (never audio or anything else that would be lost).
void CheckStateFileWritable(const std::string& path);
