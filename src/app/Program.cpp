/*
 * Wraps the main window so that a host event or a request line reaching it is followed by the same
 * closing step. Events passes the host's events to the form and then runs AfterEvent, which calls
 * the owner's hook and tells the channel when the status differs from the last one kept. Requests
 * does the same around CarryOut, but only between a successful Start and End.
 */
#include "app/Program.h"

#include <utility>

namespace aurivo {

Program::Program(const ProgramParts& parts)
    : form_(parts.system, parts.devices, parts.settingsPlace),
      afterEvent_(parts.afterEvent),
      events_(*this, form_),
      requests_(*this) {}

Program::~Program() = default;

Outcome Program::Start(const std::function<bool()>& showWindow) {
  Outcome started = form_.StartUp();
  if (!started.ok()) return started;
  // Set only once StartUp has succeeded; after a failed start End does nothing and requests are
  // refused.
  started_ = true;
  form_.FormCreate();
  shown_ = !showWindow || showWindow();
  if (shown_) form_.FormActivate();
  // What start-up sent the device is out before the event loop waits.
  AfterEvent();
  return {};
}

void Program::End() {
  if (!started_ || ended_) return;
  // Set before FormDestroy, so a second End or a request arriving during the shut-down is turned
  // away.
  ended_ = true;
  form_.FormDestroy();
  AfterEvent();
}

void Program::AfterEvent() {
  if (afterEvent_) afterEvent_();
  if (channel_ == nullptr) return;
  ControlStatus status = form_.Status(version_);
  if (lastStatus_ == status) return;
  // Stored before the channel is told, so an AfterEvent reached from inside StatusChanged does not
  // report the same status again.
  lastStatus_ = status;
  channel_->StatusChanged(status);
}

bool Program::ServeRequests(ControlRequestChannel& channel, std::string version) {
  // Version and starting status are in place before Open, so a status asked for meanwhile carries
  // the version and the first report is a real change. Only a pointer to the channel is kept: it
  // must outlive the events that follow.
  version_ = std::move(version);
  lastStatus_ = form_.Status(version_);
  if (!channel.Open(requests_)) return false;
  channel_ = &channel;
  return true;
}

ControlAnswer Program::Requests::Handle(std::string_view line) {
  const ParsedRequest parsed = ParseRequest(line);
  if (!parsed.request) return {false, parsed.error};
  if (!program_.started_ || program_.ended_) return {false, "the program is not running"};
  const ControlAnswer answer = program_.form_.CarryOut(*parsed.request);
  // Runs for a request the form refused too, and before the answer is returned.
  program_.AfterEvent();
  return answer;
}

ControlStatus Program::Requests::Status() { return program_.form_.Status(program_.version_); }

void Program::Events::MouseDown(Control* control, MouseButton button) {
  form_.MouseDown(control, button);
  program_.AfterEvent();
}

void Program::Events::MouseUp(Control* control, MouseButton button) {
  form_.MouseUp(control, button);
  program_.AfterEvent();
}

void Program::Events::HandleAppMessage(PointerMessage message) {
  form_.HandleAppMessage(message);
  program_.AfterEvent();
}

void Program::Events::KeyPressed(Key key, KeyModifiers modifiers) {
  form_.KeyPressed(key, modifiers);
  program_.AfterEvent();
}

void Program::Events::WheelTurned(Control* control, int notches) {
  form_.WheelTurned(control, notches);
  program_.AfterEvent();
}

void Program::Events::AccessibleAction(Control* control) {
  form_.AccessibleAction(control);
  program_.AfterEvent();
}

void Program::Events::LanguageMenuClick(int index) {
  form_.LanguageMenuClick(index);
  program_.AfterEvent();
}

void Program::Events::SkinMenuClick(int index) {
  form_.SkinMenuClick(index);
  program_.AfterEvent();
}

void Program::Events::CloseMenuClick() {
  form_.CloseMenuClick();
  program_.AfterEvent();
}

void Program::Events::TimerTimer() {
  form_.TimerTimer();
  program_.AfterEvent();
}

void Program::Events::ExitRequested() {
  form_.ExitRequested();
  program_.AfterEvent();
}

void Program::Events::OnDeviceArrived(const DeviceNotice& notice) {
  form_.OnDeviceArrived(notice);
  program_.AfterEvent();
}

void Program::Events::OnDeviceRemoved(const DeviceNotice& notice) {
  form_.OnDeviceRemoved(notice);
  program_.AfterEvent();
}

void Program::Events::OnWaveData(std::uintptr_t token) {
  form_.OnWaveData(token);
  program_.AfterEvent();
}

}  // namespace aurivo
