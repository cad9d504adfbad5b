/*
 * Turns the argument list into one CommandLine value without acting on it. Help is looked for
 * first, then the commands that must come first on the line, and whatever remains is read as
 * options for a normal run. Each path returns a fresh value, and a non-empty error marks a
 * rejected line.
 */
#include "CommandLine.h"

#include <cstddef>

namespace aurivo {

const char kUsage[] =
    "usage: aurivo [--simulate [--unplugged] [--wire-log FILE]]\n"
    "       aurivo --quit\n"
    "       aurivo --autostart on|off\n"
    "       aurivo --version\n"
    "       aurivo --help\n"
    "\n"
    "  --simulate          run on the simulated codec (also AURIVO_SIMULATE=1)\n"
    "  --unplugged         ... with the simulated codec not plugged in\n"
    "  --wire-log FILE     ... appending the simulated codec's wire log to FILE\n"
    "  --quit              close the running copy, its profile saved\n"
    "  --autostart on|off  start (or no longer start) Aurivo at sign-in\n"
    "  --version           print the version\n"
    "  -h, --help          print this text\n";

namespace {

// The command stays kRun in a rejected line, so a caller must test error before it looks at
// command.
CommandLine Bad(std::string error) {
  CommandLine line;
  line.error = std::move(error);
  return line;
}

// A command that stands alone on the line.
CommandLine Alone(const std::vector<std::string>& arguments, Command command) {
  if (arguments.size() != 2) return Bad(arguments[1] + " takes no other argument");
  CommandLine line;
  line.command = command;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool simulateByEnvironment) {
  // Help wins wherever it stands, even on a line that is otherwise wrong: "--wire-log --help" asks
  // for help and names no file.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--help" || arguments[i] == "-h") {
      CommandLine line;
      line.command = Command::kHelp;
      return line;
    }
  }
  if (arguments.size() >= 2) {
    const std::string& first = arguments[1];
    if (first == "--version") return Alone(arguments, Command::kVersion);
    if (first == "--quit") return Alone(arguments, Command::kQuit);
    if (first == "--autostart") {
      if (arguments.size() != 3 || (arguments[2] != "on" && arguments[2] != "off")) {
        return Bad("--autostart takes one argument, on or off");
      }
      CommandLine line;
      line.command = arguments[2] == "on" ? Command::kAutostartOn : Command::kAutostartOff;
      return line;
    }
  }

  CommandLine line;
  RunOptions& run = line.run;
  // The environment only sets the starting value; no option turns simulation off again.
  run.simulate = simulateByEnvironment;
  bool simulationOnly = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--simulate") {
      run.simulate = true;
    } else if (argument == "--unplugged") {
      run.unplugged = true;
      simulationOnly = true;
    } else if (argument == "--wire-log") {
      // The next argument is taken as the file name even if it looks like an option. "--wire-log
      // --simulate" names a file "--simulate" and leaves simulation as the environment set it.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) return Bad("--wire-log needs a file name");
      run.wireLog = arguments[++i];
      simulationOnly = true;
    } else if (argument == "--version" || argument == "--quit" || argument == "--autostart") {
      return Bad(argument + " takes no other argument");
    } else if (!argument.empty() && argument[0] == '-') {
      return Bad("unknown option '" + argument + "'");
    } else {
      return Bad("unexpected argument '" + argument + "'");
    }
  }
  // Tested after the loop so that order does not matter: "--unplugged --simulate" is accepted, and
  // so is "--unplugged" alone when the environment asks for simulation.
  if (simulationOnly && !run.simulate) return Bad("--unplugged and --wire-log work only with --simulate");
  return line;
}

}  // namespace aurivo
