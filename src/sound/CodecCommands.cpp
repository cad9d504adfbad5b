/*
 * Changes sound settings and carries them to the codec over HID. Device commands pass their steps
 * to RunCommand, which opens the device, runs them and sends the idle report; the steps share
 * small register helpers that turn a failure into a result code. A setting is updated before its
 * registers are written, so it holds the requested state even when the device is absent. Commands
 * that return an Outcome report picture errors through it, not device failures.
 */
#include "sound/CodecCommands.h"

#include <algorithm>

#include "device/HidChannel.h"
#include "skin/PictureButtons.h"

namespace aurivo {

namespace {

std::unique_ptr<HidDevice> OpenCodec(HidBus& hid, const ActiveDevice& device) { return OpenDeviceInUse(hid, device); }

bool Synchronised(const SoundContext& context) { return context.device.SyncOn == 1; }

std::uint32_t Write(HidDevice& device, std::uint16_t address, std::uint8_t value) {
  return WriteCodecRegister(device, address, value) == 0 ? kCommandDone : kCommandWriteFailed;
}

// Reads a register, keeps the bits of keep, adds set, writes it back.
std::uint32_t ReadModifyWrite(HidDevice& device, std::uint16_t address, std::uint8_t keep, std::uint8_t set) {
  std::uint8_t value = 0;
  if (ReadCodecRegister(device, address, value) != 0) return kCommandReadFailed;
  return Write(device, address, static_cast<std::uint8_t>((value & keep) | set));
}

std::uint32_t SetBit(HidDevice& device, std::uint16_t address, int bit, std::uint32_t on) {
  // Bit 7, for example, gives the mask 0x80 and keeps 0x7F, so the other seven bits go back as
  // they were read.
  const auto mask = static_cast<std::uint8_t>(1u << bit);
  return ReadModifyWrite(device, address, static_cast<std::uint8_t>(~mask), on != 0 ? mask : 0);
}

std::uint32_t Idle(HidDevice& device) { return SendIdleReport(device) == 0 ? kCommandDone : kCommandIdleFailed; }

// Runs steps on the opened device, then the idle report; a failed step
// ends the command without it.
template <typename Steps>
std::uint32_t RunCommand(HidBus& hid, const ActiveDevice& activeDevice, Steps steps) {
  std::unique_ptr<HidDevice> device = OpenCodec(hid, activeDevice);
  if (!device) return kCommandNoDevice;
  const std::uint32_t result = steps(*device);
  if (result != kCommandDone) return result;
  return Idle(*device);
}

}  // namespace

static_assert(kBandCount == kBandSliderCount, "one knob per equaliser band");

// Sends the record as ten single-byte writes from 0x120 to 0x129. Each 12-bit code is split low
// byte first, so 0x5A3 goes out as 0xA3 then 0x05; band 3 lands at 0x126 and 0x127. A failure
// stops the block, leaving the registers already written at their new values.
std::uint32_t WriteEqBlock(HidDevice& device, const EqPresetRecord& record) {
  for (int band = 0; band < 4; ++band) {
    const std::uint16_t code = record.Bands[band];
    const auto address = static_cast<std::uint16_t>(kEqBandLow1 + 2 * band);
    if (Write(device, address, static_cast<std::uint8_t>(code & 0xFF)) != kCommandDone) return kCommandWriteFailed;
    if (Write(device, static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>((code >> 8) & 0x0F)) !=
        kCommandDone) {
      return kCommandWriteFailed;
    }
  }
  // The last band's low byte sits just below the control register, and its upper four bits share
  // that register with the flags. The register is written whole, not merged: upper bits 0x5 with
  // D3Flag and Bypass set give 0x95.
  const std::uint16_t band5 = record.Bands[4];
  if (Write(device, kEqControl - 1, static_cast<std::uint8_t>(band5 & 0xFF)) != kCommandDone) {
    return kCommandWriteFailed;
  }
  const auto control = static_cast<std::uint8_t>(((band5 >> 8) & 0x0F) | (record.D3Flag != 0 ? 0x10 : 0) |
                                                 (record.Flag5 != 0 ? 0x20 : 0) | (record.Flag6 != 0 ? 0x40 : 0) |
                                                 (record.Bypass != 0 ? 0x80 : 0));
  return Write(device, kEqControl, control);
}

std::uint32_t Write3DBlock(HidDevice& device, const D3ParamRecord& params) {
  if (const std::uint32_t result = SetBit(device, kD3Control, 0, params.Fbm); result != kCommandDone) return result;
  // Alpha fills the upper four bits and beta the lower, so 3 and 10 give 0x3A. Values above 15 are
  // cut to four bits here, whereas Write3DPair refuses them.
  if (Write(device, kD3Left, static_cast<std::uint8_t>((params.LeftAlpha * 16 + (params.LeftBeta & 0x0F)) & 0xFF)) !=
      kCommandDone) {
    return kCommandWriteFailed;
  }
  return Write(device, kD3Right,
               static_cast<std::uint8_t>((params.RightAlpha * 16 + (params.RightBeta & 0x0F)) & 0xFF));
}

std::uint32_t Write3DPair(HidDevice& device, std::uint16_t address, std::uint8_t alpha, std::uint8_t beta) {
  // Checked before packing because a beta of 16 would otherwise carry into alpha.
  if (alpha > 15 || beta > 15) return kCommandValueOutOfRange;
  return Write(device, address, static_cast<std::uint8_t>(alpha * 16 + beta));
}

std::uint32_t ApplyEqEnable(SoundContext& context, std::uint32_t enabled) {
  // The stored flag is the inverse of the argument: enabling clears Bypass, which is bit 7 as in
  // WriteEqBlock. Without synchronisation the register is left alone, yet the device is still
  // opened and sent the idle report.
  context.settings.EqRecord.Bypass = enabled == 0 ? 1 : 0;
  const std::uint32_t bypass = context.settings.EqRecord.Bypass;
  return RunCommand(context.hid, context.device, [&](HidDevice& device) {
    return Synchronised(context) ? SetBit(device, kEqControl, 7, bypass) : kCommandDone;
  });
}

std::uint32_t ApplyEq3DFlag(SoundContext& context, std::uint32_t value) {
  context.settings.EqRecord.D3Flag = value;
  return RunCommand(context.hid, context.device, [&](HidDevice& device) {
    return Synchronised(context) ? SetBit(device, kEqControl, 4, value) : kCommandDone;
  });
}

std::uint32_t ApplyProcessingEnable(SoundContext& context, std::uint32_t on) {
  return RunCommand(context.hid, context.device, [&](HidDevice& device) -> std::uint32_t {
    // Exactly 1 switches on; any other value takes the off path. On sets bit 2 first and then
    // sends the whole equaliser record, and neither path looks at synchronisation.
    if (on == 1) {
      if (const std::uint32_t result = SetBit(device, kDspControl, 2, 1); result != kCommandDone) return result;
      return WriteEqBlock(device, context.settings.EqRecord);
    }
    if (!context.device.presence) return kCommandDone;
    return ReadModifyWrite(device, kDspControl, 0xFB, 0);
  });
}

std::uint32_t Apply3DEnable(SoundContext& context, std::uint32_t on) {
  return RunCommand(context.hid, context.device, [&](HidDevice& device) -> std::uint32_t {
    if (on == 1) {
      // Bit 6 goes first, then the block, whose first step merges the FBM bit into the same
      // register by read-modify-write and so keeps bit 6.
      if (const std::uint32_t result = SetBit(device, kD3Control, 6, 1); result != kCommandDone) return result;
      return Write3DBlock(device, context.settings.D3Params);
    }
    // Off keeps only bit 2, the FBM bit included being cleared.
    if (!context.device.presence) return kCommandDone;
    return ReadModifyWrite(device, kD3Control, 0x04, 0);
  });
}

std::uint32_t ApplyEqBand(SoundContext& context, int band, std::uint16_t code) {
  if (band < 0 || band >= kBandCount) return kCommandDone;
  context.settings.EqRecord.Bands[static_cast<std::size_t>(band)] = code;
  // This opens and releases its own handle before the one below. Its result is dropped, so the
  // band's own bytes are tried even if the switch failed.
  ApplyEqEnable(context, context.settings.EqEnabled);
  return RunCommand(context.hid, context.device, [&](HidDevice& device) -> std::uint32_t {
    if (!Synchronised(context)) return kCommandDone;
    const auto low = static_cast<std::uint16_t>(kEqBandLow1 + 2 * band);
    if (Write(device, low, static_cast<std::uint8_t>(code & 0xFF)) != kCommandDone) return kCommandWriteFailed;
    const auto high = static_cast<std::uint8_t>((code >> 8) & 0x0F);
    if (band < 4) return Write(device, static_cast<std::uint16_t>(low + 1), high);
    // 0xF0 keeps the four flags that share this register with the last band's upper bits.
    return ReadModifyWrite(device, kEqControl, 0xF0, high);
  });
}

std::uint32_t RecallPreset(SoundContext& context, int preset) {
  if (preset < 1 || preset > 4) return kCommandDone;
  // Presets run from 1 to 4 and slots from 0 to 3. The record changes even when the device write
  // is then skipped, so later commands work from the recalled preset.
  context.settings.EqRecord = UnpackPresetSlot(context.settings.ConfigImage, preset - 1);
  return RunCommand(context.hid, context.device, [&](HidDevice& device) {
    if (!Synchronised(context) || context.settings.ProfileSaving == 1) return std::uint32_t{kCommandDone};
    return WriteEqBlock(device, context.settings.EqRecord);
  });
}

void StorePresetSlot(SoundContext& context, int slot) {
  if (slot < 0 || slot > 3) return;
  // Set before packing so that the packed record includes it; only slot 3 gets a 1.
  context.settings.EqRecord.LastSlot = slot == 3 ? 1 : 0;
  PackPresetSlot(context.settings.EqRecord, slot, context.settings.ConfigImage);
}

Outcome ShowPreset(SoundContext& context, int slot) {
  if (slot < 0 || slot > 3) return {};
  context.settings.EqRecord = UnpackPresetSlot(context.settings.ConfigImage, slot);
  ShowBandSliders(context.window, context.settings.EqRecord.Bands);
  // Redraw EQ-EN in its present state: the button flips the copy it gets.
  int shown = context.settings.EqEnabled != 0 ? 0 : 1;
  return ToggleImageButton(context.window, kEqEnableTag, shown);
}

Outcome ResetEq(SoundContext& context) {
  SoundSettings& settings = context.settings;
  settings.EqRecord = kDefaultEqRecord;
  // A preset number outside 1 to 4 is pulled to the nearest, so 0 resets slot 0 and 9 resets slot
  // 3.
  const int slot = std::clamp(settings.CurrentPreset, 1, 4) - 1;
  PackPresetSlot(settings.EqRecord, slot, settings.ConfigImage);
  // Has to come before the sending loop, which reads the codes back from the knobs placed here.
  if (Outcome shown = ShowPreset(context, slot); !shown.ok()) return shown;
  std::unique_ptr<HidDevice> device = OpenCodec(context.hid, context.device);
  if (!device) return {};
  // The sequence stops at its first failure. Each band goes out as the
  // code of the place its knob was just given, which a knob's whole-pixel
  // place may round away from the flat code.
  if (Synchronised(context)) {
    for (int band = 0; band < kBandCount; ++band) {
      // Each call stores the knob's code in EqRecord, so the block write after the loop repeats
      // those codes and adds the flags. The slot packed above keeps the flat record.
      if (ApplyEqBand(context, band, BandCodeOfSlider(context.window, band)) != kCommandDone) return {};
    }
    if (WriteEqBlock(*device, settings.EqRecord) != kCommandDone) return {};
  }
  // Sets the record's 3D flag from the 3D switch, since the default record replaced it.
  ApplyEq3DFlag(context, settings.D3Enabled);
  return {};
}

std::uint32_t ApplyFbm(SoundContext& context, std::uint32_t on) {
  context.settings.D3Params.Fbm = on;
  return RunCommand(context.hid, context.device, [&](HidDevice& device) { return SetBit(device, kD3Control, 0, on); });
}

std::uint32_t Send3DParams(SoundContext& context) {
  const D3ParamRecord& params = context.settings.D3Params;
  return RunCommand(context.hid, context.device, [&](HidDevice& device) -> std::uint32_t {
    if (!Synchronised(context)) return kCommandDone;
    if (const std::uint32_t result = SetBit(device, kD3Control, 0, params.Fbm); result != kCommandDone) return result;
    // The order shows when a value is out of range: a bad left pair ends here with FBM already
    // sent and the right pair untouched, while a bad right pair leaves the left one written.
    if (const std::uint32_t result = Write3DPair(device, kD3Left, params.LeftAlpha, params.LeftBeta);
        result != kCommandDone) {
      return result;
    }
    return Write3DPair(device, kD3Right, params.RightAlpha, params.RightBeta);
  });
}

std::uint32_t Apply3DLeft(SoundContext& context, std::uint8_t alpha, std::uint8_t beta) {
  context.settings.D3Params.LeftAlpha = alpha;
  context.settings.D3Params.LeftBeta = beta;
  return Send3DParams(context);
}

std::uint32_t Apply3DRight(SoundContext& context, std::uint8_t alpha, std::uint8_t beta) {
  context.settings.D3Params.RightAlpha = alpha;
  context.settings.D3Params.RightBeta = beta;
  return Send3DParams(context);
}

void Show3DParams(SoundContext& context) {
  const D3ParamRecord& params = context.settings.D3Params;
  Show3DSliders(context.window, {.leftAlpha = params.LeftAlpha,
                                 .leftBeta = params.LeftBeta,
                                 .rightAlpha = params.RightAlpha,
                                 .rightBeta = params.RightBeta});
}

Outcome Reset3D(SoundContext& context) {
  SoundSettings& settings = context.settings;
  settings.D3Params = DefaultD3Params();
  settings.FbmOn = 1;
  Show3DParams(context);
  int shown = 0;  // draws FBM as on
  if (Outcome drawn = ToggleImageButton(context.window, kFbmTag, shown); !drawn.ok()) return drawn;
  std::unique_ptr<HidDevice> device = OpenCodec(context.hid, context.device);
  if (device && Synchronised(context)) Write3DBlock(*device, settings.D3Params);
  return {};
}

std::uint32_t ApplyLed(SoundContext& context, std::int32_t on) {
  return RunCommand(context.hid, context.device, [&](HidDevice& device) -> std::uint32_t {
    if (on != 0) {
      // Reading the bits leaves the LED as the codec keeps it: on.
      ControlBits bits{};
      return ReadControlBits(device, bits) == 0 ? kCommandDone : kCommandReadFailed;
    }
    return WriteControlBits(device, ControlBits{}) == 0 ? kCommandDone : kCommandWriteFailed;
  });
}

Outcome ApplyRoomEffect(SoundContext& context, std::int32_t effect) {
  // Only the five effects exist; any other number would reach the driver
  // as a request it cannot serve.
  if (effect < 1 || effect > 5) return {};
  context.settings.CurrentEffect = effect;
  if (Outcome shown = ShowEffectButtons(context.window, effect); !shown.ok()) return shown;
  // The driver counts from 0, so effect 1 goes out as 0 and effect 5 as 4. It is reached only once
  // the buttons are drawn.
  context.driver.SendRoomEffect(static_cast<std::uint32_t>(effect - 1));
  return {};
}

Outcome InitEqPresets(SoundContext& context) {
  SoundSettings& settings = context.settings;
  // The image is built in layers: the fill covers everything, the default block overwrites the
  // start, and the presets are packed on top. Packing earlier would lose them to the fill.
  settings.ConfigImage.fill(0xFF);
  std::copy(DefaultConfigBlock.begin(), DefaultConfigBlock.end(), settings.ConfigImage.begin());
  settings.EqRecord = kDefaultEqRecord;
  for (int slot = 0; slot < 4; ++slot) PackPresetSlot(settings.EqRecord, slot, settings.ConfigImage);
  // Cleared before the loop so that each ShowPreset draws EQ-EN as off.
  settings.EqEnabled = 0;
  for (int slot = 0; slot < 4; ++slot) {
    if (Outcome shown = ShowPreset(context, slot); !shown.ok()) return shown;
  }
  return {};
}

void Init3D(SoundContext& context) {
  context.settings.D3Enabled = 0;
  context.settings.FbmOn = 1;
  context.settings.D3Params = DefaultD3Params();
}

Outcome InitEffects(SoundContext& context) {
  // Sets the stored state and draws the buttons directly; going through ApplyRoomEffect would also
  // send a request to the driver.
  context.settings.CurrentEffect = 1;
  context.settings.MicBoostOn = 0;
  context.settings.MicMuteOn = 0;
  return ShowEffectButtons(context.window, 1);
}

}  // namespace aurivo
