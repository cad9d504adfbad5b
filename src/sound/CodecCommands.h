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

// What the commands act on.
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
std::uint32_t ApplyEqBand(SoundContext& context, int sliderTag);
std::uint32_t RecallPreset(SoundContext& context, int preset);
void StorePresetSlot(SoundContext& context, int slot);
// The commands below also redraw pictures; a picture that cannot be loaded
// ends them with its error (the device part that follows is not run).
Outcome ShowPreset(SoundContext& context, int slot);
Outcome ResetEq(SoundContext& context);
std::uint32_t ApplyFbm(SoundContext& context, std::uint32_t on);
std::uint32_t Apply3DLeft(SoundContext& context);
std::uint32_t Apply3DRight(SoundContext& context);
// What a 3D slider drag sends once its side is read: the FBM bit, then
// the left and right alpha/beta pairs, from D3Params (while synchronised).
std::uint32_t Send3DParams(SoundContext& context);
// Places the four 3D sliders at the places of D3Params and writes their
// value labels.
void Show3DParams(SoundContext& context);
Outcome Reset3D(SoundContext& context);
std::uint32_t ApplyLed(SoundContext& context, std::int32_t on);
Outcome ApplyRoomEffect(SoundContext& context, std::int32_t effect);

// Start-up: the presets, the 3D effect and the effects at their defaults.
Outcome InitEqPresets(SoundContext& context);
void Init3D(SoundContext& context);
Outcome InitEffects(SoundContext& context);

}  // namespace aurivo
