#include "app/Program.h"

#include <utility>

namespace aurivo {

Program::Program(const ProgramParts& parts)
    : form_(parts.system, parts.devices, parts.settingsPlace), events_(form_, parts.afterEvent) {}

Program::~Program() = default;

Outcome Program::Start(const std::function<bool()>& showWindow) {
  Outcome started = form_.StartUp();
  if (!started.ok()) return started;
  started_ = true;
  form_.FormCreate();
  shown_ = !showWindow || showWindow();
  if (shown_) form_.FormActivate();
  // What start-up sent the device is out before the event loop waits.
  events_.AfterEvent();
  return {};
}

void Program::End() {
  if (!started_) return;
  form_.FormDestroy();
  events_.AfterEvent();
}

void Program::Events::AfterEvent() const {
  if (afterEvent_) afterEvent_();
}

void Program::Events::MouseDown(Control* control, MouseButton button) {
  form_.MouseDown(control, button);
  AfterEvent();
}

void Program::Events::MouseUp(Control* control, MouseButton button) {
  form_.MouseUp(control, button);
  AfterEvent();
}

void Program::Events::HandleAppMessage(PointerMessage message) {
  form_.HandleAppMessage(message);
  AfterEvent();
}

void Program::Events::KeyPressed(Key key, KeyModifiers modifiers) {
  form_.KeyPressed(key, modifiers);
  AfterEvent();
}

void Program::Events::WheelTurned(Control* control, int notches) {
  form_.WheelTurned(control, notches);
  AfterEvent();
}

void Program::Events::LanguageMenuClick(int index) {
  form_.LanguageMenuClick(index);
  AfterEvent();
}

void Program::Events::SkinMenuClick(int index) {
  form_.SkinMenuClick(index);
  AfterEvent();
}

void Program::Events::CloseMenuClick() {
  form_.CloseMenuClick();
  AfterEvent();
}

void Program::Events::TimerTimer() {
  form_.TimerTimer();
  AfterEvent();
}

void Program::Events::ExitRequested() {
  form_.ExitRequested();
  AfterEvent();
}

void Program::Events::OnDeviceArrived(const DeviceNotice& notice) {
  form_.OnDeviceArrived(notice);
  AfterEvent();
}

void Program::Events::OnDeviceRemoved(const DeviceNotice& notice) {
  form_.OnDeviceRemoved(notice);
  AfterEvent();
}

void Program::Events::OnWaveData(std::uintptr_t token) {
  form_.OnWaveData(token);
  AfterEvent();
}

}  // namespace aurivo
