// The spatial engine on its own for soak.sh: attaches it to the codec with
// virtual 7.1 on, then takes one request a line on standard input and
// answers each with "ok" or "failed" on standard output:
//   room N        the room effect N (0 to 4)
//   attach        attach to the codec again (after the sound server came back)
// Ends when standard input closes.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/linux/sound/SpatialEngine.h"

namespace {

aurivo::SpeakerLayout ResetLayout() {
  // The reset layout: gains for 0.8 of a 100-pixel radius, the eight angles.
  aurivo::SpeakerLayout layout;
  layout.on = true;
  layout.gains.fill(0.5f);
  layout.angles = {2.3561925f, 0.7853975f, 1.5707963f, 1.5707963f, 3.1415926f, 0.0f, 3.9269875f, 5.4977825f};
  return layout;
}

}  // namespace

int main() {
  aurivo::SpatialEngine engine(aurivo::SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
  const bool attached = engine.Attach(0x0A1B, 0x00C2) && engine.SetSpeakerLayout(ResetLayout());
  std::printf("%s\n", attached ? "ready" : "failed");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    bool done = false;
    if (line.rfind("room ", 0) == 0) {
      done = engine.SetRoomEffect(static_cast<std::uint32_t>(std::strtoul(line.c_str() + 5, nullptr, 10)));
    } else if (line == "attach") {
      done = engine.Attach(0x0A1B, 0x00C2) && engine.SetSpeakerLayout(ResetLayout());
    }
    std::printf("%s\n", done ? "ok" : "failed");
    std::fflush(stdout);
  }
  return 0;
}
