// The scenario runner: the whole program on the headless window host and
// the simulated codec, driven by a script of presses, pointer moves, menu
// picks, plug and unplug, timer ticks and wave-in buffers. Its output is
// exactly what the script's print commands write, so a run can be
// compared with an expected file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Tool.h"

namespace aurivo::tool {

// aurivo-tool scenario SCRIPT [--program-folder DIR] [--appdata DIR]
// [--userprofile DIR]. Exit status 0, or 2 for a script error (named by
// its line on err) or bad arguments; the run stops at the first error.
int RunScenario(const std::vector<std::u16string>& arguments, std::ostream& out, std::ostream& err, Services& services);

}  // namespace aurivo::tool
