#include "sound/CodecCommands.h"

#include <algorithm>
#include <cstdio>

#include "base/WideText.h"
#include "device/HidChannel.h"
#include "skin/PictureButtons.h"
#include "ui/Form.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

std::unique_ptr<HidDevice> OpenCodec(HidBus& hid, const ActiveDevice& device) {
  return OpenHidDevice(hid, device.vendorId, device.productId);
}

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

const SkinGeometry& Geometry(const SoundContext& context) { return context.window.skin.geometry; }

int SliderTop(SoundContext& context, int tag) {
  const Control* slider = FindImageByTag(context.window.form, tag);
  return slider != nullptr ? slider->Top : 0;
}

std::u16string LowerHex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return WidenAscii(text);
}

}  // namespace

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
  if (Write(device, kD3Left, static_cast<std::uint8_t>((params.LeftAlpha * 16 + (params.LeftBeta & 0x0F)) & 0xFF)) !=
      kCommandDone) {
    return kCommandWriteFailed;
  }
  return Write(device, kD3Right,
               static_cast<std::uint8_t>((params.RightAlpha * 16 + (params.RightBeta & 0x0F)) & 0xFF));
}

std::uint32_t Write3DPair(HidDevice& device, std::uint16_t address, std::uint8_t alpha, std::uint8_t beta) {
  if (alpha > 15 || beta > 15) return kCommandValueOutOfRange;
  return Write(device, address, static_cast<std::uint8_t>(alpha * 16 + beta));
}

std::uint32_t ApplyEqEnable(SoundContext& context, std::uint32_t enabled) {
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
      if (const std::uint32_t result = SetBit(device, kD3Control, 6, 1); result != kCommandDone) return result;
      return Write3DBlock(device, context.settings.D3Params);
    }
    // Off keeps only bit 2, the FBM bit included being cleared.
    if (!context.device.presence) return kCommandDone;
    return ReadModifyWrite(device, kD3Control, 0x04, 0);
  });
}

std::uint32_t ApplyEqBand(SoundContext& context, int sliderTag) {
  const int band = sliderTag - kFirstBandTag;
  if (band < 0 || band >= kBandCount) return kCommandDone;
  const SkinGeometry& geometry = Geometry(context);
  const std::uint16_t code =
      SliderToBandCode(SliderTop(context, sliderTag), geometry.EqTrackTop, geometry.EqTrackLength);
  context.settings.EqRecord.Bands[band] = code;
  ApplyEqEnable(context, context.settings.EqEnabled);
  return RunCommand(context.hid, context.device, [&](HidDevice& device) -> std::uint32_t {
    if (!Synchronised(context)) return kCommandDone;
    const auto low = static_cast<std::uint16_t>(kEqBandLow1 + 2 * band);
    if (Write(device, low, static_cast<std::uint8_t>(code & 0xFF)) != kCommandDone) return kCommandWriteFailed;
    const auto high = static_cast<std::uint8_t>((code >> 8) & 0x0F);
    if (band < 4) return Write(device, static_cast<std::uint16_t>(low + 1), high);
    return ReadModifyWrite(device, kEqControl, 0xF0, high);
  });
}

std::uint32_t RecallPreset(SoundContext& context, int preset) {
  if (preset < 1 || preset > 4) return kCommandDone;
  context.settings.EqRecord = UnpackPresetSlot(context.settings.ConfigImage, preset - 1);
  return RunCommand(context.hid, context.device, [&](HidDevice& device) {
    if (!Synchronised(context) || context.settings.ProfileSaving == 1) return std::uint32_t{kCommandDone};
    return WriteEqBlock(device, context.settings.EqRecord);
  });
}

void StorePresetSlot(SoundContext& context, int slot) {
  if (slot < 0 || slot > 3) return;
  context.settings.EqRecord.LastSlot = slot == 3 ? 1 : 0;
  PackPresetSlot(context.settings.EqRecord, slot, context.settings.ConfigImage);
}

Outcome ShowPreset(SoundContext& context, int slot) {
  if (slot < 0 || slot > 3) return {};
  context.settings.EqRecord = UnpackPresetSlot(context.settings.ConfigImage, slot);
  const SkinGeometry& geometry = Geometry(context);
  for (int band = 0; band < kBandCount; ++band) {
    const std::uint16_t code = context.settings.EqRecord.Bands[band];
    if (Control* slider = FindImageByTag(context.window.form, kFirstBandTag + band)) {
      slider->Top = BandCodeToSlider(code, geometry.EqTrackTop, geometry.EqTrackLength);
    }
    if (Control* label = FindLabelByTag(context.window.form, kFirstBandTag + band)) {
      SetLabelCaption(*label, LowerHex(code), context.window.host);
    }
  }
  // Redraw EQ-EN in its present state: the button flips the copy it gets.
  int shown = context.settings.EqEnabled != 0 ? 0 : 1;
  return ToggleImageButton(context.window, kEqEnableTag, shown);
}

Outcome ResetEq(SoundContext& context) {
  SoundSettings& settings = context.settings;
  settings.EqRecord = kDefaultEqRecord;
  const int slot = std::clamp(settings.CurrentPreset, 1, 4) - 1;
  PackPresetSlot(settings.EqRecord, slot, settings.ConfigImage);
  if (Outcome shown = ShowPreset(context, slot); !shown.ok()) return shown;
  std::unique_ptr<HidDevice> device = OpenCodec(context.hid, context.device);
  if (!device) return {};
  // The sequence stops at its first failure.
  if (Synchronised(context)) {
    for (int tag = kFirstBandTag; tag < kFirstBandTag + kBandCount; ++tag) {
      if (ApplyEqBand(context, tag) != kCommandDone) return {};
    }
    if (WriteEqBlock(*device, settings.EqRecord) != kCommandDone) return {};
  }
  ApplyEq3DFlag(context, settings.D3Enabled);
  return {};
}

std::uint32_t ApplyFbm(SoundContext& context, std::uint32_t on) {
  context.settings.D3Params.Fbm = on;
  return RunCommand(context.hid, context.device, [&](HidDevice& device) { return SetBit(device, kD3Control, 0, on); });
}

namespace {

// Reads the two sliders of one side, then writes the FBM bit and both
// pairs, left first.
std::uint32_t Apply3DSide(SoundContext& context, int betaTag, int alphaTag, std::uint8_t& beta, std::uint8_t& alpha) {
  const int trackLength = Geometry(context).EqTrackLength;
  beta = SliderTo3DValue(SliderTop(context, betaTag), trackLength);
  alpha = SliderTo3DValue(SliderTop(context, alphaTag), trackLength);
  return Send3DParams(context);
}

}  // namespace

std::uint32_t Send3DParams(SoundContext& context) {
  const D3ParamRecord& params = context.settings.D3Params;
  return RunCommand(context.hid, context.device, [&](HidDevice& device) -> std::uint32_t {
    if (!Synchronised(context)) return kCommandDone;
    if (const std::uint32_t result = SetBit(device, kD3Control, 0, params.Fbm); result != kCommandDone) return result;
    if (const std::uint32_t result = Write3DPair(device, kD3Left, params.LeftAlpha, params.LeftBeta);
        result != kCommandDone) {
      return result;
    }
    return Write3DPair(device, kD3Right, params.RightAlpha, params.RightBeta);
  });
}

std::uint32_t Apply3DLeft(SoundContext& context) {
  D3ParamRecord& params = context.settings.D3Params;
  return Apply3DSide(context, kLeftBetaTag, kLeftAlphaTag, params.LeftBeta, params.LeftAlpha);
}

std::uint32_t Apply3DRight(SoundContext& context) {
  D3ParamRecord& params = context.settings.D3Params;
  return Apply3DSide(context, kRightBetaTag, kRightAlphaTag, params.RightBeta, params.RightAlpha);
}

void Show3DParams(SoundContext& context) {
  const D3ParamRecord& params = context.settings.D3Params;
  const int trackLength = Geometry(context).EqTrackLength;
  const std::pair<int, int> sliders[] = {{kLeftBetaTag, params.LeftBeta},
                                         {kLeftAlphaTag, params.LeftAlpha},
                                         {kRightBetaTag, params.RightBeta},
                                         {kRightAlphaTag, params.RightAlpha}};
  for (const auto& [tag, value] : sliders) {
    if (Control* slider = FindImageByTag(context.window.form, tag)) slider->Top = D3ValueToSlider(value, trackLength);
  }
  Show3DValueLabels(context.window);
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
  context.driver.SendRoomEffect(static_cast<std::uint32_t>(effect - 1));
  return {};
}

Outcome InitEqPresets(SoundContext& context) {
  SoundSettings& settings = context.settings;
  settings.ConfigImage.fill(0xFF);
  std::copy(DefaultConfigBlock.begin(), DefaultConfigBlock.end(), settings.ConfigImage.begin());
  settings.EqRecord = kDefaultEqRecord;
  for (int slot = 0; slot < 4; ++slot) PackPresetSlot(settings.EqRecord, slot, settings.ConfigImage);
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
  context.settings.CurrentEffect = 1;
  context.settings.MicBoostOn = 0;
  context.settings.MicMuteOn = 0;
  return ShowEffectButtons(context.window, 1);
}

}  // namespace aurivo
