/*
 * Checks the "listen to this device" switch and the restart of the audio service that goes with
 * it. The switch finds the endpoints of a USB device by searching their property strings for its
 * ids, writes the same value to two properties of each match and returns the number of matches.
 * The restart stops the service, waits for it to end, starts it again and reports the failed step
 * as a number. The simulation records writes, starts and pauses, so no real time passes.
 */
#include "sound/Listen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimAudio.h"

namespace aurivo {
namespace {

TEST(Listen, PropertyValueBytes) {
  // The on and off values differ only in bytes 8 and 9.
  EXPECT_EQ(ListenPropertyValue(true),
            (std::array<std::uint8_t, 16>{0x0B, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ListenPropertyValue(false),
            (std::array<std::uint8_t, 16>{0x0B, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Listen, WritesEveryEndpointOfTheDevice) {
  sim::SimCodec codec;
  sim::SimAudio audio(codec);
  audio.endpoints = {
      {u"{0.0.1.00000000}.{a}", {u"{1}.USB\\VID_0ABC&PID_00C2&MI_01\\mic"}},  // upper case only
      {u"{0.0.1.00000000}.{b}", {u"{1}.USB\\VID_0abc&PID_00c2&MI_01\\mic"}},
      {u"{0.0.1.00000000}.{c}", {u"{1}.USB\\VID_0abc&PID_00c2&MI_02\\line"}},
      {u"{0.0.1.00000000}.{d}", {u"abc.c2 at the start does not count: c2"}},
      {u"{0.0.1.00000000}.{e}", {}},
      {u"{0.0.1.00000000}.{f}", {u"x" + std::u16string(200, u'c') + u"abc"}},
  };
  // Only {b} and {c} match. The search is case-sensitive and wants lower-case hex digits, and a
  // vendor id at the very start of a string, as in {d}, is not accepted.
  EXPECT_EQ(SetListenProperties(*audio.MakeListenSwitch(), true, 0x0ABC, 0x00C2), 2u);
  EXPECT_EQ(audio.endpoints[u"{0.0.1.00000000}.{a}"].writes, 0u);
  EXPECT_EQ(audio.endpoints[u"{0.0.1.00000000}.{b}"].listen1, ListenPropertyValue(true));
  // Both properties must carry the same value, yet they count as one write and one log line for
  // the endpoint.
  EXPECT_EQ(audio.endpoints[u"{0.0.1.00000000}.{b}"].listen4, ListenPropertyValue(true));
  EXPECT_EQ(audio.endpoints[u"{0.0.1.00000000}.{c}"].writes, 1u);
  EXPECT_EQ(audio.endpoints[u"{0.0.1.00000000}.{d}"].writes, 0u);
  EXPECT_EQ(audio.endpoints[u"{0.0.1.00000000}.{f}"].writes, 0u) << "too long to read";
  EXPECT_EQ(codec.wireLog(), (std::vector<std::string>{"listen 1", "listen 1"}));
}

TEST(Listen, RestartsTheAudioService) {
  struct Case {
    const char* name;
    bool exists, running, refusesStop;
    unsigned queriesToStop;
    bool refusesStart;
    std::uint32_t result;
    unsigned starts;
    unsigned pausedMs;
  };
  // The result is 0 for success, 1 if the stop is refused, 2 if the service does not end in time
  // and 3 if it cannot be started, which includes a service that does not exist. Waiting is given
  // up after 100000 ms of pauses. A service that is already stopped needs no stop and is simply
  // started.
  for (const Case& c : {Case{"running", true, true, false, 3, false, 0, 1, 200},
                        Case{"stops at once", true, true, false, 0, false, 0, 1, 0},
                        Case{"already stopped", true, false, false, 3, false, 0, 1, 0},
                        Case{"stop refused", true, true, true, 3, false, 1, 0, 0},
                        Case{"never stops", true, true, false, 5000, false, 2, 0, 100000},
                        Case{"start refused", true, false, false, 0, true, 3, 0, 0},
                        Case{"no service", false, false, false, 0, false, 3, 0, 0}}) {
    sim::SimCodec codec;
    sim::SimAudio audio(codec);
    audio.serviceExists = c.exists;
    audio.serviceRunning = c.running;
    audio.serviceRefusesStop = c.refusesStop;
    audio.serviceQueriesToStop = c.queriesToStop;
    audio.serviceRefusesStart = c.refusesStart;
    // A failed stop must end the sequence before any start, which is why starts is 0 for results 1
    // and 2.
    EXPECT_EQ(RestartAudioService(*audio.MakeListenSwitch()), c.result) << c.name;
    EXPECT_EQ(audio.serviceStarts, c.starts) << c.name;
    EXPECT_EQ(audio.servicePausedMs, c.pausedMs) << c.name;
    // The log gets a line only for a start that succeeded, so its size equals the number of
    // starts.
    EXPECT_EQ(codec.wireLog().size(), c.starts) << c.name;
    if (c.starts == 1) {
      EXPECT_EQ(codec.wireLog()[0], "audiosrv restart") << c.name;
    }
  }
}

}  // namespace
}  // namespace aurivo
