// The impulse responses of the four rooms (Theater, Bathroom, Living room,
// StoneGallery), made by the program: the direct sound, the room's early
// reflections and a decaying diffuse tail, different for the two ears.
// The spatial engine writes them as WAV files for PipeWire's convolver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aurivo {

inline constexpr std::uint32_t kRoomCount = 4;  // effect numbers 1 to 4
inline constexpr std::uint32_t kRoomResponseRate = 48000;

// Interleaved stereo at kRoomResponseRate; empty for an effect number
// that is not a room (0 or above 4). The same effect always gives the
// same samples.
std::vector<float> MakeRoomResponse(std::uint32_t effect);

// Writes interleaved stereo float samples as a WAV file (IEEE float);
// false when the file cannot be written.
bool WriteStereoWav(const std::string& path, const std::vector<float>& samples, std::uint32_t rate);

}  // namespace aurivo
