#pragma once
// Processes of the operator's own session, for the log-off.
#include <QString>
#include <sys/types.h>
#include <vector>

namespace sys {

// The file name (without folder) of the running executable.
QString currentExecutableName();

// Processes whose executable file name, or full executable path, equals
// `name` ignoring case, and that run as the same user and in the same session
// as this process (this process included when it matches). Ascending pids.
std::vector<pid_t> processesNamed(const QString& name);

// Sends SIGTERM to each of processesNamed(name), this process last. Returns
// whether the last signal was delivered (false when none matched).
bool terminateProcesses(const QString& name);

}  // namespace sys
