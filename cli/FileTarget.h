// What writing a file whole asks of the system, one interface with an implementation per
// platform beside it (cli/posix/FileTargetPosix.cpp: stat, mkstemp, rename; cli/win/
// FileTargetWin.cpp: wide names, CreateFileW, ReplaceFileW). cli/FileUtil.cpp is its one portable
// caller. Names are UTF-8 text everywhere in the tool; these turn them into the system's.
#pragma once

#include <filesystem>
#include <string>

// The path the system's calls (and the standard library's streams) want for a name the user
// typed: the same bytes on Linux; on Windows the wide form, absolute and long-path safe.
std::filesystem::path SystemPath(const std::string& name);
// A path as the user reads it (UTF-8).
std::string ShownPath(const std::filesystem::path& path);

// Why `destination` must not be replaced ("it is a folder", ...), or "" when it is a regular
// file or nothing yet.
std::string NotReplaceable(const std::string& destination);
// A new, empty, closed file beside `resolved` (hidden, with a random part), registered for removal
// should the tool be interrupted (cli/InterruptCleanup.h); throws CommandError.
std::string CreateTempBeside(const std::string& resolved);
// Puts `temp` in the place of `target` (keeping the replaced file's permissions); the system's
// reason when that fails, else "".
std::string MoveOver(const std::string& temp, const std::string& target);
// Removes a temporary file (any error is of no use to anyone).
void RemoveFile(const std::string& path);
// Why files cannot be created in `folder`, or "" when they can (or the write will tell).
std::string FolderNotWritable(const std::string& folder);
// A name, made absolute and normal, in the form the system compares names in (Windows: without
// regard to case), to tell whether two names are one place.
std::string ComparableName(const std::filesystem::path& canonical);
