// The Linux program: builds the platform services, the main window and its
// Qt window host, and runs the event loop. The command line
// (CommandLine.h) is read first; bad usage ends with status 2 before a
// display is looked for.
//
//   aurivo                       the Linux devices: the codec's hidraw node
//                                and sound card through udev, the spatial
//                                engine in PipeWire for room effects and
//                                virtual 7.1, the microphone, recording and
//                                listening through the sound server
//   aurivo --simulate            the simulated codec (also AURIVO_SIMULATE=1),
//                                plugged in from the start
//     --unplugged                  ... not plugged in
//     --wire-log FILE              appends the codec's wire log to FILE
//                                  (status 1 when it cannot be opened)
//   aurivo --quit                closes the running copy the ordinary way;
//                                exit status 0 when one was running, 1 when
//                                none
//   aurivo --autostart on|off    adds or removes the user's autostart entry
//   aurivo --version, --help     prints the version, the usage
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Autostart.h"
#include "CommandLine.h"
#include "app/Program.h"
#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/linux/DeviceEventPump.h"
#include "platform/linux/sound/PipeWireDriverPort.h"
#include "platform/linux/sound/PulseListenSwitch.h"
#include "platform/linux/sound/PulseMicControl.h"
#include "platform/linux/sound/PulseWaveIn.h"
#include "platform/linux/LinuxAudioDevices.h"
#include "platform/linux/LinuxHidBus.h"
#include "platform/linux/UdevDeviceMonitor.h"
#include "platform/qt/BusRequestChannel.h"
#include "platform/qt/QtInstance.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/sim/SimulatedDevices.h"
#include "platform/sim/WireLog.h"

#ifndef AURIVO_VERSION
#define AURIVO_VERSION "0.0.0"
#endif

namespace {

using namespace aurivo;

// Where the udev rule lies when the package installed it.
constexpr char kInstalledRules[] = "/usr/lib/udev/rules.d/70-aurivo.rules";
// How long --quit waits for the running copy's shut-down.
constexpr int kQuitWaitMs = 30000;

std::filesystem::path ExecutablePath() {
  std::error_code code;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", code);
  return code ? std::filesystem::path() : path;
}

// The simulated codec, plugged in or not, with a speaking voice at its
// microphone; its recording clocked by a Qt timer whose filled buffers are
// posted to the window's thread.
struct Simulation {
  Simulation(bool plugged, QtWindowHost& host) {
    if (plugged) devices.codec.Plug();
    // Someone talking into the microphone, so the level meter shows life.
    devices.audio.signal = sim::WaveSignal::kSpeech;
    clock.setInterval(sim::ClockedRecording::kBufferIntervalMs);
    sim::ClockedRecording& recording = devices.ClockRecording([this](bool run) {
      run ? clock.start() : clock.stop();
      return run;
    });
    QObject::connect(&clock, &QTimer::timeout, [&recording, &host] {
      if (const std::uintptr_t token = recording.Tick()) host.PostWaveData(token);
    });
  }

  // The timer outlives the recording that switches it.
  QTimer clock;
  sim::SimulatedDevices devices;
};

// The real device: the codec's hidraw node and sound card through udev,
// the udev monitor's notices and the access notice; the spatial engine in
// PipeWire standing in for the driver; the microphone, its recording and
// listening through the sound server.
struct LinuxDevices {
  LinuxDevices(std::string rulesFile, SpatialEngineSettings engine)
      : driverPort(std::move(engine)), pump(monitor, hid, std::move(rulesFile)) {}

  DeviceServices services() { return {hid, driverPort, audio, mic, waveIn, listen}; }

  LinuxHidBus hid;
  PipeWireDriverPort driverPort;
  LinuxAudioDevices audio;
  PulseMicControl mic;
  PulseWaveIn waveIn;
  PulseListenSwitch listen;
  UdevDeviceMonitor monitor;
  DeviceEventPump pump;
};

int QuitRunningCopy(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  switch (CallRunningCopy("Quit")) {
    case RemoteCall::kAnswered:
      // Returns once the copy has shut down (it gives up its bus name
      // last), so its last profile is written by then.
      if (!WaitUntilNameReleased(kQuitWaitMs)) {
        std::fputs("aurivo: the running copy did not end within 30 s\n", stderr);
      }
      return 0;
    case RemoteCall::kNoCopy: std::fputs("aurivo: no running copy\n", stderr); return 1;
    case RemoteCall::kNoBus: std::fputs("aurivo: no session bus: no running copy can be reached\n", stderr); return 1;
  }
  return 1;
}

int Autostart(bool on) {
  std::string error;
  const char* searchPath = std::getenv("PATH");
  const std::string command = AutostartCommand(ExecutablePath(), searchPath != nullptr ? searchPath : "");
  if (!SetAutostart(AutostartFolder(), on, command, error)) {
    std::fprintf(stderr, "aurivo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Whether a window can be shown to anyone: a display, or a platform that
// needs none (offscreen).
bool HasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The end of the session (logout, shutdown) sends SIGTERM, a terminal's
// Ctrl+C SIGINT and a closed terminal SIGHUP. Each becomes the exit
// message, so the program shuts down as it always does: the codec left
// quiet and the last profile written. The signals are blocked before any
// thread starts, so every thread inherits the block, and read from a
// descriptor on the window's thread. Without the descriptor they keep
// their default action.
class TerminationSignals {
 public:
  TerminationSignals() {
    sigemptyset(&signals_);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals_, number);
    sigset_t previous;
    if (pthread_sigmask(SIG_BLOCK, &signals_, &previous) != 0) return;
    fd_ = signalfd(-1, &signals_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  // The block stays to the end: a signal after the shut-down must not end
  // the process with its default action instead of exit code 0.
  ~TerminationSignals() {
    if (fd_ >= 0) close(fd_);
  }
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  int fd() const { return fd_; }
  // Reads every signal waiting; true when there was one.
  bool Take() {
    signalfd_siginfo info{};
    bool any = false;
    while (read(fd_, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) any = true;
    return any;
  }

 private:
  sigset_t signals_{};
  int fd_ = -1;
};

int RunProgram(int argc, char** argv, const RunOptions& options) {
  if (!HasDisplay()) {
    std::fputs("aurivo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
    return 1;
  }
  TerminationSignals termination;
  QApplication application(argc, argv);
  // The name the tray item shows as its title.
  QApplication::setApplicationName(QStringLiteral("Aurivo"));
  QApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));

  // Declared in the order they must outlive each other: the window host
  // first, the main window last.
  QtWindowHost host;
  // Requests from other programs (aurivoctl, busctl) on the session bus.
  BusRequestChannel busRequests(host);
  const SystemBackends system;
  std::unique_ptr<Simulation> simulation;
  if (options.simulate) simulation = std::make_unique<Simulation>(!options.unplugged, host);
  std::unique_ptr<sim::WireLogWriter> wireLog;
  if (simulation && !options.wireLog.empty()) {
    errno = 0;
    wireLog = std::make_unique<sim::WireLogWriter>(simulation->devices.codec, options.wireLog);
    if (!wireLog->opened()) {
      const int error = errno;
      std::fprintf(stderr, "aurivo: cannot open the wire log %s for writing%s%s\n", options.wireLog.c_str(),
                   error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
      return 1;
    }
  }
  std::unique_ptr<LinuxDevices> real;
  if (!simulation) {
    const std::filesystem::path shipped = ExecutablePath().parent_path() / "linux" / "70-aurivo.rules";
    const std::string plugin = (ExecutablePath().parent_path() / "aurivo_hrtf.so").string();
    real = std::make_unique<LinuxDevices>(std::filesystem::exists(shipped) ? shipped.string() : kInstalledRules,
                                          SpatialEngineSettings{plugin});
  }
  DeviceNotifications& notifications =
      simulation ? static_cast<DeviceNotifications&>(host) : static_cast<DeviceNotifications&>(real->monitor);
  Program program({system.With(host, notifications), simulation ? simulation->devices.services() : real->services(),
                   simulation ? SettingsPlace::kSimulated : SettingsPlace::kUser, [&wireLog, &simulation] {
                     if (simulation) sim::WireLogWriter::TakeWireLog(wireLog.get(), simulation->devices.codec);
                   }});
  TAudioMainForm& mainForm = program.form();
  WindowEvents& events = program.events();
  host.Attach(&events);
  // The session bus's Quit is the exit request every copy listens for;
  // so are the termination signals.
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (termination.fd() >= 0) {
    signalNotifier = std::make_unique<QSocketNotifier>(termination.fd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&] {
      if (termination.Take()) host.RequestExit();
    });
  }

  // The udev monitor's notices, delivered on the window's thread, with
  // the access notice when the codec's node cannot be opened.
  std::unique_ptr<QSocketNotifier> udevNotifier;
  const auto sought = [&mainForm] {
    const ActiveDevice& device = mainForm.device();
    return SoughtDevice{device.vendorId, device.productId, device.DeviceActive == 1};
  };
  const auto notice = [&](const std::string& text) {
    host.ShowMessage(FromUtf8(text), mainForm.applicationTitle(), MessageIcon::kWarning);
  };
  if (real && real->monitor.fd() >= 0) {
    udevNotifier = std::make_unique<QSocketNotifier>(real->monitor.fd(), QSocketNotifier::Read);
    QObject::connect(udevNotifier.get(), &QSocketNotifier::activated, [&] {
      // The notice is modal: no second dispatch runs inside it.
      udevNotifier->setEnabled(false);
      real->pump.DispatchPending(
          [&](DeviceChange change, const DeviceNotice& device) { host.DeliverDeviceChange(change, device); }, sought,
          notice);
      udevNotifier->setEnabled(true);
    });
  }
  // The recording's filled buffers, handed over by the sound server's
  // thread through a descriptor and handled on the window's thread.
  std::unique_ptr<QSocketNotifier> waveNotifier;
  if (real && real->waveIn.fd() >= 0) {
    waveNotifier = std::make_unique<QSocketNotifier>(real->waveIn.fd(), QSocketNotifier::Read);
    QObject::connect(waveNotifier.get(), &QSocketNotifier::activated, [&] {
      for (const std::uintptr_t token : real->waveIn.TakeReadyTokens()) host.PostWaveData(token);
    });
  }

  const Outcome started = program.Start([&host] { return host.ShowMainWindow(); });
  if (!started.ok()) {
    // Start-up failed: the error box, and no shut-down.
    waveNotifier.reset();
    udevNotifier.reset();
    host.Attach(nullptr);
    const std::u16string& title = mainForm.applicationTitle();
    const std::string message = ToUtf8(started.error().message);
    std::fprintf(stderr, "aurivo: %s\n", message.c_str());
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
      QMessageBox::critical(nullptr, title.empty() ? QStringLiteral("Aurivo") : ToQString(title),
                            QString::fromStdString(message));
    }
    return 0;
  }
  program.ServeRequests(busRequests, AURIVO_VERSION);
  if (program.Shown() && real) real->pump.CheckAccess(sought, notice);
  host.Run();
  waveNotifier.reset();
  udevNotifier.reset();
  program.End();
  host.Attach(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* simulate = std::getenv("AURIVO_SIMULATE");
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc),
                                            simulate != nullptr && std::string(simulate) == "1");
  if (!line.error.empty()) {
    std::fprintf(stderr, "aurivo: %s\n%s", line.error.c_str(), kUsage);
    return 2;
  }
  switch (line.command) {
    case Command::kHelp: std::fputs(kUsage, stdout); return 0;
    case Command::kVersion: std::printf("aurivo %s\n", AURIVO_VERSION); return 0;
    case Command::kQuit: return QuitRunningCopy(argc, argv);
    case Command::kAutostartOn: return Autostart(true);
    case Command::kAutostartOff: return Autostart(false);
    case Command::kRun: break;
  }
  return RunProgram(argc, argv, line.run);
}
