// The fault sweep: every feature command, the start-up, a device arrival
// and the shut-down run once cleanly, then once for every step of every
// kind along them (HID open, output report, input report, driver request,
// microphone call) with that one step failing. Each faulted run must end
// without a crash (the sanitizers stop the test on one) with the clean
// run's settings, a wire that stops at the failure (a report that fails is
// followed by its handle's close), the clean run's handles open, and a
// device brought back in line by the next clean command.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"
#include "support/TempDir.h"
#include "ui/Form.h"

namespace aurivo {
namespace {

namespace fs = std::filesystem;

enum class FaultKind { kHidOpen, kOutputReport, kInputReport, kDriverRequest, kMicCall };
constexpr FaultKind kFaultKinds[] = {FaultKind::kHidOpen, FaultKind::kOutputReport, FaultKind::kInputReport,
                                     FaultKind::kDriverRequest, FaultKind::kMicCall};

const char* NameOf(FaultKind kind) {
  switch (kind) {
    case FaultKind::kHidOpen: return "hid open";
    case FaultKind::kOutputReport: return "output report";
    case FaultKind::kInputReport: return "input report";
    case FaultKind::kDriverRequest: return "driver request";
    case FaultKind::kMicCall: return "mic call";
  }
  return "?";
}

// The shipped program folder, copied once for the whole sweep (nothing in
// it is written by the commands swept).
const fs::path& ProgramFolder() {
  static const test::TempDir kDir;
  static const fs::path kPath = [] {
    fs::copy(AURIVO_DATA_DIR, kDir.path() / "program", fs::copy_options::recursive);
    return kDir.path() / "program";
  }();
  return kPath;
}

// The shipped pictures decoded once for the whole sweep: it is about the
// device, and a start-up per faulted run would otherwise decode every skin
// picture again.
class SharedPictures final : public Pictures {
 public:
  std::uint32_t Load(const std::u16string& path, Picture& picture) override {
    static std::map<std::u16string, std::pair<std::uint32_t, Picture>> decoded;
    auto found = decoded.find(path);
    if (found == decoded.end()) {
      Picture fresh;
      const std::uint32_t result = real_->Load(path, fresh);
      found = decoded.emplace(path, std::make_pair(result, std::move(fresh))).first;
    }
    if (found->second.first == kPictureOk) picture = found->second.second;
    return found->second.first;
  }

 private:
  std::unique_ptr<Pictures> real_ = MakePictures();
};

// The profile functions, with the values of the shared program folder's
// files (skin, language, configuration: read a key at a time, hundreds of
// times per start-up) read once for the whole sweep; any write forgets
// them. The worlds' own files are always read.
class SharedProgramStore final : public ProfileStore {
 public:
  std::u16string ReadString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                            const std::u16string& defaultText, std::size_t capacity) override {
    static const std::u16string kProgram = FromFsPath(ProgramFolder());
    if (file.compare(0, kProgram.size(), kProgram) != 0) {
      return real_->ReadString(file, section, key, defaultText, capacity);
    }
    const std::u16string id =
        file + u'\n' + section + u'\n' + key + u'\n' + defaultText + u'\n' + FromUtf8(std::to_string(capacity));
    auto found = Read().find(id);
    if (found == Read().end()) {
      found = Read().emplace(id, real_->ReadString(file, section, key, defaultText, capacity)).first;
    }
    return found->second;
  }
  bool WriteString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) override {
    Read().clear();
    return real_->WriteString(file, section, key, value);
  }
  bool WriteStrings(const std::u16string& file, std::span<const ProfileEntry> entries) override {
    Read().clear();
    return real_->WriteStrings(file, entries);
  }

 private:
  static std::map<std::u16string, std::u16string>& Read() {
    static std::map<std::u16string, std::u16string> read;
    return read;
  }
  std::unique_ptr<ProfileStore> real_ = MakeProfileStore();
};

// One world: the program on the headless host and the simulated codec,
// with its own %APPDATA% and %USERPROFILE%.
class World {
 public:
  World() {
    fs::create_directories(dir_.path() / "appdata" / "Aurivo");
    fs::create_directories(dir_.path() / "user");
    // A last profile that differs from the start values, so the start-up
    // has something to put on the device.
    std::ofstream(dir_.path() / "appdata" / "Aurivo" / "LastProfile.ini", std::ios::binary)
        << "[EQ]\r\nS1=0x100,0x200,0x300,0x500,0x600,1\r\nS2=0x400,0x400,0x400,0x400,0x400,1\r\n"
           "S3=0x400,0x400,0x400,0x400,0x400,1\r\nS4=0x7FF,0x10,0x400,0x400,0x400,1\r\n"
           "[Effect]\r\nCurrentEffect=4\r\n[Virtual7ch1]\r\n7ch1EN=1\r\n[LED]\r\nLEDON=1\r\n";
    codec.Plug();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void Start() {
    form_ = nullptr;
    program_.reset();
    host_ = std::make_unique<NullWindowHost>(desktop_);
    SystemServices system{store_, folders_, *cipher_, pictures_, *host_, *host_};
    program_ = std::make_unique<Program>(ProgramParts{system, devices_.services()});
    form_ = &program_->form();
    const Outcome started = program_->Start();
    ASSERT_TRUE(started.ok()) << ToUtf8(started.error().message);
  }
  void Close() {
    host_->CloseWindow();
    program_->End();
  }
  void Plug() {
    codec.Plug();
    form_->OnDeviceArrived({DeviceKind::kAudioDevice, sim::kAudioInterfacePath});
    form_->OnDeviceArrived({DeviceKind::kHidInterface, sim::kHidInterfacePath});
  }
  void Unplug() {
    codec.Unplug();
    form_->OnDeviceRemoved({DeviceKind::kHidInterface, sim::kHidInterfacePath});
  }
  void Replug() {
    Unplug();
    Plug();
  }
  Control& Named(const char16_t* name) {
    Control* control = FindControlByName(form_->form(), name);
    EXPECT_NE(control, nullptr) << ToUtf8(name);
    return *control;
  }
  // A left click at a control's centre (or at a height of its own), through
  // the pointer hook as the window delivers it.
  void Click(const char16_t* name, std::optional<int> y = std::nullopt) {
    Control& control = Named(name);
    host_->MovePointerTo(control.Left + control.Width / 2, y.value_or(control.Top + control.Height / 2));
    form_->HandleAppMessage(PointerMessage::kLeftPress);
    form_->MouseDown(&control, MouseButton::kLeft);
    form_->HandleAppMessage(PointerMessage::kLeftRelease);
    form_->MouseUp(&control, MouseButton::kLeft);
  }
  void Tick() { form_->TimerTimer(); }
  bool PresenceHeld() const { return form_ && form_->device().presence != nullptr; }
  void AnswerDialog(const std::string& name) { host_->dialogAnswers.push_back(FromFsPath(dir_.path() / name)); }
  std::string Profile(const std::string& name) const {
    std::ofstream(dir_.path() / name, std::ios::binary)
        << "[EQ]\r\nS1=0x10,0x20,0x30,0x40,0x50,0\r\nS2=0x400,0x800,0x400,0x100,0x400,0\r\n"
           "S3=0x400,0x400,0x400,0x400,0x400,0\r\nS4=0xFFF,0x10,0x400,0x400,0x400,0\r\n"
           "[Effect]\r\nCurrentEffect=2\r\n[Virtual7ch1]\r\n7ch1EN=0\r\n[LED]\r\nLEDON=0\r\n";
    return name;
  }

  // Every sound setting and what the window shows of the microphone.
  std::string Settings(bool withMicrophone) const {
    if (!form_) return "not started";
    const SoundSettings& s = form_->settings();
    std::ostringstream text;
    text << "EqEnabled=" << s.EqEnabled << " D3Enabled=" << s.D3Enabled << " FbmOn=" << s.FbmOn
         << " Preset=" << s.CurrentPreset << " Effect=" << s.CurrentEffect << " Virtual=" << s.VirtualEnabled
         << " Rotate=" << s.RotateClockwise << s.RotateCounterclockwise << " Led=" << s.LedOn
         << " D3=" << s.D3Params.Fbm << "," << int{s.D3Params.LeftAlpha} << "," << int{s.D3Params.LeftBeta} << ","
         << int{s.D3Params.RightAlpha} << "," << int{s.D3Params.RightBeta} << " Bands=";
    for (std::uint16_t band : s.EqRecord.Bands) text << band << ",";
    for (int slot = 0; slot < 4; ++slot) {
      text << " S" << slot + 1 << "=";
      for (std::uint16_t band : UnpackPresetSlot(s.ConfigImage, slot).Bands) text << band << ",";
    }
    if (withMicrophone) text << " Mic=" << s.MicVolumePercent << "," << s.MicBoostOn << "," << s.MicMuteOn;
    return text.str();
  }
  // What the device holds: registers, control bits, the driver's state,
  // the microphone's.
  std::string Device() const {
    std::ostringstream text;
    for (int address = 0; address < 0x10000; ++address) {
      if (codec.Register(static_cast<std::uint16_t>(address)) != 0) {
        text << address << "=" << int{codec.Register(static_cast<std::uint16_t>(address))} << ",";
      }
    }
    text << " bits=";
    for (std::uint8_t bit : codec.controlBits()) text << int{bit};
    text << " effect=" << codec.roomEffect() << " virtual=" << codec.virtualEnable() << " speakers=";
    for (float value : codec.speakerValues()) text << value << ",";
    text << " mic=" << devices_.audio.mic.volumeStep << "," << devices_.audio.mic.muted << ","
         << devices_.audio.mic.autoGain;
    return text.str();
  }

  // The count of each kind of step attempted so far.
  unsigned Count(FaultKind kind) const {
    switch (kind) {
      case FaultKind::kHidOpen: return codec.attempts().hidOpens;
      case FaultKind::kOutputReport: return codec.attempts().outputReports;
      case FaultKind::kInputReport: return codec.attempts().inputReports;
      case FaultKind::kDriverRequest: return codec.attempts().driverRequests;
      case FaultKind::kMicCall: return devices_.audio.micCalls();
    }
    return 0;
  }
  void Fail(FaultKind kind, unsigned nth) {
    switch (kind) {
      case FaultKind::kHidOpen: codec.FailHidOpen(nth); return;
      case FaultKind::kOutputReport: codec.FailOutputReport(nth); return;
      case FaultKind::kInputReport: codec.FailInputReport(nth); return;
      case FaultKind::kDriverRequest: codec.FailDriverRequest(nth); return;
      case FaultKind::kMicCall: devices_.audio.FailMicCall(nth); return;
    }
  }

 private:
  test::TempDir dir_;
  sim::SimulatedDevices devices_;

 public:
  sim::SimCodec& codec = devices_.codec;

 private:
  SharedProgramStore store_;
  std::unique_ptr<Folders> realFolders_ = MakeFolders();
  RedirectedFolders folders_{*realFolders_, FromFsPath(ProgramFolder()) + u"/", FromFsPath(dir_.path() / "appdata"),
                             FromFsPath(dir_.path() / "user")};
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  SharedPictures pictures_;
  NullSystem desktop_;
  std::unique_ptr<NullWindowHost> host_;
  std::unique_ptr<Program> program_;
  TAudioMainForm* form_ = nullptr;  // the program's main window
};

using Step = std::function<void(World&)>;

struct SweptCommand {
  const char* name;
  Step setup;    // before the fault is armed
  Step command;  // the fault strikes here
  Step next;     // the next clean command
};

void Nothing(World&) {}
void Started(World& world) { world.Start(); }
Step StartedOn(const char16_t* tab) {
  return [tab](World& world) {
    world.Start();
    world.Click(tab);
  };
}
Step ClickOf(const char16_t* name) {
  return [name](World& world) { world.Click(name); };
}
// A click on a slider's track at a fixed height: the knob goes there.
Step TrackClick(const char16_t* track, int y) {
  return [track, y](World& world) { world.Click(track, y); };
}
Step Replugged() {
  return [](World& world) { world.Replug(); };
}

const SweptCommand kCommands[] = {
    {"start-up", Nothing, Started, Replugged()},
    {"arrival", [](World& w) { w.Start(), w.Unplug(); }, [](World& w) { w.Plug(); }, Replugged()},
    {"shut-down", Started, [](World& w) { w.Close(); },
     [](World& w) {
       w.Start();
       w.Replug();
     }},
    {"EQ-EN", Started, ClickOf(u"EQEQENImage"), ClickOf(u"EQEQENImage")},
    {"3D-EN", Started, ClickOf(u"EQ3DENImage"), ClickOf(u"EQ3DENImage")},
    {"preset S2", Started, ClickOf(u"EQS2Image"), ClickOf(u"EQS2Image")},
    {"EQ reset", Started, ClickOf(u"EQResetImage"), ClickOf(u"EQResetImage")},
    // The next click goes elsewhere on the track: the knob now sits under
    // the first place, and a press on the knob only starts a drag.
    {"band track", Started, TrackClick(u"EQ300HzBarImage", 200), TrackClick(u"EQ300HzBarImage", 250)},
    {"LED", Started, ClickOf(u"LEDImage"), ClickOf(u"LEDImage")},
    {"page EQ", StartedOn(u"PageEffectLabel"), ClickOf(u"PageEQLabel"),
     [](World& w) {
       w.Click(u"PageEffectLabel");
       w.Click(u"PageEQLabel");
     }},
    {"effect", StartedOn(u"PageEffectLabel"), ClickOf(u"EffectButtonTheaterImage"),
     ClickOf(u"EffectButtonTheaterImage")},
    {"mic track", StartedOn(u"PageMicLabel"), TrackClick(u"MicBarImage", 251), TrackClick(u"MicBarImage", 290)},
    {"mic mute", StartedOn(u"PageMicLabel"), ClickOf(u"MicMuteImage"), ClickOf(u"MicMuteImage")},
    {"mic boost", StartedOn(u"PageMicLabel"), ClickOf(u"MicBoostImage"), ClickOf(u"MicBoostImage")},
    {"7.1 enable", StartedOn(u"PageVirtual7p1Label"), ClickOf(u"VirtualEnableImage"), ClickOf(u"VirtualEnableImage")},
    {"7.1 reset", StartedOn(u"PageVirtual7p1Label"), ClickOf(u"VirtualResetImage"), ClickOf(u"VirtualResetImage")},
    {"rotation tick",
     [](World& w) {
       StartedOn(u"PageVirtual7p1Label")(w);
       w.Click(u"VirtualClockwiseImage");
     },
     [](World& w) { w.Tick(); }, [](World& w) { w.Tick(); }},
    {"save", Started,
     [](World& w) {
       w.AnswerDialog("saved.ini");
       w.Click(u"Menu1Image");
     },
     [](World& w) {
       w.AnswerDialog("saved.ini");
       w.Click(u"Menu1Image");
     }},
    {"load", Started,
     [](World& w) {
       w.AnswerDialog(w.Profile("other.ini"));
       w.Click(u"Menu2Image");
     },
     [](World& w) {
       w.AnswerDialog(w.Profile("other.ini"));
       w.Click(u"Menu2Image");
     }},
};

void PrintTo(const SweptCommand& command, std::ostream* out) { *out << command.name; }

class FaultSweep : public ::testing::TestWithParam<SweptCommand> {};

TEST_P(FaultSweep, EveryFailedStepEndsSafelyAndTheNextCommandRecovers) {
  const SweptCommand& row = GetParam();

  // The clean run: how many steps of each kind the command takes, and
  // what it and the next command leave.
  World clean;
  row.setup(clean);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<unsigned> before;
  for (FaultKind kind : kFaultKinds) before.push_back(clean.Count(kind));
  const std::string settingsBefore = clean.Settings(true);
  row.command(clean);
  const std::string cleanSettings = clean.Settings(true);
  const std::string cleanSettingsWithoutMic = clean.Settings(false);
  std::vector<unsigned> steps;
  for (std::size_t i = 0; i < std::size(kFaultKinds); ++i) steps.push_back(clean.Count(kFaultKinds[i]) - before[i]);
  row.next(clean);
  const std::string cleanAfterNext = clean.Device();
  const std::string cleanSettingsAfterNext = clean.Settings(false);

  unsigned runs = 0;
  for (std::size_t i = 0; i < std::size(kFaultKinds); ++i) {
    const FaultKind kind = kFaultKinds[i];
    for (unsigned nth = 1; nth <= steps[i]; ++nth) {
      SCOPED_TRACE(std::string(NameOf(kind)) + " #" + std::to_string(nth));
      World world;
      row.setup(world);
      world.Fail(kind, nth);
      row.command(world);
      ++runs;
      // A microphone value that cannot be read is not known: it keeps
      // what the window had. A command whose device does not open at its
      // first step changes nothing.
      if (kind == FaultKind::kMicCall) {
        EXPECT_EQ(world.Settings(false), cleanSettingsWithoutMic);
      } else if (kind == FaultKind::kHidOpen && world.Settings(true) == settingsBefore) {
      } else {
        EXPECT_EQ(world.Settings(true), cleanSettings);
      }
      // Only the presence handle stays open, while the device is present.
      EXPECT_EQ(world.codec.openHidHandles(), world.PresenceHeld() ? 1 : 0);
      EXPECT_EQ(world.codec.openDriverHandles(), 0);
      if (kind == FaultKind::kOutputReport || kind == FaultKind::kInputReport) {
        ASSERT_TRUE(world.codec.faultTaken());
        const std::vector<std::string>& wire = world.codec.wireLog();
        ASSERT_LT(world.codec.faultLogIndex(), wire.size());
        EXPECT_EQ(wire[world.codec.faultLogIndex()], "hid close") << "the wire goes on after the failure";
      }
      row.next(world);
      EXPECT_EQ(world.Device(), cleanAfterNext);
      EXPECT_EQ(world.Settings(false), cleanSettingsAfterNext);
      if (HasFailure()) return;  // one failed run tells the story
    }
  }
  RecordProperty("faulted_runs", static_cast<int>(runs));
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultSweep, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<SweptCommand>& param) {
                           std::string name;
                           for (const char c : std::string(param.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace aurivo
