// Temporary files removed when the tool is interrupted: one interface, the signals on Linux
// (cli/posix/InterruptCleanupPosix.cpp), the console control handler on Windows
// (cli/win/InterruptCleanupWin.cpp).
//
// Linux (SIGINT, SIGTERM, SIGHUP): while at least one temporary file is registered, a handler is installed for those signals: it
// removes every registered file (unlink is async-signal-safe), puts back the handler that was
// there before and raises the signal again, so the process ends as it would have (the shell
// reports 128 + the signal's number) or the earlier handler runs. A signal that was ignored when
// the handler would be installed (nohup, a script's background job) stays ignored: the user asked
// for the work to go on through it. While files are registered SIGXFSZ is ignored too, so that
// a file size limit (ulimit -f) makes the write fail with EFBIG and the ordinary error handling
// removes the file, instead of killing the process and leaving it. With no file registered the
// earlier dispositions are in place. There is no limit on how many files can be registered at
// once. Register and Unregister may be called from any thread.
//
// Windows (Ctrl-C, Ctrl-Break, the console closing): a file cannot be removed while a writer
// holds it open, so the handler only asks the writers to stop; each sees it at its next block
// (ThrowIfInterrupted), closes its file and removes it through the ordinary error path, and the
// handler, once no file is registered any more, ends the process with status 130 as a shell
// reports an interrupted program on Linux. A process that is killed outright (taskkill /F) runs
// no handler at all; its temporary file stays behind, hidden.
#pragma once

#include <functional>
#include <string>

void RegisterTempFile(const std::string& path);
// Makes a temporary file with `create` (which returns its path or throws) and registers it as one
// step: on Linux the signals above are held off the calling thread from before the file exists
// until it is registered, so that an interrupt in between cannot leave it behind.
std::string CreateRegisteredTempFile(const std::function<std::string()>& create);
// Forgets the path (after it was renamed into place or removed).
void UnregisterTempFile(const std::string& path);
// Between blocks of a long write: throws CommandError (status 130) when the user has asked the
// tool to stop and the writer must give up its file. Never throws on Linux, where the signal
// handler has already ended the process.
void ThrowIfInterrupted();
