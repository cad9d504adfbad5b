// What aurivoctl makes of its command line, on every system: the request
// line it sends (a relative FILE made absolute, since the running copy has
// a working folder of its own), whether JSON is wanted, or the bad word.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/api/ControlRequests.h"

namespace aurivo::ctl {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;  // no copy runs, or the request was refused
inline constexpr int kExitUsage = 2;

inline constexpr char kUsage[] =
    "usage: aurivoctl [--json] REQUEST [ARGS]\n"
    "requests: status | watch | eq on|off | 3d on|off | preset 1..4 |\n"
    "          band 60|300|1200|3600|12000 CODE | effect none|theater|bathroom|living-room|stone-gallery |\n"
    "          virtual on|off | rotate cw|ccw|off | led on|off | mic-volume 0..100 | mic-mute on|off |\n"
    "          mic-boost on|off | reset eq|virtual | load FILE | save FILE | show | hide | quit\n";

struct CommandLine {
  bool help = false;
  bool json = false;
  std::string line;   // the request as sent
  std::string word;   // its first word
  std::string error;  // bad usage, naming the bad word; the rest is then unset
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& workingFolder);

// For --help prints the usage on standard output, for bad usage the error
// and the usage on standard error, and gives the exit status; nothing when
// the request is to be sent.
std::optional<int> AnswerWithoutSending(const CommandLine& command);

// One line for watch: the text status's lines that differ from before,
// joined by "; " (the whole status the first time), or the JSON object.
std::string WatchLine(const ControlStatus* before, const ControlStatus& now, bool json);

}  // namespace aurivo::ctl
