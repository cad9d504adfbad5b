// What both programs do with the simulated codec's wire log: after every
// event of the main window, the lines the codec logged during it are
// appended to the file named after --wire-log, so a watcher sees each
// exchange as soon as it happened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/WindowEvents.h"
#include "platform/sim/SimCodec.h"
#include "ui/Form.h"

namespace aurivo {

// Appends the codec's new wire-log lines to a file kept open for the
// program's life (opened at the first line, flushed after every batch).
class WireLogWriter {
 public:
  WireLogWriter(const sim::SimCodec& codec, std::filesystem::path path) : codec_(codec), path_(std::move(path)) {}
  ~WireLogWriter() { Flush(); }
  WireLogWriter(const WireLogWriter&) = delete;
  WireLogWriter& operator=(const WireLogWriter&) = delete;

  void Flush() {
    const std::vector<std::string>& log = codec_.wireLog();
    if (log.size() < written_) written_ = 0;  // the log was cleared
    if (log.size() == written_) return;
    if (!out_.is_open()) out_.open(path_, std::ios::binary | std::ios::app);
    if (!out_) return;
    for (; written_ < log.size(); ++written_) out_ << log[written_] << '\n';
    out_.flush();
  }

 private:
  const sim::SimCodec& codec_;
  std::filesystem::path path_;
  std::size_t written_ = 0;
  std::ofstream out_;
};

// The main window's events; after each one the wire log gets what the
// codec saw during it.
class MainFormEvents final : public WindowEvents {
 public:
  MainFormEvents(WindowEvents& mainForm, WireLogWriter* wireLog) : mainForm_(mainForm), wireLog_(wireLog) {}

  Form& form() override { return mainForm_.form(); }
  void MouseDown(Control* control, MouseButton button) override {
    mainForm_.MouseDown(control, button);
    FlushWireLog();
  }
  void MouseUp(Control* control, MouseButton button) override {
    mainForm_.MouseUp(control, button);
    FlushWireLog();
  }
  void HandleAppMessage(PointerMessage message) override {
    mainForm_.HandleAppMessage(message);
    FlushWireLog();
  }
  void LanguageMenuClick(int index) override {
    mainForm_.LanguageMenuClick(index);
    FlushWireLog();
  }
  void SkinMenuClick(int index) override {
    mainForm_.SkinMenuClick(index);
    FlushWireLog();
  }
  void CloseMenuClick() override {
    mainForm_.CloseMenuClick();
    FlushWireLog();
  }
  void TimerTimer() override {
    mainForm_.TimerTimer();
    FlushWireLog();
  }
  void ExitRequested() override {
    mainForm_.ExitRequested();
    FlushWireLog();
  }
  void OnDeviceArrived(const DeviceNotice& notice) override {
    mainForm_.OnDeviceArrived(notice);
    FlushWireLog();
  }
  void OnDeviceRemoved(const DeviceNotice& notice) override {
    mainForm_.OnDeviceRemoved(notice);
    FlushWireLog();
  }
  void OnWaveData(std::uintptr_t token) override {
    mainForm_.OnWaveData(token);
    FlushWireLog();
  }

 private:
  void FlushWireLog() {
    if (wireLog_ != nullptr) wireLog_->Flush();
  }

  WindowEvents& mainForm_;
  WireLogWriter* wireLog_;
};

}  // namespace aurivo
