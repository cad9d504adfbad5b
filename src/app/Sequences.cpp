// The three sequences that tie the parts together: start-up (run once,
// before the window is created), hot-plug (every device notice)
// and shut-down (the destroy event).
#include <cstdint>

#include "app/AudioMainForm.h"
#include "base/FilePath.h"
#include "device/HidChannel.h"
#include "skin/Captions.h"
#include "lang/Language.h"
#include "settings/AppConfig.h"
#include "skin/SkinApplication.h"
#include "skin/SkinDescription.h"
#include "sound/Profiles.h"
#include "sound/VirtualSpeakers.h"

namespace aurivo {

namespace {

std::u16string FolderOf(const std::u16string& path) {
  const std::size_t separator = FindLastSeparator(path);
  if (separator == std::u16string::npos) return {};
  return path.substr(0, separator + 1);
}

}  // namespace

Outcome TAudioMainForm::StartUp() {
  EventScope scope(*this);
  Folders& folders = system_.folders;
  ProfileStore& store = system_.store;
  WindowHost& host = system_.host;

  const std::u16string exePath = folders.ExecutablePath();
  window_.programFolder = FolderOf(exePath);
  host.ListenForExitRequest(kExitMessageName);
  WindowsVersionClass = host.SystemVersionClass();
  window_.vistaOrLater = WindowsVersionClass == 6;
  FillApplicationFolders(store, folders, kConfigFileName, exePath, applicationFolders_);
  const std::u16string configPath = applicationFolders_.ExeFolder + kConfigFileName;
  if (std::u16string problem = ConfigurationProblem(applicationFolders_, configPath, folders.FileExists(configPath));
      !problem.empty()) {
    return PlatformError{ErrorKind::kBadConfiguration, std::move(problem)};
  }
  window_.SkinFolderName = applicationFolders_.SkinFolderName;
  window_.LanguageFolderName = applicationFolders_.LanguageFolderName;

  // The single-instance test, as soon as the title that names the mark is
  // known: a second copy must not drive the device, the driver, the
  // microphone or write any file of the first one. It goes no further; its
  // create event raises the first copy and closes it again.
  applicationTitle_ = applicationFolders_.InstallAppTitle;
  if (host.InstanceMarkExists(applicationTitle_)) {
    secondCopy_ = true;
    return {};
  }
  host.CreateInstanceMark(applicationTitle_);

  // Start values (the device's IDs stay at the built-in pair until found).
  device_ = ActiveDevice{};
  settings_ = SoundSettings{};
  window_.currentPage = 1;
  window_.AlphaMode = -1;
  window_.BetaMode = -1;
  drag_ = DragState{};

  perUserFolder_ = applicationFolders_.InstallFolderName;
  if (settingsPlace_ == SettingsPlace::kSimulated) perUserFolder_ += std::u16string(u"\\") + kSimulatedSettingsFolder;
  UserChoices choices;
  ReadUserChoices(store, folders, UserConfigPath(folders, perUserFolder_), choices);
  window_.currentLanguage = choices.language;
  window_.currentSkin = choices.skin;

  const std::u16string programConfig = window_.ProgramConfig();
  if (Outcome icons = LoadApplicationIcons(host, window_.programFolder + applicationFolders_.InstallIconFileName);
      !icons.ok()) {
    return icons;
  }
  host.SetTrayHint(ReadConfigText(store, programConfig, kTrayIconHintKey));
  host.SetApplicationTitle(applicationTitle_);
  window_.OldVersion = ReadConfigInt(store, programConfig, kOldVersionKey);

  if (Outcome menus = LoadSkinAndLanguageMenus(); !menus.ok()) return menus;

  LoadLanguageFile(store, LanguageRootFolder(window_.programFolder, window_.LanguageFolderName),
                   window_.currentLanguage, window_.OldVersion, window_.MultiLanguage);
  system_.host.SetTrayMenuCaptions(window_.MultiLanguage.trayMenu());
  ApplyCaptions(window_, Shown());

  int regionCut = 0;
  if (!ReadConfigIntStrict(store, programConfig, kRegionCutKey, regionCut)) {
    return IntegerConversionError(ReadConfigText(store, programConfig, kRegionCutKey), programConfig,
                                  kRegionCutKey.section, kRegionCutKey.key);
  }
  if (regionCut != 0) {
    if (Outcome region = ApplyWindowRegion(window_, RegionFilePath(window_)); !region.ok()) return region;
  }
  if (Outcome loaded = LoadSkinDescription(store, window_.CurrentSkinFolder() + u"SkinSetting.ini", window_.OldVersion,
                                           window_.skin);
      !loaded.ok()) {
    return loaded;
  }
  if (Outcome applied = ApplySkin(window_, Shown()); !applied.ok()) return applied;
  ApplyCaptions(window_, Shown());

  const bool opened =
      OpenDevice(device_, devices_.hid, driver_, FindDevice(devices_.audio, system_.cipher, window_.programFolder));
  ShowDeviceLabel(opened);

  SoundContext sound = Sound();
  if (Outcome presets = InitEqPresets(sound); !presets.ok()) return presets;
  Init3D(sound);
  if (Outcome effects = InitEffects(sound); !effects.ok()) return effects;

  SpeakerValues values{};
  ComputeSpeakerLayout(window_, settings_.SpeakerPolar, values);
  std::uint32_t driverState = 0;
  driver_.QueryDriverState(driverState);
  driver_.SendSpeakerLayout(0, values);
  std::uint32_t driverValue = 0;
  driver_.QueryDriverValue(0, driverValue);

  settings_.MicBoostOn = 0;
  settings_.MicMuteOn = 0;
  window_[MainControl::MicProgressImage].Width = 0;
  RefreshMicrophone();

  ResetSpeakerLayout(sound);
  RegisterDeviceNotifications(system_.notifications);
  if (Outcome profile = LoadLastProfile(sound, Files()); !profile.ok()) return profile;
  micHold_.reset();
  ShowPage(window_, Shown(), 1);
  return {};
}

// Builds both tray submenus. An empty or unknown choice falls back to the
// first listed skin or language, so a fresh install (no user configuration
// yet) starts with what is shipped. A missing root folder is named in the
// error that ends start-up.
Outcome TAudioMainForm::LoadSkinAndLanguageMenus() {
  const std::u16string languageRoot = LanguageRootFolder(window_.programFolder, window_.LanguageFolderName);
  const std::u16string skinRoot = SkinRootFolder(window_.programFolder, window_.SkinFolderName);
  window_.languageCount =
      BuildLanguageMenu(system_.store, system_.folders, system_.host, window_.ProgramConfig(), languageRoot,
                        window_.currentLanguage, window_.languageMenu, window_[MainControl::ListBoxLanguageMap]);
  window_.currentLanguage = CheckedLanguageFolder(window_.languageMenu, window_[MainControl::ListBoxLanguageMap]);
  if (Outcome skins = BuildSkinMenu(system_.folders, system_.host, skinRoot, window_.currentSkin, window_.skinMenu,
                                    window_.SkinCount);
      !skins.ok()) {
    return skins;
  }
  for (const MenuItem& item : window_.skinMenu) {
    if (item.checked) {
      window_.currentSkin = item.caption.substr(0, kNameFieldChars);
      break;
    }
  }
  if (!system_.folders.FolderExists(languageRoot)) {
    return PlatformError{ErrorKind::kFolderMissing, u"The language folder " + languageRoot + u" does not exist"};
  }
  return {};
}

// Holds the device's microphone and reads its volume, mute and boost into
// the Mic page, with the meter briefly running as the capture device
// expects; a microphone that cannot be held is not read.
void TAudioMainForm::RefreshMicrophone() {
  micHold_ = devices_.mic.Hold(MicDevice(device_));
  if (!micHold_) return;
  meter_.StartMicMeter();
  MicContext mic = Mic();
  ShowError(RefreshMicControls(mic));
  meter_.StopMicMeter();
}

// ---- Hot-plug ----

void TAudioMainForm::OnDeviceArrived(const DeviceNotice& notice) {
  EventScope scope(*this);
  OnDeviceArrival(notice);
  system_.host.ProcessPendingMessages();
}

void TAudioMainForm::OnDeviceRemoved(const DeviceNotice& notice) {
  EventScope scope(*this);
  OnDeviceRemoval(notice);
  system_.host.ProcessPendingMessages();
}

// Only the HID interface's arrival starts a discovery, and only while no
// device is present; the discovery itself looks for the listed audio
// device.
void TAudioMainForm::OnDeviceArrival(const DeviceNotice& notice) {
  if (device_.presence) return;
  if (notice.kind != DeviceKind::kHidInterface) return;
  TakePresentDevice();
}

// Finds and opens a present supported device and puts the window's
// settings on it; nothing changes when none is found.
void TAudioMainForm::TakePresentDevice() {
  const std::u16string hardwareId = FindDevice(devices_.audio, system_.cipher, window_.programFolder);
  if (hardwareId.empty()) return;
  const bool opened = OpenDevice(device_, devices_.hid, driver_, hardwareId);
  ShowDeviceLabel(opened);
  SoundContext sound = Sound();
  if (opened) ApplyLed(sound, settings_.LedOn);
  if (device_.DeviceActive != 1) return;
  system_.host.Wait(100);
  RefreshMicrophone();
  std::uint32_t driverState = 0;
  driver_.QueryDriverState(driverState);
  driver_.SendSpeakerLayout(0, SpeakerValues{});
  std::uint32_t driverValue = 0;
  driver_.QueryDriverValue(0, driverValue);
  // The codec powers up flat and bypassed and the driver has just been
  // told "7.1 off": the window's settings go back on the device so that it
  // plays what the window shows.
  ShowError(PutSettingsOnDevice(sound));
}

// Only the removal of the HID interface in use forgets the device. A
// second supported codec still plugged in is taken at once, as if it had
// just arrived: it announces nothing more by itself.
void TAudioMainForm::OnDeviceRemoval(const DeviceNotice& notice) {
  if (notice.kind != DeviceKind::kHidInterface) return;
  const ForgetResult forgotten = ForgetDevice(device_, notice.path);
  if (!forgotten.wasDeviceInUse) return;
  ShowDeviceLabel(false);
  if (forgotten.handleWasOpen) {
    meter_.StopMicMeter();
    micHold_.reset();
    TakePresentDevice();
  }
}

// ---- Shut-down ----

void TAudioMainForm::ShutDown() {
  SoundContext sound = Sound();
  // A profile that cannot be written keeps the old one; nothing holds the
  // exit up for it.
  (void)SaveLastProfile(sound, Files());
  ShutDownCodec();
}

// Leaves the codec flat and bypassed with 3D and processing off, the room
// effect and the virtual 7.1 off in the driver. The pictures follow the
// reset too; one that cannot be loaded does not keep the codec from it.
void TAudioMainForm::ShutDownCodec() {
  SoundContext sound = Sound();
  (void)ResetEq(sound);
  ApplyEqEnable(sound, 0);
  ApplyProcessingEnable(sound, 0);
  (void)Reset3D(sound);
  ApplyFbm(sound, 1);
  ApplyEq3DFlag(sound, 0);
  Apply3DEnable(sound, 0);
  std::unique_ptr<HidDevice> codec = OpenDeviceInUse(devices_.hid, device_);
  // A device that is gone gets nothing more. One still present whose
  // interface did not open this once still has its driver switched off.
  if (!codec && !device_.presence) return;
  // A handle whose write failed gets nothing more, not even the idle
  // report: it is closed at once.
  if (codec && WriteCodecRegister(*codec, kDspControl, 0x00) != 0) codec.reset();
  driver_.SendRoomEffect(0);
  settings_.VirtualEnabled = 0;
  ResetSpeakerLayout(sound);
  if (codec) SendIdleReport(*codec);
  codec.reset();
  device_.presence.reset();
}

}  // namespace aurivo
