// The program: builds the platform services, the main window and its
// window host, and runs the message loop.
//
//   Aurivo.exe                   the real devices
//   Aurivo.exe --simulate        the simulated codec (also AURIVO_SIMULATE=1),
//                                plugged in from the start
//     --unplugged                  ... not plugged in
//     --wire-log FILE              appends the codec's wire log to FILE (a
//                                  message box and exit status 1 when it
//                                  cannot be opened)
#include "platform/win32/Win32WindowHost.h"

#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/Program.h"
#include "base/FilePath.h"
#include "platform/api/Backends.h"
#include "platform/sim/SimulatedDevices.h"
#include "platform/sim/WireLog.h"
#include "platform/win32/WideApi.h"
#include "platform/win32/Win32AudioDevices.h"
#include "platform/win32/Win32DriverPort.h"
#include "platform/win32/Win32HidBus.h"
#include "platform/win32/Win32ListenSwitch.h"
#include "platform/win32/Win32MicControl.h"
#include "platform/win32/PipeRequestChannel.h"
#include "platform/win32/Win32WaveIn.h"

#ifndef AURIVO_VERSION
#define AURIVO_VERSION "0.0.0"
#endif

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

// The simulated recording's clock: a system timer on the main window,
// its filled buffers posted as MM_WIM_DATA messages. The timer's id is the
// recording's address, which is how the timer's procedure finds it.
void CALLBACK OnRecordingClock(HWND window, UINT, UINT_PTR id, DWORD) {
  if (const std::uintptr_t token = reinterpret_cast<sim::ClockedRecording*>(id)->Tick()) {
    PostMessageW(window, MM_WIM_DATA, 0, static_cast<LPARAM>(token));
  }
}

// The simulated codec, plugged in or not, with a speaking voice at its
// microphone; its recording clocked by the main window's message loop.
std::unique_ptr<sim::SimulatedDevices> Simulation(bool plugged, HWND window) {
  auto devices = std::make_unique<sim::SimulatedDevices>();
  if (plugged) devices->codec.Plug();
  // Someone talking into the microphone, so the level meter shows life.
  devices->audio.signal = sim::WaveSignal::kSpeech;
  sim::SimulatedDevices& owner = *devices;
  devices->ClockRecording([&owner, window](bool run) {
    const auto id = reinterpret_cast<UINT_PTR>(owner.clocked.get());
    if (!run) return KillTimer(window, id) != FALSE;
    return SetTimer(window, id, sim::ClockedRecording::kBufferIntervalMs, &OnRecordingClock) != 0;
  });
  return devices;
}

// The real device-facing services.
struct RealDevices {
  explicit RealDevices(HWND window) : waveIn(std::make_unique<Win32WaveIn>(window)) {}

  DeviceServices services() const { return {*hid, *driverPort, *audioDevices, *mic, *waveIn, *listen}; }

  std::unique_ptr<HidBus> hid = std::make_unique<Win32HidBus>();
  std::unique_ptr<DriverPort> driverPort = std::make_unique<Win32DriverPort>();
  std::unique_ptr<AudioDevices> audioDevices = std::make_unique<Win32AudioDevices>();
  std::unique_ptr<MicControl> mic = std::make_unique<Win32MicControl>();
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
  std::unique_ptr<sim::SimulatedDevices> simulation;
  if (options.simulate) simulation = Simulation(!options.unplugged, host.mainWindow());
  std::unique_ptr<sim::WireLogWriter> wireLog;
  if (simulation && !options.wireLog.empty()) {
    wireLog = std::make_unique<sim::WireLogWriter>(simulation->codec, ToFsPath(options.wireLog));
    if (!wireLog->opened()) {
      const std::u16string text = u"The wire log " + options.wireLog + u" cannot be opened for writing.";
      MessageBoxW(nullptr, win32::Wide(text), L"Aurivo", MB_OK | MB_ICONERROR);
      return 1;
    }
  }
  std::unique_ptr<RealDevices> real;
  if (!simulation) real = std::make_unique<RealDevices>(host.mainWindow());
  // Requests from other programs (aurivoctl.exe) on the session's pipe.
  PipeRequestChannel pipeRequests;
  Program program({system.With(host, host), simulation ? simulation->services() : real->services(),
                   simulation ? SettingsPlace::kSimulated : SettingsPlace::kUser, [&wireLog, &simulation] {
                     if (simulation) sim::WireLogWriter::TakeWireLog(wireLog.get(), simulation->codec);
                   }});
  host.Attach(&program.events());

  const Outcome started = program.Start([&host] { return host.ShowMainWindow(); });
  if (!started.ok()) {
    // Start-up failed: the error box, and no shut-down.
    host.Attach(nullptr);
    const std::u16string& title = program.form().applicationTitle();
    MessageBoxW(nullptr, win32::Wide(started.error().message), title.empty() ? L"Aurivo" : win32::Wide(title),
                MB_OK | MB_ICONERROR);
    return 0;
  }
  program.ServeRequests(pipeRequests, AURIVO_VERSION);
  // A watcher takes the wire log's first lines, written by now, as the
  // sign that the program is about to run its message loop.
  host.Run();
  program.End();
  host.Attach(nullptr);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return RunProgram(instance); }
