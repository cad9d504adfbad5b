// The impulse responses of the four rooms (Theater, Bathroom, Living room,
// StoneGallery), made by the program: the direct sound, the room's early
// reflections and a decaying diffuse tail, different for the two ears.
// The room plugin (RoomMixer) convolves with them.
#pragma once

#include <cstdint>
#include <vector>

namespace aurivo::hrtf {

inline constexpr std::uint32_t kRoomCount = 4;  // effect numbers 1 to 4

// Interleaved stereo (left ear, right ear) at `rate` frames per second;
// empty for an effect number that is not a room (0 or above 4) and for a
// rate outside 8 to 384 kHz. The same effect and rate always give the
// same samples.
std::vector<float> MakeRoomResponse(std::uint32_t effect, float rate);

}  // namespace aurivo::hrtf
