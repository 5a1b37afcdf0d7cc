#pragma once
// Starting other programs of the installation: by their path as given (no
// PATH search, no shell), in a chosen current folder, with no descriptor of
// ours beyond standard input, output and error.
#include <string>
#include <vector>

namespace ChildProcess {

// Starts path with args (argv[1]...) in its own session and does not wait.
// False when it could not be started.
bool StartDetached(const std::string& path, const std::vector<std::string>& args, const std::string& cwd);
// Runs path with args in cwd and waits for it: its exit code, 128 + the signal
// that ended it, or -1 when it could not be started.
int RunAndWait(const std::string& path, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace ChildProcess
