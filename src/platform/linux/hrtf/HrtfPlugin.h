// The LADSPA plugin "aurivo_binaural" (aurivo_hrtf.so): eight speaker
// inputs rendered to two ears by BinauralRenderer.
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

inline constexpr char kDefaultSofaPath[] = "/usr/share/libmysofa/default.sofa";
inline constexpr char kBundledSofaName[] = "aurivo_hrtf.sofa";

}  // namespace aurivo::hrtf
