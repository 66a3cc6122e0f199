// Temporary files removed when the tool is interrupted (SIGINT, SIGTERM, SIGHUP).
//
// While at least one temporary file is registered, a handler is installed for those signals: it
// removes every registered file (unlink is async-signal-safe), puts back the handler that was
// there before and raises the signal again, so the process ends as it would have (the shell
// reports 128 + the signal's number) or the earlier handler runs. With no file registered the
// earlier handlers are in place. Register and Unregister may be called from any thread.
#pragma once

#include <string>

void RegisterTempFile(const std::string& path);
// Forgets the path (after it was renamed into place or removed).
void UnregisterTempFile(const std::string& path);
