// The feature commands: each changes the sound settings first, then, when
// the device opens, writes the affected codec registers one byte at a time
// and ends with the idle report (the room effect goes to the driver
// instead). A failed write never rolls a setting back. Commands return 0,
// or the step that failed: 1 no device, 2 a register read, 3 a register
// write, 4 the idle report, 5 a 3D value out of range.
#pragma once

#include <cstdint>

#include "device/DeviceDiscovery.h"
#include "device/DriverChannel.h"
#include "platform/api/HidBus.h"
#include "skin/EqSliders.h"
#include "skin/SkinnedWindow.h"
#include "sound/SoundSettings.h"

namespace aurivo {

// Codec registers.
inline constexpr std::uint16_t kDspControl = 0x100;
inline constexpr std::uint16_t kEqBandLow1 = 0x120;
inline constexpr std::uint16_t kEqControl = 0x129;
inline constexpr std::uint16_t kD3Control = 0x18A;
inline constexpr std::uint16_t kD3Left = 0x18B;
inline constexpr std::uint16_t kD3Right = 0x18C;

enum CommandResult : std::uint32_t {
  kCommandDone = 0,
  kCommandNoDevice = 1,
  kCommandReadFailed = 2,
  kCommandWriteFailed = 3,
  kCommandIdleFailed = 4,
  kCommandValueOutOfRange = 5,
};

// What the commands act on. The window is there for the pictures some
// commands redraw and the knobs they have the look (skin/EqSliders) place;
// the commands take their values from the settings or their arguments,
// never from a knob's place (the EQ reset asks the look for it).
struct SoundContext {
  HidBus& hid;
  DriverChannel& driver;
  ActiveDevice& device;
  SoundSettings& settings;
  SkinnedWindow& window;
};

// Register blocks, inside a command's open handle.
std::uint32_t WriteEqBlock(HidDevice& device, const EqPresetRecord& record);
std::uint32_t Write3DBlock(HidDevice& device, const D3ParamRecord& params);
std::uint32_t Write3DPair(HidDevice& device, std::uint16_t address, std::uint8_t alpha, std::uint8_t beta);

std::uint32_t ApplyEqEnable(SoundContext& context, std::uint32_t enabled);
std::uint32_t ApplyEq3DFlag(SoundContext& context, std::uint32_t value);
std::uint32_t ApplyProcessingEnable(SoundContext& context, std::uint32_t on);
std::uint32_t Apply3DEnable(SoundContext& context, std::uint32_t on);
// Band n (0 for 60 Hz; any other n does nothing) takes code: the record
// first, then the equaliser switch (ApplyEqEnable), then, while
// synchronised, the band's two bytes (the 12 kHz band's high nibble
// merged into the EQ control register).
std::uint32_t ApplyEqBand(SoundContext& context, int band, std::uint16_t code);
std::uint32_t RecallPreset(SoundContext& context, int preset);
void StorePresetSlot(SoundContext& context, int slot);
// The commands below also redraw pictures; a picture that cannot be loaded
// ends them with its error (the device part that follows is not run).
// ShowPreset makes slot (0..3) the current record, places the band knobs
// for it and redraws EQ-EN. ResetEq puts the current preset back to flat
// and sends each band from the code its placed knob stands for.
Outcome ShowPreset(SoundContext& context, int slot);
Outcome ResetEq(SoundContext& context);
std::uint32_t ApplyFbm(SoundContext& context, std::uint32_t on);
// One side of the 3D effect takes alpha and beta, then Send3DParams sends
// both sides. A value above 15 is kept in the settings, but the send ends
// at its pair, which is not written (kCommandValueOutOfRange).
std::uint32_t Apply3DLeft(SoundContext& context, std::uint8_t alpha, std::uint8_t beta);
std::uint32_t Apply3DRight(SoundContext& context, std::uint8_t alpha, std::uint8_t beta);
// What a 3D slider drag sends once its side is set: the FBM bit, then
// the left and right alpha/beta pairs, from D3Params (while synchronised).
std::uint32_t Send3DParams(SoundContext& context);
// Places the four 3D knobs for D3Params and writes their value labels.
void Show3DParams(SoundContext& context);
Outcome Reset3D(SoundContext& context);
std::uint32_t ApplyLed(SoundContext& context, std::int32_t on);
Outcome ApplyRoomEffect(SoundContext& context, std::int32_t effect);

// Start-up: the presets, the 3D effect and the effects at their defaults.
Outcome InitEqPresets(SoundContext& context);
void Init3D(SoundContext& context);
Outcome InitEffects(SoundContext& context);

}  // namespace aurivo
