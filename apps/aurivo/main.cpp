// The program: builds the platform services, the main window and its
// window host, and runs the message loop.
//
//   Aurivo.exe                   the real devices
//   Aurivo.exe --simulate        the simulated codec (also AURIVO_SIMULATE=1),
//                                plugged in from the start
//     --unplugged                  ... not plugged in
//     --wire-log FILE              appends the codec's wire log to FILE
#include "platform/win32/Win32WindowHost.h"

#include <mmsystem.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioMainForm.h"
#include "base/FilePath.h"
#include "platform/api/Backends.h"
#include "platform/sim/SimulatedDevices.h"
#include "platform/win32/WideApi.h"
#include "platform/win32/Win32AudioDevices.h"
#include "platform/win32/Win32DriverPort.h"
#include "platform/win32/Win32HidBus.h"
#include "platform/win32/Win32ListenSwitch.h"
#include "platform/win32/Win32MicEndpoint.h"
#include "platform/win32/Win32WaveIn.h"

namespace {

using namespace aurivo;

struct Options {
  bool simulate = false;
  bool unplugged = false;
  std::u16string wireLog;
};

Options ParseOptions(const std::vector<std::u16string>& arguments) {
  Options options;
  wchar_t value[8] = {};
  const DWORD length = GetEnvironmentVariableW(L"AURIVO_SIMULATE", value, 8);
  options.simulate = length == 1 && value[0] == L'1';
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"--simulate") {
      options.simulate = true;
    } else if (arguments[i] == u"--unplugged") {
      options.unplugged = true;
    } else if (arguments[i] == u"--wire-log" && i + 1 < arguments.size()) {
      options.wireLog = arguments[++i];
    }
  }
  return options;
}

// Appends the simulated codec's wire-log lines that are not written yet to
// a file.
class WireLogWriter {
 public:
  WireLogWriter(const sim::SimCodec& codec, std::u16string path) : codec_(codec), path_(std::move(path)) {}
  ~WireLogWriter() { Flush(); }
  WireLogWriter(const WireLogWriter&) = delete;
  WireLogWriter& operator=(const WireLogWriter&) = delete;

  void Flush() {
    const std::vector<std::string>& log = codec_.wireLog();
    if (log.size() < written_) written_ = 0;  // the log was cleared
    if (log.size() == written_) return;
    std::ofstream out(ToFsPath(path_), std::ios::binary | std::ios::app);
    if (!out) return;
    for (; written_ < log.size(); ++written_) out << log[written_] << '\n';
  }

 private:
  const sim::SimCodec& codec_;
  std::u16string path_;
  std::size_t written_ = 0;
};

// The simulated codec with its audio side and services, and the
// recording's buffers, delivered as a real recording delivers them.
struct Simulation {
  explicit Simulation(bool plugged) {
    if (plugged) devices.codec.Plug();
  }

  // Called on every timer tick: a 400-byte buffer at 8000 bytes a second
  // is filled every 50 ms.
  void Tick(HWND window) {
    const ULONGLONG now = GetTickCount64();
    if (!devices.audio.recording()) {
      lastBuffer = now;
      return;
    }
    if (now - lastBuffer < 50) return;
    lastBuffer = now;
    if (const std::uintptr_t token = devices.audio.DeliverBuffer()) {
      PostMessageW(window, MM_WIM_DATA, 0, static_cast<LPARAM>(token));
    }
  }

  sim::SimulatedDevices devices;
  ULONGLONG lastBuffer = 0;
};

// The main window's events, with the simulation's recording buffers and
// wire log kept up on every timer tick.
class MainFormEvents final : public WindowEvents {
 public:
  MainFormEvents(WindowEvents& mainForm, HWND window, Simulation* simulation, WireLogWriter* wireLog)
      : mainForm_(mainForm), window_(window), simulation_(simulation), wireLog_(wireLog) {}

  Form& form() override { return mainForm_.form(); }
  void MouseDown(Control* control, MouseButton button) override { mainForm_.MouseDown(control, button); }
  void MouseUp(Control* control, MouseButton button) override { mainForm_.MouseUp(control, button); }
  void HandleAppMessage(PointerMessage message) override { mainForm_.HandleAppMessage(message); }
  void LanguageMenuClick(int index) override { mainForm_.LanguageMenuClick(index); }
  void SkinMenuClick(int index) override { mainForm_.SkinMenuClick(index); }
  void CloseMenuClick() override { mainForm_.CloseMenuClick(); }
  void TimerTimer() override {
    mainForm_.TimerTimer();
    if (simulation_ != nullptr) simulation_->Tick(window_);
    if (wireLog_ != nullptr) wireLog_->Flush();
  }
  void WndProc(std::uint32_t message) override { mainForm_.WndProc(message); }
  void OnDeviceChange(std::uint32_t event, const DeviceBroadcast& broadcast) override {
    mainForm_.OnDeviceChange(event, broadcast);
  }
  void OnWaveData(std::uintptr_t token) override { mainForm_.OnWaveData(token); }

 private:
  WindowEvents& mainForm_;
  HWND window_;
  Simulation* simulation_;
  WireLogWriter* wireLog_;
};

// The real device-facing services.
struct RealDevices {
  explicit RealDevices(HWND window) : waveIn(std::make_unique<Win32WaveIn>(window)) {}

  DeviceServices services() const { return {*hid, *driverPort, *audioDevices, *mic, *waveIn, *listen}; }

  std::unique_ptr<HidBus> hid = std::make_unique<Win32HidBus>();
  std::unique_ptr<DriverPort> driverPort = std::make_unique<Win32DriverPort>();
  std::unique_ptr<AudioDevices> audioDevices = std::make_unique<Win32AudioDevices>();
  std::unique_ptr<MicEndpoint> mic = std::make_unique<Win32MicEndpoint>();
  std::unique_ptr<WaveIn> waveIn;
  std::unique_ptr<ListenSwitch> listen = std::make_unique<Win32ListenSwitch>();
};

int RunProgram(HINSTANCE instance) {
  const Options options = ParseOptions(CommandLineArguments(0, nullptr));

  // Declared in the order they must outlive each other: the window host
  // first (the recording reports to its window), the main window last.
  Win32WindowHost host(instance);
  if (!host.created()) {
    MessageBoxW(nullptr, L"The main window could not be created.", L"Aurivo", MB_OK | MB_ICONERROR);
    return 1;
  }
  const SystemBackends system;
  std::unique_ptr<Simulation> simulation;
  if (options.simulate) simulation = std::make_unique<Simulation>(!options.unplugged);
  std::unique_ptr<WireLogWriter> wireLog;
  if (simulation && !options.wireLog.empty()) {
    wireLog = std::make_unique<WireLogWriter>(simulation->devices.codec, options.wireLog);
  }
  std::unique_ptr<RealDevices> real;
  if (!simulation) real = std::make_unique<RealDevices>(host.mainWindow());
  TAudioMainForm mainForm(system.With(host, host), simulation ? simulation->devices.services() : real->services());
  MainFormEvents events(mainForm, host.mainWindow(), simulation.get(), wireLog.get());
  host.Attach(&events);

  const Outcome started = mainForm.StartUp();
  if (!started.ok()) {
    // Start-up failed: the error box, and no shut-down.
    host.Attach(nullptr);
    const std::u16string& title = mainForm.applicationTitle();
    MessageBoxW(nullptr, win32::Wide(started.error().message), title.empty() ? L"Aurivo" : win32::Wide(title),
                MB_OK | MB_ICONERROR);
    return 0;
  }
  mainForm.FormCreate();
  if (host.ShowMainWindow()) mainForm.FormActivate();
  host.Run();
  mainForm.FormDestroy();
  host.Attach(nullptr);
  if (wireLog) wireLog->Flush();
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return RunProgram(instance); }
