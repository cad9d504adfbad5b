#include "sound/Profiles.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "base/FilePath.h"
#include "base/WideText.h"
#include "device/HidChannel.h"
#include "settings/AppConfig.h"
#include "settings/ProfileValues.h"
#include "skin/PictureButtons.h"
#include "sound/VirtualSpeakers.h"
#include "ui/Form.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// %APPDATA% and %USERPROFILE% are read into 256 characters.
constexpr std::size_t kEnvironmentChars = 255;

// Speaker keys in speaker order, and the order a save writes them in.
constexpr std::array<const char16_t*, kSpeakerCount> kSpeakerKeys = {u"L",  u"R",  u"C",  u"SUB",
                                                                     u"LS", u"RS", u"LB", u"RB"};
constexpr std::array<int, kSpeakerCount> kSaveOrder = {2, 0, 4, 6, 7, 5, 3, 1};  // C, L, LS, LB, RB, RS, SUB, R

std::u16string Format(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return WidenAscii(text);
}

std::u16string Get(ProfileStore& store, const std::u16string& path, const char16_t* section, const char16_t* key) {
  return ReadProfileValue(store, path, section, key);
}

// Where a value was read, for the conversion error.
struct ValueAt {
  const std::u16string& file;
  const char16_t* section;
  const char16_t* key;
};

// The class library's integer conversion: decimal, or hexadecimal after
// "0x" or "$"; anything else is the conversion error, naming the key.
bool ToInteger(const std::u16string& text, std::int32_t& value, Outcome& outcome, const ValueAt& at) {
  if (LanguageInteger(text, value)) return true;
  outcome = IntegerConversionError(text, at.file, at.section, at.key);
  return false;
}

std::u16string Folder(Folders& folders, const char16_t* variable, const std::u16string& perUserFolder) {
  return KeepWidth(folders.EnvironmentVariable(variable), kEnvironmentChars) + u"\\" + perUserFolder;
}

bool DevicePresent(SoundContext& context) { return OpenDeviceInUse(context.hid, context.device) != nullptr; }

// Redraws a two-state button in the state of setting without changing it.
Outcome ShowButtonState(SoundContext& context, int tag, std::uint32_t setting) {
  int shown = setting != 0 ? 0 : 1;
  return ToggleImageButton(context.window, tag, shown);
}

// The steps that put settings on the device, shared by a profile load and
// by PutSettingsOnDevice so that both follow one order. Each returns the
// first failed command's code, or 0.

// The current preset's bands to the codec and the knobs, then the
// equaliser's bypass bit.
std::uint32_t ApplyCurrentPreset(SoundContext& context, Outcome& outcome) {
  SoundSettings& settings = context.settings;
  const int current = std::clamp(settings.CurrentPreset, 1, 4);
  const std::uint32_t recalled = RecallPreset(context, current);
  if (Outcome shown = ShowPreset(context, current - 1); !shown.ok()) {
    outcome = shown;
    return kCommandDone;
  }
  const std::uint32_t enabled = ApplyEqEnable(context, settings.EqEnabled);
  return recalled != kCommandDone ? recalled : enabled;
}

// The LED button drawn in the LED's state, and the state on the codec.
std::uint32_t ApplyLedSetting(SoundContext& context, Outcome& outcome) {
  if (Outcome shown = ShowButtonState(context, kLedTag, static_cast<std::uint32_t>(context.settings.LedOn));
      !shown.ok()) {
    outcome = shown;
    return kCommandDone;
  }
  return ApplyLed(context, context.settings.LedOn);
}

// The 3D parameters with the FBM bit: the 3D switch writes them itself
// when it turns the effect on, so they are written here only when it
// stays off.
std::uint32_t Apply3DSettings(SoundContext& context) {
  SoundSettings& settings = context.settings;
  if (settings.D3Enabled != 1) {
    std::unique_ptr<HidDevice> device = OpenDeviceInUse(context.hid, context.device);
    if (!device) return kCommandNoDevice;
    if (Write3DBlock(*device, settings.D3Params) != kCommandDone) return kCommandWriteFailed;
    if (SendIdleReport(*device) != 0) return kCommandIdleFailed;
  }
  return Apply3DEnable(context, settings.D3Enabled);
}

// Reads one "3D" key. An empty or missing value, and one outside
// 0..maximum, leave value as it is and report false; a value that is not
// an integer is the conversion error in outcome (and false).
bool Read3DKey(ProfileStore& store, const std::u16string& path, const char16_t* key, std::int32_t maximum,
               std::int32_t& value, Outcome& outcome) {
  const std::u16string text = Get(store, path, u"3D", key);
  if (text.empty()) return false;
  std::int32_t read = 0;
  if (!ToInteger(text, read, outcome, {path, u"3D", key})) return false;
  if (read < 0 || read > maximum) return false;
  value = read;
  return true;
}

// The "3D" keys, applied as a user would set them by hand, with the
// commands of the 3D controls, in this order: FBM (the FBM button) when it
// differs, the four alpha/beta values (the sliders placed, then what one
// drag sends) when one differs, and 3D-EN with its processing rule (the
// 3D-EN button). The last step runs whether or not the file has the key:
// the equaliser keys have just set processing and the EQ register's 3D
// flag from the EQ switch and the stored presets alone.
Outcome Load3DSettings(SoundContext& context, ProfileStore& store, const std::u16string& path, bool stopOnBad) {
  SoundSettings& settings = context.settings;
  Outcome outcome;
  auto bad = [&outcome, stopOnBad] { return stopOnBad && !outcome.ok(); };

  std::int32_t fbm = 0;
  if (Read3DKey(store, path, u"FBM", 1, fbm, outcome) && static_cast<std::uint32_t>(fbm) != settings.FbmOn) {
    settings.FbmOn = static_cast<std::uint32_t>(fbm);
    if (Outcome shown = ShowButtonState(context, kFbmTag, settings.FbmOn); !shown.ok()) return shown;
    ApplyFbm(context, settings.FbmOn);
  }
  if (bad()) return outcome;

  D3ParamRecord& params = settings.D3Params;
  const std::pair<const char16_t*, std::uint8_t*> values[] = {{u"LeftAlpha", &params.LeftAlpha},
                                                              {u"LeftBeta", &params.LeftBeta},
                                                              {u"RightAlpha", &params.RightAlpha},
                                                              {u"RightBeta", &params.RightBeta}};
  bool changed = false;
  for (const auto& [key, target] : values) {
    std::int32_t value = 0;
    if (Read3DKey(store, path, key, 15, value, outcome) && value != *target) {
      *target = static_cast<std::uint8_t>(value);
      changed = true;
    }
    if (bad()) return outcome;
  }
  if (changed) {
    Show3DParams(context);
    Send3DParams(context);
  }

  std::int32_t enabled = 0;
  if (Read3DKey(store, path, u"3DEN", 1, enabled, outcome)) settings.D3Enabled = static_cast<std::uint32_t>(enabled);
  if (bad()) return outcome;
  if (Outcome shown = ShowButtonState(context, kEq3DEnableTag, settings.D3Enabled); !shown.ok()) return shown;
  if (settings.EqEnabled == 0) ApplyProcessingEnable(context, settings.D3Enabled);
  Apply3DEnable(context, settings.D3Enabled);
  ApplyEq3DFlag(context, settings.D3Enabled);
  return {};
}

}  // namespace

std::u16string LastProfileFolder(Folders& folders, const std::u16string& perUserFolder) {
  return Folder(folders, u"APPDATA", perUserFolder);
}

std::u16string DialogFolder(Folders& folders, const std::u16string& perUserFolder) {
  return Folder(folders, u"USERPROFILE", perUserFolder);
}

bool SaveProfile(SoundContext& context, ProfileStore& store, const std::u16string& path) {
  SoundSettings& settings = context.settings;
  // Every key is gathered first and written as one change.
  std::vector<ProfileEntry> entries;
  auto Put = [&entries](const char16_t* section, const char16_t* key, std::u16string value) {
    entries.push_back({section, key, std::move(value)});
  };
  settings.ProfileSaving = 1;
  static constexpr const char16_t* kPresetKeys[] = {u"S1", u"S2", u"S3", u"S4"};
  for (int preset = 1; preset <= 4; ++preset) {
    RecallPreset(context, preset);
    const auto& bands = settings.EqRecord.Bands;
    Put(u"EQ", kPresetKeys[preset - 1],
        Format("0x%X,0x%X,0x%X,0x%X,0x%X,%d", unsigned{bands[0]}, unsigned{bands[1]}, unsigned{bands[2]},
               unsigned{bands[3]}, unsigned{bands[4]}, static_cast<int>(settings.EqEnabled)));
  }
  RecallPreset(context, settings.CurrentPreset);

  const D3ParamRecord& d3 = settings.D3Params;
  Put(u"3D", u"LeftAlpha", Format("%d", int{d3.LeftAlpha}));
  Put(u"3D", u"LeftBeta", Format("%d", int{d3.LeftBeta}));
  Put(u"3D", u"RightAlpha", Format("%d", int{d3.RightAlpha}));
  Put(u"3D", u"RightBeta", Format("%d", int{d3.RightBeta}));
  Put(u"3D", u"FBM", Format("%d", static_cast<int>(settings.FbmOn)));
  Put(u"3D", u"3DEN", Format("%d", static_cast<int>(settings.D3Enabled)));
  Put(u"Effect", u"CurrentEffect", Format("%d", settings.CurrentEffect));

  for (int speaker : kSaveOrder) {
    const Control* picture = FindImageByTag(context.window.form, kFirstSpeakerTag + speaker);
    const int left = picture != nullptr ? picture->Left : 0;
    const int top = picture != nullptr ? picture->Top : 0;
    Put(u"Virtual7ch1", kSpeakerKeys[speaker], Format("%d,%d", left, top));
  }
  Put(u"Virtual7ch1", u"7ch1EN", Format("%d", static_cast<int>(settings.VirtualEnabled)));
  Put(u"LED", u"LEDON", Format("%d", settings.LedOn));
  settings.ProfileSaving = 0;
  return store.WriteStrings(path, entries);
}

Outcome LoadProfile(SoundContext& context, ProfileStore& store, const std::u16string& path, BadValues policy) {
  const HeldProfileFile hold(store, path);
  SoundSettings& settings = context.settings;
  const bool stopOnBad = policy == BadValues::kStop;
  Outcome outcome;
  // Converts the first count items; false when one is not an integer.
  auto convert = [&](std::span<const std::u16string> items, std::size_t count, std::span<std::int32_t> values,
                     const ValueAt& at) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!ToInteger(items[i], values[i], outcome, at)) return false;
    }
    return true;
  };

  if (context.device.DeviceActive == 0) context.device.SyncOn = 0;
  ApplyProcessingEnable(context, settings.EqEnabled);
  Apply3DEnable(context, settings.D3Enabled);

  static constexpr const char16_t* kPresetKeys[] = {u"S1", u"S2", u"S3", u"S4"};
  for (int preset = 1; preset <= 4; ++preset) {
    // Fresh slots for every key, and only the items the key has count:
    // a short key changes what its items give and nothing else.
    std::array<std::u16string, 6> items;
    const std::size_t count =
        std::min<std::size_t>(SplitCommaList(Get(store, path, u"EQ", kPresetKeys[preset - 1]), items), items.size());
    std::array<std::int32_t, 6> values{};
    const ValueAt at{path, u"EQ", kPresetKeys[preset - 1]};
    if (!stopOnBad && !convert(items, count, values, at)) continue;  // a damaged key is skipped whole
    for (std::size_t band = 0; band < std::min<std::size_t>(count, kBandCount); ++band) {
      if (stopOnBad && !ToInteger(items[band], values[band], outcome, at)) return outcome;
      settings.EqRecord.Bands[band] = static_cast<std::uint16_t>(values[band]);
      StorePresetSlot(context, preset - 1);
    }
    if (count > 5) {
      if (stopOnBad && !ToInteger(items[5], values[5], outcome, at)) return outcome;
      // Non-zero is on, as for the other switches: a stored 2 must not
      // show the button on while processing stays off.
      settings.EqEnabled = values[5] != 0 ? 1 : 0;
    }

    RecallPreset(context, preset);
    if (Outcome shown = ShowPreset(context, preset - 1); !shown.ok()) return shown;
    ApplyEqEnable(context, settings.EqEnabled);
    Outcome drawn;
    ApplyCurrentPreset(context, drawn);
    if (!drawn.ok()) return drawn;
  }
  ApplyProcessingEnable(context, settings.EqEnabled);
  if (Outcome d3 = Load3DSettings(context, store, path, stopOnBad); !d3.ok()) return d3;

  std::int32_t effect = 0;
  if (ToInteger(Get(store, path, u"Effect", u"CurrentEffect"), effect, outcome, {path, u"Effect", u"CurrentEffect"})) {
    if (Outcome applied = ApplyRoomEffect(context, effect); !applied.ok()) return applied;
  } else if (stopOnBad) {
    return outcome;
  }

  std::int32_t virtualEnabled = 0;
  if (ToInteger(Get(store, path, u"Virtual7ch1", u"7ch1EN"), virtualEnabled, outcome,
                {path, u"Virtual7ch1", u"7ch1EN"})) {
    settings.VirtualEnabled = virtualEnabled != 0 ? 1 : 0;
  } else if (stopOnBad) {
    return outcome;
  }

  for (int speaker = 0; speaker < kSpeakerCount; ++speaker) {
    std::array<std::u16string, 2> items;
    const std::size_t count = std::min<std::size_t>(
        SplitCommaList(Get(store, path, u"Virtual7ch1", kSpeakerKeys[speaker]), items), items.size());
    std::array<std::int32_t, 2> place{};
    if (convert(items, count, place, {path, u"Virtual7ch1", kSpeakerKeys[speaker]})) {
      if (Control* picture = FindImageByTag(context.window.form, kFirstSpeakerTag + speaker)) {
        if (count > 0) picture->Left = ClampCoordinate(place[0]);
        if (count > 1) picture->Top = ClampCoordinate(place[1]);
      }
    } else if (stopOnBad) {
      return outcome;
    }
    if (Outcome shown = ShowButtonState(context, kVirtualEnableTag, settings.VirtualEnabled); !shown.ok()) {
      return shown;
    }
  }
  SendLayoutFromPictures(context, settings.SpeakerPolar);

  const std::u16string led = Get(store, path, u"LED", u"LEDON");
  if (!led.empty()) {
    std::int32_t ledOn = 0;
    if (ToInteger(led, ledOn, outcome, {path, u"LED", u"LEDON"})) {
      settings.LedOn = ledOn != 0 ? 1 : 0;
      Outcome drawn;
      ApplyLedSetting(context, drawn);
      if (!drawn.ok()) return drawn;
    } else if (stopOnBad) {
      return outcome;
    }
  }
  return {};
}

Outcome PutSettingsOnDevice(SoundContext& context) {
  if (context.device.DeviceActive != 1 || context.device.SyncOn != 1) return {};
  SoundSettings& settings = context.settings;
  // A failed codec command ends the sequence. The driver's requests go
  // over their own channel: a driver that does not answer keeps no codec
  // setting from the device.
  Outcome drawn;
  if (ApplyProcessingEnable(context, settings.EqEnabled) != kCommandDone) return {};
  if (Apply3DSettings(context) != kCommandDone) return {};
  if (ApplyCurrentPreset(context, drawn) != kCommandDone || !drawn.ok()) return drawn;
  // The preset's block rewrites the control register: the 3D flag in it
  // follows the 3D switch, not the flag the preset was stored with.
  if (ApplyEq3DFlag(context, settings.D3Enabled) != kCommandDone) return {};
  if (ApplyProcessingEnable(context, settings.EqEnabled) != kCommandDone) return {};
  if (Outcome effect = ApplyRoomEffect(context, settings.CurrentEffect); !effect.ok()) return effect;
  // A scratch copy: a rotation under way keeps its unwrapped angles.
  SpeakerPolarTable scratch = settings.SpeakerPolar;
  SendLayoutFromPictures(context, scratch);
  ApplyLedSetting(context, drawn);
  return drawn;
}

Outcome SaveProfileWithDialog(SoundContext& context, const ProfileFiles& files) {
  if (!DevicePresent(context)) return {};
  const std::u16string folder = DialogFolder(files.folders, files.dialogFolder);
  files.folders.CreateFolder(folder);
  std::u16string path;
  if (!files.host.ShowSaveDialog(folder, kProfileFilter, kProposedProfileName, path)) return {};
  return SaveProfileAs(context, files, path);
}

Outcome SaveProfileTo(SoundContext& context, const ProfileFiles& files, const std::u16string& path) {
  if (!DevicePresent(context)) return {};
  return SaveProfileAs(context, files, path);
}

Outcome LoadProfileFrom(SoundContext& context, const ProfileFiles& files, const std::u16string& path) {
  if (!DevicePresent(context)) return {};
  return LoadProfile(context, files.store, path);
}

Outcome SaveProfileAs(SoundContext& context, const ProfileFiles& files, std::u16string path) {
  if (path.find(u".ini") == std::u16string::npos) path += u".ini";
  if (!SaveProfile(context, files.store, path)) {
    return PlatformError{ErrorKind::kFileWrite, u"The profile could not be saved to " + path +
                                                    u": the file cannot be written (read-only, or the disk is full)"};
  }
  WriteLastProfilePath(files.store, files.folders, files.userConfig, path);
  return {};
}

Outcome LoadProfileWithDialog(SoundContext& context, const ProfileFiles& files) {
  if (!DevicePresent(context)) return {};
  std::u16string folder = ReadLastProfilePath(files.store, files.userConfig, files.programConfig);
  if (!folder.empty()) {
    const std::size_t separator = FindLastSeparator(folder);
    folder = separator == std::u16string::npos ? std::u16string() : folder.substr(0, separator);
  } else {
    folder = DialogFolder(files.folders, files.dialogFolder);
    files.folders.CreateFolder(folder);
  }
  std::u16string path;
  if (!files.host.ShowOpenDialog(folder, kProfileFilter, path)) return {};
  return LoadProfile(context, files.store, path);
}

bool SaveLastProfile(SoundContext& context, const ProfileFiles& files) {
  const std::u16string folder = LastProfileFolder(files.folders, files.perUserFolder);
  files.folders.CreateFolder(folder);
  return SaveProfile(context, files.store, folder + u"\\" + kLastProfileName);
}

Outcome LoadLastProfile(SoundContext& context, const ProfileFiles& files) {
  const std::u16string path = LastProfileFolder(files.folders, files.perUserFolder) + u"\\" + kLastProfileName;
  if (!files.folders.FileExists(path)) return {};
  // A damaged last profile never stops the start: bad keys are skipped.
  return LoadProfile(context, files.store, path, BadValues::kSkipKey);
}

}  // namespace aurivo
