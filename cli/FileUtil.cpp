/*
 * Writes output files by way of a temporary beside the real destination, and decides what may be
 * overwritten. A write keeps a fixed order: the destination is checked and its links followed, a
 * temporary is created, the caller fills and closes it, and it is then committed or discarded,
 * either of which ends its registration for removal on interrupt. Settings go through that whole
 * sequence here, while a picture writer calls the PNG check and the steps itself. Refusals and
 * failed writes surface as CommandError, whereas the questions about names and places answer with
 * a string or a bool.
 */
#include "cli/FileUtil.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/Commands.h"
#include "cli/FileTarget.h"
#include "cli/InterruptCleanup.h"
#include "cli/SettingsFile.h"
#include "cli/TextCase.h"

namespace fs = std::filesystem;

// Follows the chain one link at a time, because the file at its end need not exist. A relative
// target counts from the link's own folder: /a/out.png linking to pics/b.png gives /a/pics/b.png.
// A destination that is no link comes back exactly as typed.
std::string ResolveDestination(const std::string& destination) {
  fs::path path = SystemPath(destination);
  // Linux gives up after 40 links in a chain; so do we, and then write the link itself.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)))
      return hop == 0 ? destination : ShownPath(path);
    const fs::path target = fs::read_symlink(path, error);
    if (error) return ShownPath(path);
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return destination;
}

void CheckOutputTarget(const std::string& destination) {
  if (const std::string problem = NotReplaceable(destination); !problem.empty())
    throw CommandError("will not write '" + destination + "': " + problem);
}

std::string TempPathBeside(const std::string& destination) {
  // Checked before anything is created, so a refused destination leaves no temporary behind.
  CheckOutputTarget(destination);
  return CreateTempBeside(ResolveDestination(destination));
}

void DiscardTempFile(const std::string& temp) {
  // Removed first and unregistered second: an interrupt between the two still finds the file
  // registered.
  RemoveFile(temp);
  UnregisterTempFile(temp);
}

// When this throws for a refused target or a failed move, the temporary has already been
// discarded, so the caller has nothing left to clean up.
void CommitTempFile(const std::string& temp, const std::string& destination) {
  const std::string target = ResolveDestination(destination);
  // What the destination was may have changed while the file was being written.
  if (const std::string problem = NotReplaceable(destination); !problem.empty()) {
    DiscardTempFile(temp);
    throw CommandError("will not write '" + destination + "': " + problem);
  }
  if (const std::string reason = MoveOver(temp, target); !reason.empty()) {
    DiscardTempFile(temp);
    throw CommandError("cannot write '" + destination + "': " + reason);
  }
  UnregisterTempFile(temp);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(SystemPath(a), SystemPath(b), error) && !error;
}

std::string PlaceOf(const std::string& path) {
  std::error_code error;
  // The links are followed first because weakly_canonical resolves only the part of a path that
  // exists, and would leave a link to a missing file under its own name.
  const fs::path canonical = fs::weakly_canonical(SystemPath(ResolveDestination(path)), error);
  return error ? "" : ComparableName(canonical);
}

bool SamePath(const std::string& a, const std::string& b) {
  // Settles files that exist, including two hard links to one file, whose places differ as text.
  // The comparison of places below is for files still to be created.
  if (SameFile(a, b)) return true;
  const std::string placeA = PlaceOf(a);
  // An empty place means unknown, so two unknown places must not count as equal.
  return !placeA.empty() && placeA == PlaceOf(b);
}

std::string PngNameProblem(const std::string& path) {
  if (path.empty()) return "needs a file name";
  std::error_code error;
  if (fs::is_directory(SystemPath(path), error)) return "it is a folder";
  // The case of the extension does not matter, so Panel.PNG passes. A file called just .png is
  // refused, since a leading dot starts a name and not an extension.
  const std::string ext = LowerCase(fs::path(path).extension().string());
  if (ext != ".png") return "only PNG is written; name a .png file";
  return "";
}

void CheckPngDestination(const std::string& path) {
  if (const std::string problem = PngNameProblem(path); !problem.empty())
    throw CommandError("cannot write '" + path + "': " + problem, 2);
  CheckOutputTarget(path);
  std::error_code error;
  if (!fs::is_regular_file(SystemPath(path), error)) return;  // never open a FIFO to look
  std::ifstream in(SystemPath(path), std::ios::binary);
  if (!in) return;  // nothing there (or nothing readable, which the write will report)
  static constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  char head[8] = {};
  in.read(head, sizeof head);
  // Fewer than eight bytes cannot hold the signature, so an existing empty file is refused too.
  if (in.gcount() != sizeof head || std::memcmp(head, kSignature, sizeof head) != 0)
    throw CommandError("will not write over '" + path + "': it is not a PNG picture");
}

namespace {

// The start of a file, at most one byte more than a settings file may hold. Throws CommandError
// with `what` ("cannot read settings from") when it is missing, a folder or unreadable.
std::string ReadHead(const std::string& path, const std::string& what) {
  std::error_code error;
  const fs::file_status status = fs::status(SystemPath(path), error);
  // A folder that may not be searched hides whether the file is there: say so, not "no such".
  if (error && error != std::errc::no_such_file_or_directory)
    throw CommandError(what + " '" + path + "': " + std::strerror(error.value()));
  if (!fs::exists(status)) throw CommandError(what + " '" + path + "': no such file");
  if (fs::is_directory(status)) throw CommandError(what + " '" + path + "': it is a folder");
  // Tested before opening, since opening a FIFO for reading can block until something writes to
  // it.
  if (!fs::is_regular_file(status))
    throw CommandError(what + " '" + path + "': not a regular file");
  std::ifstream in(SystemPath(path), std::ios::binary);
  if (!in) throw CommandError(what + " '" + path + "': " + std::strerror(errno));
  // The extra byte keeps a file over the limit from looking like one that just fits: its content
  // comes out longer than kMaxSettingsFileBytes.
  std::string content(kMaxSettingsFileBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A file shorter than the buffer sets the end and fail bits, which is the normal case here; only
  // bad() marks a real read error.
  if (in.bad()) throw CommandError(what + " '" + path + "': read error");
  content.resize(static_cast<size_t>(in.gcount()));
  return content;
}

}  // namespace

SavedSettings ReadStateFile(const std::string& path) {
  const std::string what = "cannot read settings from";
  const SettingsParseResult parsed = ParseSettings(ReadHead(path, what));
  if (!parsed.ok) throw CommandError(what + " '" + path + "': " + parsed.error);
  return {parsed.chunk, parsed.oversample};
}

void CheckStateFileWritable(const std::string& path) {
  const std::string what = "cannot write settings to";
  if (path.empty()) throw CommandError(what + " an empty file name", 2);
  std::error_code error;
  const fs::path system = SystemPath(path);
  // The second test follows links, so a link to a missing file counts as new and its content is
  // not looked at.
  if (fs::exists(fs::symlink_status(system, error)) && fs::exists(fs::status(system, error))) {
    if (!IsSettingsContent(ReadHead(path, what)))
      throw CommandError("will not write settings over '" + path +
                         "': it is not a Grindl settings file");
  }
  // The folder that matters is the one at the end of the links, where the temporary will be
  // created. A bare name such as my.settings has no parent path and stands for the current folder.
  const fs::path given = SystemPath(ResolveDestination(path));
  const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
  const std::string shown = ShownPath(folder);
  if (!fs::is_directory(folder, error))
    throw CommandError(what + " '" + path + "': " +
                       (fs::exists(folder, error) ? "'" + shown + "' is not a folder"
                                                  : "folder '" + shown + "' does not exist"));
  if (const std::string problem = FolderNotWritable(ShownPath(folder)); !problem.empty())
    throw CommandError(what + " '" + path + "': " + problem);
}

void WriteStateFile(const std::string& path, const SavedSettings& settings) {
  CheckStateFileWritable(path);
  // Formatted before the temporary exists, so a failure here leaves nothing to remove.
  const std::string text = FormatSettings(settings.chunk, settings.oversample);
  const std::string temp = TempPathBeside(path);
  {
    std::ofstream out(SystemPath(temp), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed by hand so that an error in flushing the last bytes shows in the test below, and so
    // that the file is no longer open when it is discarded or renamed.
    out.close();
    if (!out) {
      DiscardTempFile(temp);
      throw CommandError("cannot write settings to '" + path + "'");
    }
  }
  CommitTempFile(temp, path);
}
