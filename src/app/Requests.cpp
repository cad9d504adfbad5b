// Requests from other programs, carried out on the main window as the
// clicks that ask for the same thing: the same handlers, so the same
// commands reach the device and the window shows and keeps the same.
#include <algorithm>

#include "app/AudioMainForm.h"
#include "base/WideText.h"
#include "skin/PictureButtons.h"
#include "sound/MicPage.h"
#include "sound/Profiles.h"

namespace aurivo {

// Runs the press and release handlers on the image with this tag, and does nothing when there is
// none. Unlike ClickByKey it gives no device warning itself; CarryOut has already refused the
// requests that need a device.
void TAudioMainForm::ClickImage(int tag) {
  Control* image = FindImageByTag(window_.form, tag);
  if (image == nullptr) return;
  // A press the user holds on some control keeps its click.
  Control* const held = leftPressControl_;
  pressWarned_ = false;
  MouseDown(image, MouseButton::kLeft);
  MouseUp(image, MouseButton::kLeft);
  leftPressControl_ = held;
}

Outcome TAudioMainForm::LoadProfileFile(const std::string& path) {
  EventScope scope(*this);
  const std::u16string file = FromUtf8(path);
  // Checked first so that a missing file is answered with its name, before the sound context is
  // touched.
  if (!system_.folders.FileExists(file)) {
    return PlatformError{ErrorKind::kFileOpen, u"There is no profile " + file};
  }
  SoundContext sound = Sound();
  return LoadProfileFrom(sound, Files(), file);
}

Outcome TAudioMainForm::SaveProfileFile(const std::string& path) {
  EventScope scope(*this);
  SoundContext sound = Sound();
  return SaveProfileTo(sound, Files(), FromUtf8(path));
}

// Answers false only for a missing device or a failed load or save; the other requests answer true
// once their handler has run. Numbers are clamped again where they pick a tag, a band or a level.
ControlAnswer TAudioMainForm::CarryOut(const ControlRequest& request) {
  if (NeedsDevice(request.kind) && device_.DeviceActive == 0) {
    return {false, ToUtf8(window_.MultiLanguage[LabelKey::LabelWarning].text)};
  }
  // A switch is clicked only when it shows the other state.
  const auto toggle = [this](int tag, bool isOn, int wanted) {
    // "On" is 1 and any other value counts as off. With EqEnabled 0 a wanted 1 clicks once; with
    // EqEnabled already 1 it clicks nothing, since a click would switch it off.
    if (isOn != (wanted == 1)) ClickImage(tag);
  };
  switch (request.kind) {
    case RequestKind::kStatus:
    case RequestKind::kWatch: break;
    case RequestKind::kEq: toggle(kEqEnableTag, settings_.EqEnabled != 0, request.value); break;
    case RequestKind::k3D: toggle(kEq3DEnableTag, settings_.D3Enabled != 0, request.value); break;
    case RequestKind::kVirtual: toggle(kVirtualEnableTag, settings_.VirtualEnabled != 0, request.value); break;
    case RequestKind::kLed: toggle(kLedTag, settings_.LedOn != 0, request.value); break;
    case RequestKind::kMicMute: toggle(kMicMuteTag, settings_.MicMuteOn != 0, request.value); break;
    case RequestKind::kMicBoost: toggle(kMicBoostTag, settings_.MicBoostOn != 0, request.value); break;
    // The four preset tags must be consecutive: preset 3 clicks kPresetS1Tag + 2. The effect tags
    // below follow the same rule with five.
    case RequestKind::kPreset: ClickImage(kPresetS1Tag + std::clamp(request.value, 1, 4) - 1); break;
    case RequestKind::kEffect: ClickImage(kEffectNothingTag + std::clamp(request.value, 1, 5) - 1); break;
    case RequestKind::kRotate: {
      // CW and CCW each toggle their own rotation and stop the other one.
      const bool clockwise = settings_.RotateClockwise == 1;
      const bool counterclockwise = settings_.RotateCounterclockwise == 1;
      // Both flags were read before the first click, so a click that changes the settings cannot
      // trigger a later test. Value 2 while clockwise runs makes a single click, on the
      // counterclockwise image, whose handler stops the other rotation.
      if (request.value == 1 && !clockwise) ClickImage(kClockwiseTag);
      if (request.value == 2 && !counterclockwise) ClickImage(kCounterclockwiseTag);
      if (request.value == 0 && clockwise) ClickImage(kClockwiseTag);
      if (request.value == 0 && counterclockwise) ClickImage(kCounterclockwiseTag);
      break;
    }
    case RequestKind::kBand: {
      EventScope scope(*this);
      // The band is limited to the sliders there are; the code is passed on as it came.
      PlaceBandCode(std::clamp(request.value, 0, kBandSliderCount - 1), request.code);
      break;
    }
    case RequestKind::kMicVolume: {
      // As the slider sets the level its knob's place stands for.
      EventScope scope(*this);
      MicContext mic = Mic();
      // Clamped while still signed: -5 becomes 0, where a direct cast to unsigned would make it a
      // huge level.
      SetMicLevel(mic, static_cast<std::uint32_t>(std::clamp(request.value, 0, 100)));
      break;
    }
    case RequestKind::kResetEq: ClickImage(kEqResetTag); break;
    case RequestKind::kResetVirtual: ClickImage(kVirtualResetTag); break;
    case RequestKind::kLoad:
    case RequestKind::kSave: {
      const Outcome outcome =
          request.kind == RequestKind::kLoad ? LoadProfileFile(request.path) : SaveProfileFile(request.path);
      if (!outcome.ok()) return {false, ToUtf8(outcome.error().message)};
      break;
    }
    case RequestKind::kShow: {
      EventScope scope(*this);
      system_.host.RestoreFromTray();
      break;
    }
    case RequestKind::kHide: {
      EventScope scope(*this);
      system_.host.HideToTray();
      break;
    }
    case RequestKind::kQuit: ExitRequested(); break;
  }
  return {true, {}};
}

// Builds a snapshot from the form's own fields without asking the device or the driver.
// Program::AfterEvent compares it with the previous one, so a field that changed without need
// would be reported as a change.
ControlStatus TAudioMainForm::Status(const std::string& version) const {
  ControlStatus status;
  status.version = version;
  status.device = device_.DeviceActive != 0;
  status.page = PageName(window_.currentPage);
  status.skin = ToUtf8(window_.currentSkin);
  status.language = ToUtf8(window_.currentLanguage);
  status.eqEnabled = settings_.EqEnabled != 0;
  status.preset = std::clamp(settings_.CurrentPreset, 1, 4);
  // Presets count from 1 and slots from 0, so preset 2 reads slot 1; the clamp above keeps the
  // slot within 0..3.
  const EqPresetRecord preset = UnpackPresetSlot(settings_.ConfigImage, status.preset - 1);
  for (std::size_t band = 0; band < status.bands.size(); ++band) status.bands[band] = preset.Bands[band];
  status.threeDEnabled = settings_.D3Enabled != 0;
  status.effect = EffectName(settings_.CurrentEffect);
  status.virtualEnabled = settings_.VirtualEnabled != 0;
  // Clockwise wins should both flags be 1, and a flag counts only when it is exactly 1, as in
  // CarryOut.
  status.rotate = RotateName(settings_.RotateClockwise == 1 ? 1 : (settings_.RotateCounterclockwise == 1 ? 2 : 0));
  status.led = settings_.LedOn != 0;
  // Limited while still unsigned, so a value too large for int gives 100 and not a negative
  // number.
  status.micVolume = static_cast<int>(std::min<std::uint32_t>(settings_.MicVolumePercent, 100));
  status.micMute = settings_.MicMuteOn != 0;
  status.micBoost = settings_.MicBoostOn != 0;
  return status;
}

}  // namespace aurivo
