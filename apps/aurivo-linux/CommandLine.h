// The Linux program's command line, read before anything else runs (no
// display, bus or device is looked at for a line that is wrong).
#pragma once

#include <string>
#include <vector>

namespace aurivo {

// The usage text `aurivo --help` prints.
extern const char kUsage[];

enum class Command { kRun, kHelp, kVersion, kQuit, kAutostartOn, kAutostartOff };

// How the program runs: on the simulated codec or the real device.
struct RunOptions {
  bool simulate = false;
  bool unplugged = false;
  std::string wireLog;

  bool operator==(const RunOptions&) const = default;
};

struct CommandLine {
  Command command = Command::kRun;
  RunOptions run;
  // Bad usage: what is wrong, naming the argument (empty when the line is
  // good).
  std::string error;
};

// Reads arguments (the program's name first). simulateByEnvironment is
// AURIVO_SIMULATE=1, which stands for --simulate.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool simulateByEnvironment);

}  // namespace aurivo
