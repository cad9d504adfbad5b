/*
 * Plays a text script against simulated copies of the program and prints what the script asks to
 * see. RunScenario reads the options and the script, prepares the folders and hands each line that
 * is neither blank nor a comment to Runner::Run, stopping at the first error, whose status becomes
 * the exit code. Run finds the first word in kCommands, checks it against the current phase and
 * calls the handler, which drives the form or the window host directly. A close asked for along
 * the way takes effect in EndIfClosed, once the call into the form has returned. Devices, desktop,
 * folders and collected message boxes belong to the Runner, so they carry over from one start to
 * the next.
 */
#include "Scenario.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>

#include "app/ControlRequests.h"
#include "app/Program.h"
#include "base/FilePath.h"
#include "base/RegularFile.h"
#include "base/WideText.h"
#include "platform/null/MemoryRequestChannel.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"
#include "sound/SoundSettings.h"
#include "ui/Form.h"

namespace aurivo::tool {

namespace {

namespace fs = std::filesystem;

// A folder made for one run and removed with everything in it after.
class RunFolder {
 public:
  // Tries up to 100 random names. path_ stays empty if none can be made, which ok() reports; the
  // error_code overloads keep a failing file system from throwing here.
  RunFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const fs::path candidate = base / ("aurivo-scenario-" + std::to_string(random() % 1000000000));
      // create_directory returns true only when this call made the folder. A name already in use
      // is passed over, so the destructor cannot delete a folder that something else made.
      if (fs::create_directory(candidate, error)) path_ = candidate;
    }
  }
  ~RunFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  // A copy would remove the same folder a second time, or while the other still uses it.
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  // A new empty sub-folder.
  fs::path Make(const char* name) const {
    std::error_code error;
    fs::create_directories(path_ / name, error);
    return path_ / name;
  }

 private:
  // Empty as long as no folder has been made; the destructor then removes nothing.
  fs::path path_;
};

// One running copy of the program with its own window host; every copy
// shares the system's backends (with the run's folders) and the device.
struct RunningCopy {
  // The run's folders take the place of the system's own, and the one host fills two of the
  // service places. The profiles, cipher and pictures are passed through from the system.
  RunningCopy(NullSystem& desktop, const Services& system, Folders& folders, const DeviceServices& devices)
      : host(desktop),
        program({SystemServices{system.profiles, folders, system.cipher, system.pictures, host, host}, devices}),
        form(program.form()) {}

  // The order of these members matters: program is handed host and form refers into program, so
  // host must be built first and destroyed after program.
  NullWindowHost host;
  Program program;
  TAudioMainForm& form;
  // Requests from other programs (the request command).
  MemoryRequestChannel requests;
};

// What `print window` shows once the program has ended.
struct WindowSnapshot {
  int width = 0;
  int height = 0;
  std::size_t regionRects = 0;
  WindowState state = WindowState::kShown;
};

// Copies plain values out of the host, so the result stays usable after the host is destroyed.
WindowSnapshot Snapshot(const NullWindowHost& host) {
  return {host.clientWidth, host.clientHeight, host.region.size(), host.state};
}

// Handlers return an empty optional for success. A filled one ends the script, and its status
// becomes the exit code of the run.
struct ScriptError {
  std::string message;
  int status = kExitUsage;  // a wrong script; kExitError: a file it names cannot be used
};

// print file and the script itself: files to show, not to stream.
constexpr std::uintmax_t kMaxReadBytes = 16u << 20;

// Upper-case digits without padding: 255 gives 0xFF and 0 gives 0x0. With a 32-bit unsigned the
// longest text is 10 characters and the terminator, which fits the buffer.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Joins the bands with commas and no blanks: values starting 0, 16, 255 print as 0x0,0x10,0xFF.
std::string BandList(const std::array<std::uint16_t, kBandCount>& bands) {
  std::string text;
  for (std::size_t i = 0; i < bands.size(); ++i) text += (i ? "," : "") + Hex(bands[i]);
  return text;
}

// The switch has no default, so a compiler can warn when a kind is added without a name here. The
// "?" after it covers a value outside the listed ones.
const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kImage: return "Image";
    case ControlKind::kLabel: return "Label";
    case ControlKind::kBevel: return "Bevel";
    case ControlKind::kCheckBox: return "CheckBox";
    case ControlKind::kListBox: return "ListBox";
    case ControlKind::kDirectoryList: return "DirectoryList";
  }
  return "?";
}

const char* StateName(WindowState state) {
  switch (state) {
    case WindowState::kShown: return "shown";
    case WindowState::kTray: return "tray";
    case WindowState::kMinimised: return "minimised";
  }
  return "?";
}

// Accepts a decimal number only if it fills the whole text: "-5" passes, while "12x", "+5", " 5",
// empty text and a number too large for long fail. After a failure value must not be used, since
// "12x" has already stored 12.
bool ParseInt(std::string_view text, long& value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end;
}

// Holds the simulated world for a whole script and at most one running program. Between commands
// program_ is set exactly when phase_ is kRunning, so code that changes one must change the other.
class Runner {
 public:
  // programFolder_ gets a closing slash because ResolvePath appends relative paths straight to it.
  // The other two get none, as the text after %APPDATA% or %USERPROFILE% brings its own separator.
  Runner(Services& services, std::ostream& out, fs::path programFolder, fs::path appData, fs::path userProfile)
      : services_(services),
        out_(out),
        programFolder_(FromFsPath(programFolder) + u"/"),
        appData_(FromFsPath(appData)),
        userProfile_(FromFsPath(userProfile)),
        folders_(services.folders, programFolder_, appData_, userProfile_) {}

  ~Runner() {
    // A script that ends without closing the program leaves like a killed
    // process: no shut-down runs.
    program_.reset();
  }

  // Runs one script line; an error names what is wrong with it.
  std::optional<ScriptError> Run(std::u16string_view line);

 private:
  // kEnded follows a shut-down or a failed first start. It is not final: start is allowed at any
  // time and leads back to kRunning.
  enum class Phase { kNotStarted, kRunning, kEnded };
  enum class When { kAnyTime, kUntilEnded, kWhileRunning };
  using Handler = std::optional<ScriptError> (Runner::*)(std::u16string_view command, std::u16string_view rest);
  // The handler also receives the command's name, which lets one function serve several rows, as
  // ButtonCommand does for press, release and click.
  struct Command {
    std::u16string_view name;
    Handler handler;
    When when;
  };
  static const std::array<Command, 18> kCommands;

  std::optional<ScriptError> PrintCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> StartCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> DeviceCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> MicCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> DialogCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> ButtonCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> PointerCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> MenuCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> TrayCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> CountCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> ExitMessageCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> CloseCommand(std::u16string_view command, std::u16string_view rest);
  std::optional<ScriptError> RequestCommand(std::u16string_view command, std::u16string_view rest);

  std::optional<ScriptError> Start();
  void EndIfClosed();
  void End(bool runShutDown);
  void CollectBoxes(NullWindowHost& host);
  void Button(Control& control, MouseButton button, bool down);
  std::optional<ScriptError> Print(std::u16string_view what, std::u16string_view rest);
  std::u16string ResolvePath(std::u16string_view path) const;

  ::aurivo::tool::Services& services_;
  std::ostream& out_;
  std::u16string programFolder_;
  std::u16string appData_;
  std::u16string userProfile_;
  // Built from the three strings above, so it has to stay declared after them: members are
  // initialised in the order of declaration.
  RedirectedFolders folders_;

  sim::SimulatedDevices devices_;
  // This and audio_ are parts of devices_, which also supplies the services for each started copy.
  // They must stay declared below it.
  sim::SimCodec& codec_ = devices_.codec;
  sim::SimAudio& audio_ = devices_.audio;

  // Passed to the host of each copy, so a second start happens on the same desktop as the first.
  NullSystem desktop_;
  // Declared after folders_, devices_ and desktop_, which the copy is built with, so those outlive
  // it.
  std::unique_ptr<RunningCopy> program_;
  Phase phase_ = Phase::kNotStarted;
  // Boxes taken over from hosts, including hosts already gone, kept until print messages shows and
  // empties them.
  std::vector<ShownBox> boxes_;
  // Answers queued while no program runs. Start moves them into the new host and End takes the
  // unused ones back; an empty optional stands for a cancelled dialog.
  std::deque<std::optional<std::u16string>> dialogAnswers_;
  // Empty until a copy has ended or failed to start. print window falls back on it when no program
  // runs.
  std::optional<WindowSnapshot> lastWindow_;
};

// Has three ways out: the start fails, the new copy is a second one and closes again, or it
// becomes program_. In the first two the local copy is destroyed on return, so its boxes must be
// collected before that.
std::optional<ScriptError> Runner::Start() {
  auto copy = std::make_unique<RunningCopy>(desktop_, services_, folders_, devices_.services());
  // For a second copy this queue is empty, because DialogCommand adds to the running host's queue
  // while a program runs.
  copy->host.dialogAnswers = std::move(dialogAnswers_);
  // A moved-from deque is valid but its contents are unspecified; clearing makes it surely empty.
  dialogAnswers_.clear();
  // A second copy closes itself in its create event: it is never shown.
  const Outcome started = copy->program.Start([&copy] { return !copy->host.closeRequested; });
  if (!started.ok()) {
    // The platform's error box; the window is never created and nothing of
    // the shut-down runs.
    copy->host.ShowMessage(started.error().message, copy->host.applicationTitle, MessageIcon::kError);
    CollectBoxes(copy->host);
    lastWindow_ = Snapshot(copy->host);
    // When a second copy fails to start, the first one is still running and the phase must stay as
    // it is.
    if (phase_ != Phase::kRunning) phase_ = Phase::kEnded;
    return std::nullopt;
  }
  if (phase_ == Phase::kRunning) {
    // A second copy: it has raised the first one and closes again.
    if (!copy->host.closeRequested) copy->host.CloseWindow();
    // Runs the shut-down of the second copy alone; program_ and phase_ still describe the first.
    copy->program.End();
    CollectBoxes(copy->host);
    return std::nullopt;
  }
  program_ = std::move(copy);
  // Reached only by the copy that is kept, so the request command talks to this one and not to a
  // second copy.
  program_->program.ServeRequests(program_->requests, "scenario");
  phase_ = Phase::kRunning;
  // A first copy can also ask to close while it starts; it then ends here, within the same start
  // command.
  EndIfClosed();
  return std::nullopt;
}

// Appends the host's boxes and empties its list. Both print messages and End collect from the same
// host, so without the clearing a box would be printed twice.
void Runner::CollectBoxes(NullWindowHost& host) {
  boxes_.insert(boxes_.end(), host.boxes.begin(), host.boxes.end());
  host.boxes.clear();
}

// Called at the end of a command, not from inside the form's handlers, so the program is never
// destroyed under a call that is still running in it.
void Runner::EndIfClosed() {
  if (program_ && program_->host.closeRequested) End(true);
}

// The shut-down comes first, as it may still show boxes or change the window. Boxes, window values
// and unused dialog answers are then saved from the host, and only after that may reset destroy
// it.
void Runner::End(bool runShutDown) {
  if (!program_) return;
  if (runShutDown) program_->program.End();
  CollectBoxes(program_->host);
  lastWindow_ = Snapshot(program_->host);
  // Answers the program did not use wait here for the next start.
  dialogAnswers_ = std::move(program_->host.dialogAnswers);
  program_.reset();
  phase_ = Phase::kEnded;
}

// A button going down or up on a control: a left one passes the pointer
// hook first, at the control's centre.
void Runner::Button(Control& control, MouseButton button, bool down) {
  TAudioMainForm& form = program_->form;
  // A right button goes straight to the control: the pointer is not moved and the hook hears
  // nothing.
  if (button == MouseButton::kLeft) {
    // Integer halves round down: a control at Left 10 with Width 25 puts the pointer at 10 + 12 =
    // 22.
    program_->host.MovePointerTo(control.Left + control.Width / 2, control.Top + control.Height / 2);
    form.HandleAppMessage(down ? PointerMessage::kLeftPress : PointerMessage::kLeftRelease);
  }
  if (down) {
    form.MouseDown(&control, button);
  } else {
    form.MouseUp(&control, button);
  }
}

// A leading %APPDATA% or %USERPROFILE%, in any letter case, is replaced by that folder as plain
// text: with appData_ "/tmp/a", "%appdata%/x.ini" becomes "/tmp/a/x.ini". A rooted path stays
// unchanged, and anything else is taken as relative to the program folder.
std::u16string Runner::ResolvePath(std::u16string_view path) const {
  auto under = [&](std::u16string_view prefix, const std::u16string& folder) -> std::optional<std::u16string> {
    if (path.size() < prefix.size() || !EqualsIgnoreCase(path.substr(0, prefix.size()), prefix)) return std::nullopt;
    return folder + std::u16string(path.substr(prefix.size()));
  };
  if (auto p = under(u"%APPDATA%", appData_)) return *p;
  if (auto p = under(u"%USERPROFILE%", userProfile_)) return *p;
  // Rooted means a leading slash or backslash, or a colon as second character, as in "C:". The
  // size test must come before path[1] is read.
  if (!path.empty() && (path[0] == u'/' || path[0] == u'\\' || (path.size() > 1 && path[1] == u':'))) {
    return std::u16string(path);
  }
  return programFolder_ + std::u16string(path);
}

std::optional<ScriptError> Runner::Print(std::u16string_view what, std::u16string_view rest) {
  if (what == u"wire") {
    if (!rest.empty()) return ScriptError{"print wire takes nothing more"};
    for (const std::string& entry : codec_.wireLog()) out_ << entry << "\n";
    // The log starts afresh, so each print wire shows only what was logged since the one before.
    codec_.ClearWireLog();
    return std::nullopt;
  }
  if (what == u"messages") {
    if (!rest.empty()) return ScriptError{"print messages takes nothing more"};
    // Boxes of the running program are added behind those already collected, which keeps them in
    // order before the list is printed.
    if (program_) CollectBoxes(program_->host);
    for (const ShownBox& box : boxes_) {
      if (box.kind == ShownBox::Kind::kAbout) {
        out_ << "about " << Quote(box.text) << "\n";
      } else {
        out_ << "message " << Quote(box.text) << " caption " << Quote(box.caption) << "\n";
      }
    }
    boxes_.clear();
    return std::nullopt;
  }
  if (what == u"file") {
    if (rest.empty()) return ScriptError{"print file needs a PATH"};
    std::string bytes;
    const FileRead read = ReadRegularFile(ResolvePath(rest), kMaxReadBytes, bytes);
    // A missing file counts as a mistake in the script and keeps the default status; the failures
    // below concern a file that exists but cannot be used, and return kExitError.
    if (read == FileRead::kMissing) return ScriptError{"no file " + ToUtf8(rest)};
    if (read == FileRead::kTooLarge) {
      return ScriptError{ToUtf8(rest) + " is larger than " + std::to_string(kMaxReadBytes) + " bytes", kExitError};
    }
    if (read != FileRead::kRead) return ScriptError{ToUtf8(rest) + " " + DescribeFileRead(read), kExitError};
    // The bytes go out unchanged, with no line end added.
    out_ << bytes;
    return std::nullopt;
  }
  if (what == u"window") {
    if (!rest.empty()) return ScriptError{"print window takes nothing more"};
    // A running program's window is read afresh; the stored snapshot serves only when none runs.
    const std::optional<WindowSnapshot> shown = program_ ? Snapshot(program_->host) : lastWindow_;
    if (!shown) return ScriptError{"there is no window yet"};
    out_ << "width=" << shown->width << " height=" << shown->height << " region=" << shown->regionRects
         << " state=" << StateName(shown->state) << "\n";
    return std::nullopt;
  }
  // Run lets print through at any time, so the phase is checked here. The two branches below use
  // program_ without a null test and depend on this.
  if (what == u"settings" || what == u"control") {
    if (phase_ != Phase::kRunning) return ScriptError{"the program is not running"};
  }
  if (what == u"settings") {
    if (!rest.empty()) return ScriptError{"print settings takes nothing more"};
    const SoundSettings& s = program_->form.settings();
    const ActiveDevice& device = program_->form.device();
    out_ << "EqEnabled=" << s.EqEnabled << "\nD3Enabled=" << s.D3Enabled << "\nFbmOn=" << s.FbmOn
         << "\nCurrentPreset=" << s.CurrentPreset << "\nCurrentEffect=" << s.CurrentEffect
         << "\nVirtualEnabled=" << s.VirtualEnabled << "\nRotateClockwise=" << s.RotateClockwise
         << "\nRotateCounterclockwise=" << s.RotateCounterclockwise << "\nLedOn=" << s.LedOn
         << "\nMicBoostOn=" << s.MicBoostOn << "\nMicMuteOn=" << s.MicMuteOn
         << "\nMicVolumePercent=" << s.MicVolumePercent << "\nDeviceActive=" << device.DeviceActive
         << "\nSyncOn=" << device.SyncOn << "\nEqRecord=" << BandList(s.EqRecord.Bands) << "\n";
    // Slots count from 0 in the image but are printed as Preset1 to Preset4.
    for (int slot = 0; slot < 4; ++slot) {
      out_ << "Preset" << slot + 1 << "=" << BandList(UnpackPresetSlot(s.ConfigImage, slot).Bands) << "\n";
    }
    const D3ParamRecord& d3 = s.D3Params;
    // A stream prints a byte-sized value as a character; unsigned{} makes it print as a number.
    out_ << "D3Params=" << d3.Fbm << "," << unsigned{d3.LeftAlpha} << "," << unsigned{d3.LeftBeta} << ","
         << unsigned{d3.RightAlpha} << "," << unsigned{d3.RightBeta} << "\nPage=" << program_->form.currentPage()
         << "\n";
    return std::nullopt;
  }
  if (what == u"control") {
    const Control* control = FindControlByName(program_->form.form(), rest);
    // An empty name is refused even if the lookup finds a control whose own name is empty.
    if (control == nullptr || rest.empty()) return ScriptError{"no control named " + ToUtf8(rest)};
    char color[16];
    // Pads to at least six hexadecimal digits: a colour value of 255 prints as 0x0000FF.
    std::snprintf(color, sizeof color, "0x%06X", static_cast<unsigned>(control->Font.color));
    out_ << ToUtf8(control->name) << " kind=" << KindName(control->kind) << " tag=" << control->Tag
         << " visible=" << (control->Visible ? 1 : 0) << " left=" << control->Left << " top=" << control->Top
         << " width=" << control->Width << " height=" << control->Height
         << " picture=" << Quote(control->picture ? control->pictureFile : u"")
         << " caption=" << Quote(control->Caption) << " color=" << color << "\n";
    return std::nullopt;
  }
  return ScriptError{"unknown print " + ToUtf8(what)};
}

// The first word of text, and text after it with the blanks between cut.
std::u16string_view NextWord(std::u16string_view& text) {
  // For "  press  Play right" this returns "press" and leaves "Play right" in text. Blank or empty
  // input gives an empty word and empty text. The word is a view into the caller's characters, so
  // those must outlive it.
  const std::size_t start = text.find_first_not_of(u" \t");
  if (start == std::u16string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  // find_first_of gives npos when no blank follows; min turns that into the end of the text, so
  // the last word is returned whole.
  const std::size_t end = std::min(text.find_first_of(u" \t"), text.size());
  const std::u16string_view word = text.substr(0, end);
  text.remove_prefix(end);
  const std::size_t next = text.find_first_not_of(u" \t");
  // Blanks behind the last word are dropped too, which lets callers use an empty rest to mean that
  // no more arguments follow.
  text.remove_prefix(next == std::u16string_view::npos ? text.size() : next);
  return word;
}

// Every command with its handler and when it may come: at any time (the
// prints, start), until the program has ended (setting up the world), or
// only while it runs.
const std::array<Runner::Command, 18> Runner::kCommands = {{
    {u"print", &Runner::PrintCommand, When::kAnyTime},
    {u"start", &Runner::StartCommand, When::kAnyTime},
    {u"device", &Runner::DeviceCommand, When::kUntilEnded},
    {u"mic", &Runner::MicCommand, When::kUntilEnded},
    {u"dialog", &Runner::DialogCommand, When::kUntilEnded},
    {u"press", &Runner::ButtonCommand, When::kWhileRunning},
    {u"release", &Runner::ButtonCommand, When::kWhileRunning},
    {u"click", &Runner::ButtonCommand, When::kWhileRunning},
    {u"pointer-press", &Runner::PointerCommand, When::kWhileRunning},
    {u"pointer-move", &Runner::PointerCommand, When::kWhileRunning},
    {u"pointer-release", &Runner::PointerCommand, When::kWhileRunning},
    {u"menu", &Runner::MenuCommand, When::kWhileRunning},
    {u"tray", &Runner::TrayCommand, When::kWhileRunning},
    {u"tick", &Runner::CountCommand, When::kWhileRunning},
    {u"wave", &Runner::CountCommand, When::kWhileRunning},
    {u"exit-message", &Runner::ExitMessageCommand, When::kWhileRunning},
    {u"close", &Runner::CloseCommand, When::kWhileRunning},
    {u"request", &Runner::RequestCommand, When::kWhileRunning},
}};

// Only the first word is split off here. Blanks inside the rest are kept, so a path or a menu
// caption may contain them.
std::optional<ScriptError> Runner::Run(std::u16string_view line) {
  std::u16string_view rest = line;
  const std::u16string_view command = NextWord(rest);
  // Trailing blanks belong to no argument.
  while (!rest.empty() && (rest.back() == u' ' || rest.back() == u'\t')) rest.remove_suffix(1);

  const auto row =
      std::find_if(kCommands.begin(), kCommands.end(), [&](const Command& c) { return c.name == command; });
  if (row == kCommands.end()) return ScriptError{"unknown command " + ToUtf8(command)};
  // After the end this message comes first for both restricted kinds. Before a start only the
  // commands marked kWhileRunning are refused, by the next test.
  if (row->when != When::kAnyTime && phase_ == Phase::kEnded) return ScriptError{"the program has ended"};
  if (row->when == When::kWhileRunning && phase_ != Phase::kRunning) {
    return ScriptError{"the program is not running"};
  }
  // Handlers marked kWhileRunning use program_ without a null test; the checks above make that
  // possible, so a row's When must match what its handler needs.
  return (this->*row->handler)(command, rest);
}

std::optional<ScriptError> Runner::PrintCommand(std::u16string_view, std::u16string_view rest) {
  const std::u16string_view what = NextWord(rest);
  return Print(what, rest);
}

std::optional<ScriptError> Runner::StartCommand(std::u16string_view, std::u16string_view rest) {
  if (!rest.empty()) return ScriptError{"start takes nothing more"};
  return Start();
}

// Commands that set up the world may come before the start.
std::optional<ScriptError> Runner::DeviceCommand(std::u16string_view, std::u16string_view rest) {
  const std::u16string_view what = NextWord(rest);
  const std::u16string_view how = NextWord(rest);
  // "locked" counts only together with plug, so "unplug locked" falls into the error below like
  // any other extra word.
  const bool locked = what == u"plug" && how == u"locked";
  if (!rest.empty() || (what != u"plug" && what != u"unplug") || (!how.empty() && !locked)) {
    return ScriptError{"device takes plug, plug locked or unplug"};
  }
  // Without a running program, or before its host has registered for notifications, the device
  // changes but no event is sent.
  const bool notify = program_ && program_->host.notificationsRegistered;
  if (what == u"plug") {
    // Set before Plug, so the lock is already in force when the device appears and the form
    // handles its arrival. A plain plug also lifts the lock of an earlier "plug locked".
    codec_.SetHidLocked(locked);
    codec_.Plug();
    if (notify) {
      // An arrival is reported twice, first for the audio device and then for the HID interface; a
      // removal is reported for the HID interface only.
      program_->form.OnDeviceArrived({DeviceKind::kAudioDevice, sim::kAudioInterfacePath});
      program_->form.OnDeviceArrived({DeviceKind::kHidInterface, sim::kHidInterfacePath});
    }
  } else {
    codec_.Unplug();
    if (notify) {
      program_->form.OnDeviceRemoved({DeviceKind::kHidInterface, sim::kHidInterfacePath});
    }
  }
  EndIfClosed();
  return std::nullopt;
}

// Changes only the simulated input, so it works without a program, and the chosen signal stays in
// force for later starts.
std::optional<ScriptError> Runner::MicCommand(std::u16string_view, std::u16string_view rest) {
  const std::u16string_view what = NextWord(rest);
  if (what == u"silence" && rest.empty()) {
    audio_.signal = sim::WaveSignal::kSilence;
  } else if (what == u"alternating" && rest.empty()) {
    audio_.signal = sim::WaveSignal::kSquare;
  } else if (what == u"level") {
    long level = 0;
    // Empty text, a sign or word in place of the number, and 128 are all refused. The range also
    // guarantees that the cast to eight bits below loses nothing.
    if (!ParseInt(ToUtf8(rest), level) || level < 0 || level > 127) {
      return ScriptError{"mic level takes a number from 0 to 127"};
    }
    audio_.signal = sim::WaveSignal::kLevel;
    audio_.level = static_cast<std::uint8_t>(level);
  } else {
    return ScriptError{"mic takes silence, level N or alternating"};
  }
  return std::nullopt;
}

std::optional<ScriptError> Runner::DialogCommand(std::u16string_view, std::u16string_view rest) {
  const std::u16string_view what = NextWord(rest);
  // Left empty for cancel. save and open queue the same kind of answer, a resolved path, so the
  // order of the dialog commands decides which dialog gets which.
  std::optional<std::u16string> answer;
  if (what == u"save" || what == u"open") {
    if (rest.empty()) return ScriptError{"dialog " + ToUtf8(what) + " needs a PATH"};
    answer = ResolvePath(rest);
  } else if (what != u"cancel" || !rest.empty()) {
    return ScriptError{"dialog takes save PATH, open PATH or cancel"};
  }
  (program_ ? program_->host.dialogAnswers : dialogAnswers_).push_back(std::move(answer));
  return std::nullopt;
}

// The named control gets the event whatever lies at its centre, unlike PointerCommand, which looks
// up the control at a position.
std::optional<ScriptError> Runner::ButtonCommand(std::u16string_view command, std::u16string_view rest) {
  const std::u16string_view name = NextWord(rest);
  const std::u16string_view which = NextWord(rest);
  if (!rest.empty()) return ScriptError{"too many words"};
  Control* control = FindControlByName(program_->form.form(), name);
  if (control == nullptr || name.empty()) return ScriptError{"no control named " + ToUtf8(name)};
  MouseButton button = MouseButton::kLeft;
  if (which == u"right") {
    button = MouseButton::kRight;
  } else if (!which.empty() && which != u"left") {
    return ScriptError{"the button is left or right"};
  }
  if (command == u"click" && !which.empty()) return ScriptError{"click takes only a NAME"};
  // press sends only the first half, release only the second, and click both in this order.
  if (command != u"release") Button(*control, button, true);
  // If the press of a click has already asked for the close, the release is dropped. The program
  // itself still exists until EndIfClosed below, so control stays valid up to there.
  if (command != u"press" && !program_->host.closeRequested) Button(*control, button, false);
  EndIfClosed();
  return std::nullopt;
}

std::optional<ScriptError> Runner::PointerCommand(std::u16string_view command, std::u16string_view rest) {
  long x = 0;
  long y = 0;
  const std::u16string_view xs = NextWord(rest);
  const std::u16string_view ys = NextWord(rest);
  // Both numbers must be present and nothing may follow them; negative positions are accepted.
  if (!rest.empty() || !ParseInt(ToUtf8(xs), x) || !ParseInt(ToUtf8(ys), y)) {
    return ScriptError{ToUtf8(command) + " takes X Y"};
  }
  TAudioMainForm& form = program_->form;
  program_->host.MovePointerTo(static_cast<int>(x), static_cast<int>(y));
  // Looked up before the hook hears the message, so the event goes to the control that lay there
  // before the hook could change anything.
  Control* under = ControlAtPos(form.form(), static_cast<int>(x), static_cast<int>(y));
  if (command == u"pointer-press") {
    form.HandleAppMessage(PointerMessage::kLeftPress);
    form.MouseDown(under, MouseButton::kLeft);
  } else if (command == u"pointer-move") {
    // A move reaches the hook alone; no control gets an event for it.
    form.HandleAppMessage(PointerMessage::kMove);
  } else {
    form.HandleAppMessage(PointerMessage::kLeftRelease);
    form.MouseUp(under, MouseButton::kLeft);
  }
  EndIfClosed();
  return std::nullopt;
}

std::optional<ScriptError> Runner::MenuCommand(std::u16string_view, std::u16string_view rest) {
  TAudioMainForm& form = program_->form;
  const NullWindowHost& host = program_->host;
  const std::u16string_view what = NextWord(rest);
  if (what == u"close" && rest.empty()) {
    form.CloseMenuClick();
  } else if (what == u"language" || what == u"skin") {
    const std::vector<MenuItem>& items = what == u"skin" ? host.skinMenu : host.languageMenu;
    // The click handlers take an index, while the script names a caption. The match is exact,
    // including letter case, and the first of two equal captions wins.
    std::size_t index = 0;
    while (index < items.size() && items[index].caption != rest) ++index;
    if (index == items.size()) return ScriptError{"no " + ToUtf8(what) + " menu item " + ToUtf8(rest)};
    if (what == u"skin") {
      form.SkinMenuClick(static_cast<int>(index));
    } else {
      form.LanguageMenuClick(static_cast<int>(index));
    }
  } else {
    return ScriptError{"menu takes language CAPTION, skin CAPTION or close"};
  }
  EndIfClosed();
  return std::nullopt;
}

std::optional<ScriptError> Runner::TrayCommand(std::u16string_view, std::u16string_view rest) {
  // The left side of || runs first and takes its word out of rest, so the second test sees only
  // what follows it.
  if (NextWord(rest) != u"restore" || !rest.empty()) return ScriptError{"tray takes restore"};
  program_->host.RestoreFromTray();
  return std::nullopt;
}

// tick N: the timer, which ticks only while the program keeps it armed;
// wave N: filled recording buffers, while recording.
std::optional<ScriptError> Runner::CountCommand(std::u16string_view command, std::u16string_view rest) {
  long count = 0;
  if (!ParseInt(ToUtf8(rest), count) || count < 0) return ScriptError{ToUtf8(command) + " takes a count"};
  TAudioMainForm& form = program_->form;
  for (long i = 0; i < count; ++i) {
    if (command == u"tick") {
      // Tested on each round, since a tick may disarm the timer. The remaining rounds then do
      // nothing, and that is no error.
      if (program_->host.timerArmed) form.TimerTimer();
      continue;
    }
    // Recording can stop while buffers are being delivered. The rest of the count is then dropped
    // without an error, as it is when no buffer comes back.
    if (!audio_.recording()) break;
    const std::uintptr_t token = audio_.DeliverBuffer();
    if (token == 0) break;
    form.OnWaveData(token);
  }
  return std::nullopt;
}

std::optional<ScriptError> Runner::ExitMessageCommand(std::u16string_view, std::u16string_view rest) {
  if (!rest.empty()) return ScriptError{"exit-message takes nothing more"};
  // A host that does not listen for this message ignores it, and the script goes on.
  if (program_->host.HearsExitRequest(kExitMessageName)) program_->form.ExitRequested();
  EndIfClosed();
  return std::nullopt;
}

std::optional<ScriptError> Runner::CloseCommand(std::u16string_view, std::u16string_view rest) {
  if (!rest.empty()) return ScriptError{"close takes nothing more"};
  // Only asks for the close; the shut-down itself is left to EndIfClosed.
  program_->host.CloseWindow();
  EndIfClosed();
  return std::nullopt;
}

// A request line from another program, as a channel hands it over; a
// refusal prints its reason, status prints the status.
std::optional<ScriptError> Runner::RequestCommand(std::u16string_view, std::u16string_view rest) {
  const std::string line = ToUtf8(rest);
  const ControlAnswer answer = program_->requests.Send(line);
  // A refusal is part of the output, not a script error, so a script can provoke one and continue.
  if (!answer.done) {
    out_ << "refused " << answer.reason << "\n";
  } else if (line == "status") {
    out_ << StatusText(program_->requests.Status());
  }
  EndIfClosed();
  return std::nullopt;
}

// An empty script means none has been given yet. An unset folder means that one inside the
// RunFolder is used.
struct Options {
  std::u16string script;
  std::optional<fs::path> programFolder;
  std::optional<fs::path> appData;
  std::optional<fs::path> userProfile;
};

// Copies with all sub-folders and overwrites files already there. A failure is returned as false
// rather than thrown, and may leave part of the copy behind.
bool CopyFolder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  return !error;
}

}  // namespace

// Bad arguments give kExitUsage; an unreadable script or a folder that cannot be prepared gives
// kExitError. Otherwise the result is kExitOk or the status of the first failing line.
int RunScenario(const std::vector<std::u16string>& arguments, std::ostream& out, std::ostream& err,
                Services& services) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // Takes the next argument as the option's folder and moves i past it, so the loop does not see
    // it again. It fails when the option is the last argument; a repeated option replaces the
    // earlier value.
    auto value = [&](std::optional<fs::path>& field) {
      if (i + 1 >= arguments.size()) return false;
      field = ToFsPath(arguments[++i]);
      return true;
    };
    bool ok = true;
    if (argument == u"--program-folder") {
      ok = value(options.programFolder);
    } else if (argument == u"--appdata") {
      ok = value(options.appData);
    } else if (argument == u"--userprofile") {
      ok = value(options.userProfile);
    } else if (options.script.empty() && !argument.empty() && argument[0] != u'-') {
      // Only the first bare word lands here. A second one, an empty argument or an unknown option
      // ends in the usage message.
      options.script = argument;
    } else {
      ok = false;
    }
    if (!ok) {
      err << "aurivo-tool: scenario takes SCRIPT [--program-folder DIR] [--appdata DIR] [--userprofile DIR]\n";
      return kExitUsage;
    }
  }
  if (options.script.empty()) {
    err << "aurivo-tool: scenario needs a SCRIPT\n";
    return kExitUsage;
  }
  std::string scriptBytes;
  // Read before any folder is made, so a bad script path leaves nothing to clean up.
  if (const FileRead read = ReadRegularFile(options.script, kMaxReadBytes, scriptBytes); read != FileRead::kRead) {
    err << "aurivo-tool: the script " << ToUtf8(options.script) << " " << DescribeFileRead(read) << "\n";
    return kExitError;
  }

  // Declared outside the block that holds the Runner, so the program is gone before its folders
  // are removed. The early returns below remove them as well.
  RunFolder run;
  if (!run.ok()) {
    err << "aurivo-tool: cannot make a temporary folder\n";
    return kExitError;
  }
  fs::path programFolder = options.programFolder.value_or(fs::path());
  // A folder named by the option is used in place, and what the program writes there remains.
  // Without the option the program works on a copy, which leaves the data folder itself unchanged.
  if (!options.programFolder) {
    programFolder = run.Make("program");
    if (!CopyFolder(fs::path(AURIVO_DATA_DIR), programFolder)) {
      err << "aurivo-tool: cannot copy the program folder from " << AURIVO_DATA_DIR << "\n";
      return kExitError;
    }
  }
  // value_or evaluates its argument in any case, so the sub-folder is made even when the option
  // names another one.
  const fs::path appData = options.appData.value_or(run.Make("appdata"));
  const fs::path userProfile = options.userProfile.value_or(run.Make("userprofile"));

  int status = kExitOk;
  {
    // Absolute paths keep the folders independent of the current directory once the Runner has
    // them.
    Runner runner(services, out, fs::absolute(programFolder), fs::absolute(appData), fs::absolute(userProfile));
    std::istringstream lines(scriptBytes);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      // Blank and comment lines are counted too, so the number in an error message matches the
      // line in the script.
      ++number;
      // getline cuts only the line feed; a script with CR LF line ends would otherwise carry the
      // carriage return into its last argument.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t first = line.find_first_not_of(" \t");
      // A # starts a comment only as the first character after blanks; further along it belongs to
      // the argument.
      if (first == std::string::npos || line[first] == '#') continue;
      if (std::optional<ScriptError> error = runner.Run(FromUtf8(line))) {
        err << ToUtf8(options.script) << ":" << number << ": " << error->message << "\n";
        status = error->status;
        break;
      }
    }
  }
  // Reached after a script error as well, so the output printed before the failing line is not
  // held back.
  out.flush();
  return status;
}

}  // namespace aurivo::tool
