// The whole program put together once for every way it runs (the Windows
// and Linux programs, the scenario runner, the fuzz targets, the tests):
// the main window built from the system's and the device's services, the
// start-up order that brings it up, the events a window host reports to
// it, and the shut-down.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/AudioMainForm.h"
#include "base/Outcome.h"
#include "platform/api/ControlRequests.h"
#include "platform/api/Services.h"
#include "platform/api/WindowEvents.h"

namespace aurivo {

// What a program is made of besides its window host's event loop.
struct ProgramParts {
  ProgramParts(const SystemServices& systemServices, const DeviceServices& deviceServices,
               SettingsPlace place = SettingsPlace::kUser, std::function<void()> afterEachEvent = {})
      : system(systemServices), devices(deviceServices), settingsPlace(place), afterEvent(std::move(afterEachEvent)) {}

  SystemServices system;
  DeviceServices devices;
  SettingsPlace settingsPlace;
  // Called after every event the host reports (the simulated codec's wire
  // log is written out there); may be empty.
  std::function<void()> afterEvent;
};

class Program {
 public:
  explicit Program(const ProgramParts& parts);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The start-up order: the main window's start-up, then its create event
  // and, when showWindow says the window is shown, its activation (without
  // showWindow it always is). An error ends it before the window is
  // created; the caller shows it, and no shut-down runs at End. A second
  // copy stops after its create event has raised the first one.
  Outcome Start(const std::function<bool()>& showWindow = {});
  // The destroy event: the shut-down order, once, and only after a start
  // that succeeded.
  void End();
  // Whether the start showed the window (and activated the main window).
  bool Shown() const { return shown_; }

  // From now on requests from other programs come in through channel
  // (which is told of every change of the status after an event or a
  // request), answered with version in the status. False when the channel
  // could not be opened; the program runs on without it.
  bool ServeRequests(ControlRequestChannel& channel, std::string version);
  // What a channel hands requests to (ServeRequests opens it with this).
  ControlRequestHandler& requests() { return requests_; }

  // What the host reports its events to: the main window's own, each
  // followed by afterEvent.
  WindowEvents& events() { return events_; }
  TAudioMainForm& form() { return form_; }
  const TAudioMainForm& form() const { return form_; }

 private:
  // The main window's events, each followed by the after-event call.
  class Events final : public WindowEvents {
   public:
    Events(Program& program, TAudioMainForm& form) : program_(program), form_(form) {}

    Form& form() override { return form_.form(); }
    void MouseDown(Control* control, MouseButton button) override;
    void MouseUp(Control* control, MouseButton button) override;
    void HandleAppMessage(PointerMessage message) override;
    void KeyPressed(Key key, KeyModifiers modifiers) override;
    void WheelTurned(Control* control, int notches) override;
    void AccessibleAction(Control* control) override;
    void LanguageMenuClick(int index) override;
    void SkinMenuClick(int index) override;
    void CloseMenuClick() override;
    void TimerTimer() override;
    void ExitRequested() override;
    void OnDeviceArrived(const DeviceNotice& notice) override;
    void OnDeviceRemoved(const DeviceNotice& notice) override;
    void OnWaveData(std::uintptr_t token) override;

   private:
    Program& program_;
    TAudioMainForm& form_;
  };

  // Requests from other programs, between the start and the end.
  class Requests final : public ControlRequestHandler {
   public:
    explicit Requests(Program& program) : program_(program) {}
    ControlAnswer Handle(std::string_view line) override;
    ControlStatus Status() override;

   private:
    Program& program_;
  };

  // After every event and request: the after-event call, and the channel
  // told when the status has changed.
  void AfterEvent();

  TAudioMainForm form_;
  std::function<void()> afterEvent_;
  Events events_;
  Requests requests_;
  ControlRequestChannel* channel_ = nullptr;
  std::string version_;
  std::optional<ControlStatus> lastStatus_;
  bool started_ = false;
  bool ended_ = false;
  bool shown_ = false;
};

}  // namespace aurivo
