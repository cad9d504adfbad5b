// The main window's frame: construction, the create, activation and
// destroy events, the window's own buttons, and the routing of input,
// timer, device and wave-in messages to the parts that handle them.
#include "app/AudioMainForm.h"

#include "base/WideText.h"
#include "settings/AppConfig.h"
#include "skin/Captions.h"
#include "sound/Listen.h"
#include "sound/Profiles.h"
#include "sound/VirtualSpeakers.h"

namespace aurivo {

TAudioMainForm::TAudioMainForm(const SystemServices& system, const DeviceServices& devices, SettingsPlace settingsPlace)
    : system_(system),
      devices_(devices),
      window_(system.store, system.folders, system.pictures, system.host),
      driver_(devices.driverPort),
      meter_(devices.waveIn),
      settingsPlace_(settingsPlace) {}

TAudioMainForm::~TAudioMainForm() = default;

SoundContext TAudioMainForm::Sound() { return SoundContext{devices_.hid, driver_, device_, settings_, window_}; }

ProfileFiles TAudioMainForm::Files() {
  return ProfileFiles{system_.store,
                      system_.folders,
                      system_.host,
                      UserConfigPath(system_.folders, perUserFolder_),
                      window_.ProgramConfig(),
                      perUserFolder_,
                      applicationFolders_.InstallFolderName};
}

MicContext TAudioMainForm::Mic() { return MicContext{devices_.mic, meter_, device_, settings_, window_}; }

ShownSettings TAudioMainForm::Shown() const {
  ShownSettings shown;
  shown.EqEnabled = static_cast<int>(settings_.EqEnabled);
  shown.D3Enabled = static_cast<int>(settings_.D3Enabled);
  shown.FbmOn = static_cast<int>(settings_.FbmOn);
  shown.CurrentPreset = settings_.CurrentPreset;
  shown.CurrentEffect = settings_.CurrentEffect;
  shown.MicBoostOn = static_cast<int>(settings_.MicBoostOn);
  shown.MicMuteOn = static_cast<int>(settings_.MicMuteOn);
  shown.MicVolumePercent = static_cast<int>(settings_.MicVolumePercent);
  shown.VirtualEnabled = static_cast<int>(settings_.VirtualEnabled);
  shown.RotateClockwise = static_cast<int>(settings_.RotateClockwise);
  shown.RotateCounterclockwise = static_cast<int>(settings_.RotateCounterclockwise);
  shown.LedOn = settings_.LedOn;
  shown.DeviceActive = device_.DeviceActive;
  return shown;
}

void TAudioMainForm::ShowDeviceLabel(bool active) {
  LABEL_TEXT_DEFINE& record = window_.MultiLanguage[active ? LabelKey::LabelActive : LabelKey::LabelUnactive];
  ApplyLabelText(record, window_[MainControl::DeviceActiveLabel], true, window_.MultiLanguage.global(), system_.host,
                 window_.vistaOrLater);
}

void TAudioMainForm::ShowError(const Outcome& outcome) {
  if (outcome.ok()) return;
  system_.host.ShowMessage(outcome.error().message, applicationTitle_, MessageIcon::kError);
}

// ---- Events, repaints and the timer ----

bool TAudioMainForm::RotationRuns() const {
  return (settings_.RotateClockwise == 1 || settings_.RotateCounterclockwise == 1) && device_.DeviceActive != 0;
}

void TAudioMainForm::FollowRotation() {
  const bool wanted = RotationRuns();
  if (wanted == timerArmed_) return;
  timerArmed_ = wanted;
  system_.host.SetTimerArmed(wanted);
}

TAudioMainForm::EventScope::EventScope(TAudioMainForm& owner, bool changesShown)
    : owner_(owner), changesShown_(changesShown) {
  if (changesShown_) MarkChanged(owner_.window_.form);
}

TAudioMainForm::EventScope::~EventScope() {
  if (changesShown_) {
    owner_.DescribeControls();
    MarkChanged(owner_.window_.form);
  }
  owner_.FollowRotation();
}

// ---- Create, activate, destroy ----

void TAudioMainForm::FormCreate() {
  EventScope scope(*this);
  // The pointer hook is the host's: it calls HandleAppMessage for every
  // left press, move and release before the control sees it.
  if (!secondCopy_) return;
  WindowHost& host = system_.host;
  host.RaiseFirstCopy(applicationTitle_);
  host.SuppressMainWindow();
  host.CloseWindow();
}

void TAudioMainForm::FormActivate() {
  EventScope scope(*this);
  system_.host.HideToTray();
}

void TAudioMainForm::FormDestroy() {
  EventScope scope(*this);
  // A second copy started nothing, so it has nothing to shut down.
  if (shutDownDone_ || secondCopy_) return;
  shutDownDone_ = true;
  ShutDown();
}

// ---- The window's own buttons and the tray menu ----

void TAudioMainForm::FormMouseDown(MouseButton button) {
  if (button == MouseButton::kLeft) {
    system_.host.StartWindowMove();
    system_.host.ProcessPendingMessages();
  } else if (button == MouseButton::kRight) {
    system_.host.CloseWindow();
  }
}

void TAudioMainForm::CloseImageClick() { system_.host.HideToTray(); }

void TAudioMainForm::MinimizeImageClick() { system_.host.Minimize(); }

void TAudioMainForm::CloseMenuClick() {
  EventScope scope(*this);
  system_.host.CloseWindow();
}

void TAudioMainForm::TimerTimer() {
  // A tick with no rotation to run changes nothing.
  EventScope scope(*this, RotationRuns());
  SoundContext context = Sound();
  OnRotationTick(context);
}

void TAudioMainForm::ExitRequested() {
  EventScope scope(*this);
  system_.host.CloseWindow();
}

void TAudioMainForm::OnWaveData(std::uintptr_t token) {
  // Most buffers leave the meter's bar as wide as it was.
  EventScope scope(*this, false);
  const int barWidth = window_[MainControl::MicProgressImage].Width;
  MicContext context = Mic();
  OnMicData(context, token);
  scope.SetChangesShown(window_[MainControl::MicProgressImage].Width != barWidth);
}

// ---- Input routing ----

void TAudioMainForm::MouseDown(Control* control, MouseButton button) {
  EventScope scope(*this);
  if (button == MouseButton::kLeft) {
    leftPressControl_ = control;
  } else {
    // Only a left press passes the hook; a warning it gave belongs to it.
    pressWarned_ = false;
  }
  if (control == nullptr) {
    FormMouseDown(button);
    return;
  }
  RunHandler(control->OnMouseDown, control, button);
}

void TAudioMainForm::MouseUp(Control* control, MouseButton button) {
  EventScope scope(*this);
  if (control != nullptr) RunHandler(control->OnMouseUp, control, button);
  if (button != MouseButton::kLeft) return;
  Control* pressed = leftPressControl_;
  leftPressControl_ = nullptr;
  if (control != nullptr && control == pressed) Click(*control);
}

void TAudioMainForm::Click(Control& control) { RunHandler(control.OnClick, &control, MouseButton::kLeft); }

void TAudioMainForm::RunHandler(Handler handler, Control* control, MouseButton button) {
  SoundContext sound = Sound();
  switch (handler) {
    case Handler::kNone: return;
    case Handler::kFormMouseDown: FormMouseDown(button); return;
    case Handler::kCloseImageClick: CloseImageClick(); return;
    case Handler::kMinimizeImageClick: MinimizeImageClick(); return;
    case Handler::kOnImageMouseDown: ShowError(OnImageMouseDown(*control)); return;
    case Handler::kOnImageMouseUp: ShowError(OnImageMouseUp(*control)); return;
    case Handler::kOnLabelMouseDown: OnLabelMouseDown(*control); return;
    case Handler::kOnLabelMouseUp: OnLabelMouseUp(*control); return;
    case Handler::kOnLabelPageMouseDown: OnLabelPageMouseDown(*control); return;
    case Handler::kEQResetImageClick:
    case Handler::kEQResetLabelClick: ShowError(ResetEq(sound)); return;
    case Handler::kD3ResetImageClick:
    case Handler::kD3ResetLabelClick: ShowError(Reset3D(sound)); return;
    case Handler::kVirtualResetImageClick:
    case Handler::kVirtualResetLabelClick: ResetSpeakerLayout(sound); return;
    case Handler::kListenToDeviceCheckBoxClick: {
      // The box ticks itself on its click; the endpoints follow it and the
      // audio service is restarted so that it reads them.
      control->Checked = !control->Checked;
      SetListenProperties(devices_.listen, control->Checked, device_.vendorId, device_.productId);
      RestartAudioService(devices_.listen);
      system_.host.Wait(300);
      return;
    }
  }
}

}  // namespace aurivo
