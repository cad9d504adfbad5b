// Every user-visible sound setting, with its start values, and the records
// the equaliser presets and the 3D effect are kept in.
#pragma once

#include <array>
#include <cstdint>

namespace aurivo {

inline constexpr int kBandCount = 5;
inline constexpr std::uint16_t kDefaultBandCode = 1024;

// The current equaliser record: five 12-bit band codes (60 Hz first) and
// the flags of the EQ control register.
struct EqPresetRecord {
  std::array<std::uint16_t, kBandCount> Bands{kDefaultBandCode, kDefaultBandCode, kDefaultBandCode, kDefaultBandCode,
                                              kDefaultBandCode};
  std::uint32_t Bypass = 1;    // 1: the equaliser is off in the codec
  std::uint32_t Flag5 = 1;     // bit 5 of the EQ control register
  std::uint32_t Flag6 = 1;     // bit 6
  std::uint32_t D3Flag = 0;    // bit 4: kept equal to D3Enabled
  std::uint8_t Extra = 0;      // stored in a slot, never sent
  std::uint32_t LastSlot = 1;  // 1 for slot S4
};

// The default record: flat, bypassed, Flag5 and Flag6 set.
inline constexpr EqPresetRecord kDefaultEqRecord{};

// The 3D effect's FBM copy and its four 4-bit parameters.
struct D3ParamRecord {
  std::uint32_t Fbm = 1;
  std::uint8_t LeftAlpha = 0;
  std::uint8_t LeftBeta = 0;
  std::uint8_t RightAlpha = 0;
  std::uint8_t RightBeta = 0;
};

// Where one speaker's picture sits relative to the field's centre.
struct SpeakerPolarRecord {
  float Angle = 0.0f;     // radians, counter-clockwise from the right
  double Distance = 0.0;  // pixels
};

inline constexpr int kSpeakerCount = 8;

// The 2048-byte image of the codec's configuration memory; preset Sn
// occupies the 16 bytes at 0x100 + 16 x (n - 1).
using ConfigImageBytes = std::array<std::uint8_t, 2048>;
inline constexpr std::size_t kPresetSlotOffset = 0x100;
inline constexpr std::size_t kPresetSlotBytes = 16;

// The codec's default configuration block; bytes 161, 231 and 232 give
// the 3D defaults (FBM on; alpha 10 and beta 3 on both sides).
extern const std::array<std::uint8_t, 256> DefaultConfigBlock;

struct SoundSettings {
  std::uint32_t EqEnabled = 0;
  std::uint32_t D3Enabled = 0;
  std::uint32_t FbmOn = 1;
  D3ParamRecord D3Params{};
  std::int32_t CurrentPreset = 1;  // 1..4
  EqPresetRecord EqRecord{};
  ConfigImageBytes ConfigImage{};
  std::int32_t CurrentEffect = 1;  // 1 Nothing, 2 Theater, 3 Bathroom, 4 Living room, 5 StoneGallery
  std::uint32_t VirtualEnabled = 0;
  std::uint32_t RotateClockwise = 0;
  std::uint32_t RotateCounterclockwise = 0;
  std::array<SpeakerPolarRecord, kSpeakerCount> SpeakerPolar{};
  std::int32_t LedOn = 1;
  std::uint32_t MicBoostOn = 0;
  std::uint32_t MicMuteOn = 0;
  std::uint32_t MicVolumePercent = 0;
  std::uint32_t ProfileSaving = 0;
};

// The 3D parameters the default configuration block gives.
D3ParamRecord DefaultD3Params();

// Packs record into slot (0..3) of image, and unpacks it again.
void PackPresetSlot(const EqPresetRecord& record, int slot, ConfigImageBytes& image);
EqPresetRecord UnpackPresetSlot(const ConfigImageBytes& image, int slot);

}  // namespace aurivo
