// Hosts the spatial engine for measure-spatial-engine.sh: attaches it to
// the codec, switches virtual 7.1 on with the reset layout and the room
// given as the first argument (0 to 4), prints "ready" and waits until its
// standard input closes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/sound/SpatialEngine.h"

int main(int argc, char** argv) {
  const std::uint32_t room = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1;
  aurivo::SpatialEngine engine({AURIVO_HRTF_PLUGIN});
  // The reset layout: gains for 0.8 of a 100-pixel radius, the eight angles.
  aurivo::SpeakerLayout layout;
  layout.on = true;
  layout.gains.fill(0.5f);
  layout.angles = {2.3561925f, 0.7853975f, 1.5707963f, 1.5707963f, 3.1415926f, 0.0f, 3.9269875f, 5.4977825f};
  if (!engine.Attach(0x0A1B, 0x00C2) || !engine.SetSpeakerLayout(layout) || !engine.SetRoomEffect(room)) {
    std::fprintf(stderr, "the spatial engine did not answer\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
