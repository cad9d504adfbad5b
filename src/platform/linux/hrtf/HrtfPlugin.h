// The LADSPA plugins of aurivo_hrtf.so.
//
// "aurivo_binaural": eight speaker inputs rendered to two ears by
// BinauralRenderer.
//
// Ports, in order:
//   0-7    "In L" "In R" "In C" "In SUB" "In LS" "In RS" "In LB" "In RB"
//   8-9    "Out L" "Out R"
//   10     "Enable"       1: binaural, 0: plain stereo downmix
//   11-18  "Azimuth 1".."Azimuth 8"   degrees, 0 ahead, positive to the left
//   19-26  "Gain 1".."Gain 8"         linear
// Speaker n is the n-th of L, R, C, SUB, LS, RS, LB, RB.
//
// The responses come from the SOFA set "aurivo_hrtf.sofa" beside the
// plugin when there is one, else from libmysofa's default set.
#pragma once

#include <cstddef>

namespace aurivo::hrtf {

inline constexpr unsigned long kPluginId = 0x41B1;  // LADSPA unique ID
inline constexpr char kPluginLabel[] = "aurivo_binaural";

inline constexpr unsigned long kPortFirstInput = 0;
inline constexpr unsigned long kPortOutLeft = 8;
inline constexpr unsigned long kPortOutRight = 9;
inline constexpr unsigned long kPortEnable = 10;
inline constexpr unsigned long kPortFirstAzimuth = 11;
inline constexpr unsigned long kPortFirstGain = 19;
inline constexpr unsigned long kPortCount = 27;

// "aurivo_room": the room effect for two ears (RoomMixer), the room chosen
// live and crossfaded over kRoomFadeSeconds.
//
// Ports, in order:
//   0-1    "In L" "In R"
//   2-3    "Out L" "Out R"
//   4      "Room"   0 none, 1 Theater, 2 Bathroom, 3 Living room, 4 StoneGallery;
//                   another value keeps the room that plays
inline constexpr unsigned long kRoomPluginId = 0x41B2;
inline constexpr char kRoomPluginLabel[] = "aurivo_room";
inline constexpr unsigned long kRoomPortInLeft = 0;
inline constexpr unsigned long kRoomPortInRight = 1;
inline constexpr unsigned long kRoomPortOutLeft = 2;
inline constexpr unsigned long kRoomPortOutRight = 3;
inline constexpr unsigned long kRoomPortRoom = 4;
inline constexpr unsigned long kRoomPortCount = 5;
inline constexpr double kRoomFadeSeconds = 0.005;
// The rate whose rooms are prepared when the plugin is looked up.
inline constexpr unsigned long kPreparedRoomRate = 48000;
// A room coming in first takes this much of the recent input: more than
// the latest distinct reflection of any room (170 ms).
inline constexpr double kRoomPrimeSeconds = 0.2;

inline constexpr char kDefaultSofaPath[] = "/usr/share/libmysofa/default.sofa";
inline constexpr char kBundledSofaName[] = "aurivo_hrtf.sofa";

}  // namespace aurivo::hrtf
