// The main window: the owner of every object and all state of the program
// for the whole run, and the composition of its parts. A host (the Win32
// window, the headless host of the tests and the scenario runner) builds
// the platform services, constructs the window, and feeds it the events of
// its event loop through the public calls below, on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ControlRequests.h"
#include "device/DeviceDiscovery.h"
#include "device/DriverChannel.h"
#include "platform/api/AudioDevices.h"
#include "platform/api/DesCipher.h"
#include "platform/api/DeviceNotifications.h"
#include "platform/api/DriverPort.h"
#include "platform/api/Folders.h"
#include "platform/api/HidBus.h"
#include "platform/api/ListenSwitch.h"
#include "platform/api/MicControl.h"
#include "platform/api/Pictures.h"
#include "platform/api/ProfileStore.h"
#include "platform/api/Services.h"
#include "platform/api/WaveIn.h"
#include "platform/api/WindowEvents.h"
#include "platform/api/WindowHost.h"
#include "settings/ApplicationFolders.h"
#include "skin/SkinnedWindow.h"
#include "sound/CodecCommands.h"
#include "sound/LevelMeter.h"
#include "sound/MicPage.h"
#include "sound/Profiles.h"
#include "sound/SoundSettings.h"
#include "base/Outcome.h"

namespace aurivo {

// The exit request's name: the registered window message another program
// broadcasts to close this one.
inline constexpr char16_t kExitMessageName[] = u"WM_KestraAPP_EXIT";

// Where a run keeps the user's settings (the last profile, the language
// and skin choice, the last saved profile's path): in the per-user folder
// itself, or, for a run on the simulated codec, in its sub-folder
// "Simulated", so that a demonstration never replaces the settings the
// user made for the real device.
enum class SettingsPlace { kUser, kSimulated };
inline constexpr char16_t kSimulatedSettingsFolder[] = u"Simulated";

// The slider drags and icon moves of the pointer hook.
enum DragKindValue : std::int32_t { kDragNone = 0, kDragEqBand = 1, kDragMic = 2, kDragFree = 3, kDrag3D = 4 };

struct DragState {
  std::uint8_t DragActive = 0;
  ScreenPoint DragStartCursor;
  Control* DragControl = nullptr;
  std::int32_t DragStartLeft = 0;
  std::int32_t DragStartTop = 0;
  std::int32_t DragKind = kDragNone;
};

class TAudioMainForm final : public WindowEvents {
 public:
  TAudioMainForm(const SystemServices& system, const DeviceServices& device,
                 SettingsPlace settingsPlace = SettingsPlace::kUser);
  ~TAudioMainForm() override;
  TAudioMainForm(const TAudioMainForm&) = delete;
  TAudioMainForm& operator=(const TAudioMainForm&) = delete;

  // The start-up order; an error ends the program before the window is
  // created (the caller shows it in the error box and runs no shut-down).
  // A second copy stops right after its single-instance test.
  Outcome StartUp();
  // The create event. A second copy raises the first one and asks the host
  // to close; its destroy event then runs no shut-down.
  void FormCreate();
  // The activation event: the application goes to the tray.
  void FormActivate();
  // The destroy event: the shut-down order.
  void FormDestroy();

  // A mouse button pressed or released on a control (nullptr: on the
  // window itself), after the hook. A left release on the control the left
  // press was on is a click and fires its click event.
  void MouseDown(Control* control, MouseButton button) override;
  void MouseUp(Control* control, MouseButton button) override;
  // The application-wide pointer hook; the host runs it for every left
  // press, move and left release before the message reaches its control.
  void HandleAppMessage(PointerMessage message) override;

  // Keys and the mouse wheel (app/Keyboard.cpp): the focus walk, and the
  // same handlers and drag steps a click or a drag runs.
  void KeyPressed(Key key, KeyModifiers modifiers) override;
  void WheelTurned(Control* control, int notches) override;
  // A screen reader's default action (app/Accessibility.cpp).
  void AccessibleAction(Control* control) override;

  // Tray menu picks and the timer.
  void LanguageMenuClick(int index) override;
  void SkinMenuClick(int index) override;
  void CloseMenuClick() override;
  void TimerTimer() override;
  // Another program's exit request closes the window.
  void ExitRequested() override;
  // Device notices and filled wave-in buffers.
  void OnDeviceArrived(const DeviceNotice& notice) override;
  void OnDeviceRemoved(const DeviceNotice& notice) override;
  void OnWaveData(std::uintptr_t token) override;

  // For hosts and the scenario runner.
  Form& form() override { return window_.form; }
  SkinnedWindow& window() { return window_; }
  const SoundSettings& settings() const { return settings_; }
  const ActiveDevice& device() const { return device_; }
  int currentPage() const { return window_.currentPage; }
  const std::u16string& applicationTitle() const { return applicationTitle_; }
  const std::u16string& programFolder() const { return window_.programFolder; }
  const DragState& drag() const { return drag_; }
  // A request from another program (app/ControlRequests.h), carried out
  // as the matching clicks would be. One that changes the sound is
  // refused without the device, with the device warning's text and no
  // message box.
  ControlAnswer CarryOut(const ControlRequest& request);
  // What the status request reports.
  ControlStatus Status(const std::string& version) const;

  // Whether the rotation tick has work: a rotation flag is on and the
  // device is present. The 20 ms timer is armed exactly while it has.
  bool RotationRuns() const;

 private:
  // Brackets every event the host reports. It marks the form changed on
  // entry (so a modal box the handler opens shows the state so far) and on
  // exit when the event may have changed what the window shows, and then
  // arms or disarms the host's timer to follow RotationRuns.
  class EventScope {
   public:
    explicit EventScope(TAudioMainForm& owner, bool changesShown = true);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
    // For an event that finds out only while it runs whether it changed
    // anything shown.
    void SetChangesShown(bool changesShown) { changesShown_ = changesShown; }

   private:
    TAudioMainForm& owner_;
    bool changesShown_;
  };
  void FollowRotation();
  // Brings every control's accessible facts (name, on, value) up to date
  // with the captions, settings and knob places; after every event.
  void DescribeControls();

  SoundContext Sound();
  MicContext Mic();
  ProfileFiles Files();
  ShownSettings Shown() const;
  void ShowDeviceLabel(bool active);
  // Shows an error that ended a handler in the platform's error box.
  void ShowError(const Outcome& outcome);

  // Frame.
  void FormMouseDown(MouseButton button);
  void CloseImageClick();
  void MinimizeImageClick();
  void Click(Control& control);
  void RunHandler(Handler handler, Control* control, MouseButton button);

  // Start-up, hot-plug and shut-down.
  Outcome LoadSkinAndLanguageMenus();
  void RefreshMicrophone();
  void OnDeviceArrival(const DeviceNotice& notice);
  void OnDeviceRemoval(const DeviceNotice& notice);
  void TakePresentDevice();
  void ShutDown();
  void ShutDownCodec();

  // Control interaction.
  Outcome OnImageMouseDown(Control& sender);
  Outcome OnImageMouseUp(Control& sender);
  void OnLabelMouseDown(Control& sender);
  void OnLabelMouseUp(Control& sender);
  void OnLabelPageMouseDown(Control& sender);
  Outcome CycleCouplingMode(int tag, int& mode);
  void Couple3DSliders(int sliderTag, int top);
  void PointerPress();
  void PointerMove();
  void PointerRelease();
  // One step of a drag of kind on control from (startLeft, startTop) by
  // (dx, dy): what a pointer move does, and what a key or the wheel does.
  void DragStep(Control& control, std::int32_t kind, int startLeft, int startTop, int dx, int dy);
  // Whether the pointer hook leaves a left press on control alone (no
  // drag, no device warning).
  bool HookIgnoresPress(Control& control);
  // Keyboard (app/Keyboard.cpp).
  void ClickByKey(Control& control);
  void SliderKey(Control& knob, int dy);
  void PageByKey(int tabNumber, int step);
  void BandSequence(int sliderTag);
  // Band n (0: 60 Hz) set to code, kept in the current preset, and the
  // knobs placed again from the stored codes.
  void PlaceBandCode(int band, std::uint16_t code);
  // A left click on the picture with tag, as the user makes it.
  void ClickImage(int tag);
  Outcome LoadProfileFile(const std::string& path);
  Outcome SaveProfileFile(const std::string& path);
  void OnMicTrackSet(int top);
  // The no-device warning; at most one for a single left press.
  void DeviceWarning();
  void ShowAbout();

  SystemServices system_;
  DeviceServices devices_;
  // Owned members, constructed in this order and destroyed in reverse.
  APPLICATION_FOLDER_PATH applicationFolders_;
  SkinnedWindow window_;
  DriverChannel driver_;
  ActiveDevice device_;
  SoundSettings settings_;
  // The microphone held by RefreshMicrophone, until the end of the
  // start-up or the device's removal.
  std::unique_ptr<MicHold> micHold_;
  LevelMeter meter_;

  SettingsPlace settingsPlace_;
  std::uint8_t WindowsVersionClass = 0;
  // Under %APPDATA%: the per-user folder, or its "Simulated" sub-folder.
  std::u16string perUserFolder_;
  std::u16string applicationTitle_;
  DragState drag_;
  // The control the left button went down on, for the click on release.
  Control* leftPressControl_ = nullptr;
  // A device warning was shown for the left press under way.
  bool pressWarned_ = false;
  // The host's timer is armed (see RotationRuns).
  bool timerArmed_ = false;
  bool shutDownDone_ = false;
  // Another copy held the single-instance mark when this one started.
  bool secondCopy_ = false;
};

}  // namespace aurivo
