// Requests from other programs: the vocabulary's parser, and each request
// against the clicks that ask for the same, on two copies of the whole
// program (headless host, simulated codec) started alike.
#include "app/ControlRequests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/Program.h"
#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/null/MemoryRequestChannel.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"
#include "sound/SoundSettings.h"
#include "support/TempDir.h"
#include "ui/Form.h"

namespace aurivo {
namespace {

namespace fs = std::filesystem;

// ---- The parser ----

ControlRequest R(RequestKind kind, int value = 0, std::uint16_t code = 0, std::string path = {}) {
  // Fields that a request does not use stay zero or empty. Comparing whole requests below
  // therefore also shows that the parser leaves the unused fields alone.
  return ControlRequest{kind, value, code, std::move(path)};
}

struct ParseCase {
  std::string line;
  ControlRequest expected;
};

TEST(ParseRequest, ReadsEveryRequest) {
  // The value depends on the kind: on is 1 and off is 0, effects count from 1 with none first, and
  // rotate gives 0, 1 or 2 for off, cw and ccw. A band's value is its index, so 12000 gives 4, and
  // the level goes into the code. Hex codes may use either case: 0XfFf is 4095.
  const ParseCase cases[] = {
      {"status", R(RequestKind::kStatus)},
      {"watch", R(RequestKind::kWatch)},
      {"eq on", R(RequestKind::kEq, 1)},
      {"eq off", R(RequestKind::kEq, 0)},
      {"3d on", R(RequestKind::k3D, 1)},
      {"preset 4", R(RequestKind::kPreset, 4)},
      {"band 60 0", R(RequestKind::kBand, 0, 0)},
      {"band 12000 4095", R(RequestKind::kBand, 4, 4095)},
      {"band 300 0x9A0", R(RequestKind::kBand, 1, 0x9A0)},
      {"band 1200 0XfFf", R(RequestKind::kBand, 2, 0xFFF)},
      {"effect none", R(RequestKind::kEffect, 1)},
      {"effect living-room", R(RequestKind::kEffect, 4)},
      {"effect stone-gallery", R(RequestKind::kEffect, 5)},
      {"virtual on", R(RequestKind::kVirtual, 1)},
      {"rotate off", R(RequestKind::kRotate, 0)},
      {"rotate cw", R(RequestKind::kRotate, 1)},
      {"rotate ccw", R(RequestKind::kRotate, 2)},
      {"led off", R(RequestKind::kLed, 0)},
      {"mic-volume 0", R(RequestKind::kMicVolume, 0)},
      {"mic-volume 100", R(RequestKind::kMicVolume, 100)},
      {"mic-mute on", R(RequestKind::kMicMute, 1)},
      {"mic-boost off", R(RequestKind::kMicBoost, 0)},
      {"reset eq", R(RequestKind::kResetEq)},
      {"reset virtual", R(RequestKind::kResetVirtual)},
      {"load /home/a b/x.ini", R(RequestKind::kLoad, 0, 0, "/home/a b/x.ini")},
      {"save C:\\Users\\a\\x.ini", R(RequestKind::kSave, 0, 0, "C:\\Users\\a\\x.ini")},
      {"show", R(RequestKind::kShow)},
      {"hide", R(RequestKind::kHide)},
      {"quit", R(RequestKind::kQuit)},
      {"  preset\t2  ", R(RequestKind::kPreset, 2)},
  };
  for (const ParseCase& c : cases) {
    const ParsedRequest parsed = ParseRequest(c.line);
    // Fatal, because the next line reads through the optional.
    ASSERT_TRUE(parsed.request.has_value()) << c.line << ": " << parsed.error;
    EXPECT_EQ(*parsed.request, c.expected) << c.line;
  }
}

TEST(ParseRequest, RefusesBadInputNamingTheBadWord) {
  // The word blamed is the one that spoils the request: in "preset 1 2" it is the surplus 2 and
  // not the valid 1, and a missing word appears as empty quotes. Words and names are
  // case-sensitive, so Preset and Theater are refused.
  const std::pair<std::string, std::string> cases[] = {
      {"", "the request is empty"},
      {"   ", "the request is empty"},
      {"frobnicate", "unknown request 'frobnicate'"},
      {"Preset 1", "unknown request 'Preset'"},
      {"preset 5", "preset takes 1, 2, 3 or 4, not '5'"},
      {"preset 0", "preset takes 1, 2, 3 or 4, not '0'"},
      {"preset -1", "preset takes 1, 2, 3 or 4, not '-1'"},
      {"preset 0x2", "preset takes 1, 2, 3 or 4, not '0x2'"},
      {"preset", "preset takes 1, 2, 3 or 4, not ''"},
      {"preset 1 2", "preset takes 1, 2, 3 or 4, not '2'"},
      {"eq yes", "eq takes on or off, not 'yes'"},
      {"eq on off", "eq takes on or off, not 'off'"},
      {"band 500 10", "band takes 60, 300, 1200, 3600 or 12000, not '500'"},
      {"band 300 4096", "a band's code is 0 to 4095 (or 0x0 to 0xFFF), not '4096'"},
      {"band 300 0x1000", "a band's code is 0 to 4095 (or 0x0 to 0xFFF), not '0x1000'"},
      {"band 300 +5", "a band's code is 0 to 4095 (or 0x0 to 0xFFF), not '+5'"},
      {"band 300 0x", "a band's code is 0 to 4095 (or 0x0 to 0xFFF), not '0x'"},
      {"band 300 99999999999999999999", "a band's code is 0 to 4095 (or 0x0 to 0xFFF), not '99999999999999999999'"},
      {"effect Theater", "effect takes none, theater, bathroom, living-room or stone-gallery, not 'Theater'"},
      {"effect theater x", "effect takes none, theater, bathroom, living-room or stone-gallery, not 'x'"},
      {"rotate left", "rotate takes cw, ccw or off, not 'left'"},
      {"mic-volume 101", "mic-volume takes 0 to 100, not '101'"},
      {"reset 3d", "reset takes eq or virtual, not '3d'"},
      {"status now", "status takes nothing more, not 'now'"},
      {"quit 1 2 3", "quit: too many words, from '3'"},
      {"load", "load needs a FILE"},
      {"save profile.ini", "save needs an absolute path, not 'profile.ini'"},
      {std::string("eq\0on", 5), "the request holds a control character"},
      {"eq on\r", "the request holds a control character"},
      {"save /tmp/\xff.ini", "the request is not UTF-8 text"},
      {"save /tmp/\xc0\xaf.ini", "the request is not UTF-8 text"},
      {"save /" + std::string(kMaxRequestBytes, 'a'), "the request is longer than 4096 bytes"},
  };
  // The line with a zero byte is built with its length of 5, or it would end after "eq". The bytes
  // c0 af are an overlong form of the slash, which UTF-8 forbids, so it must not pass as a path
  // separator.
  for (const auto& [line, error] : cases) {
    const ParsedRequest parsed = ParseRequest(line);
    EXPECT_FALSE(parsed.request.has_value()) << line;
    EXPECT_EQ(parsed.error, error) << line;
  }
  // The longest line taken is 4096 bytes.
  const std::string longest = "save /" + std::string(kMaxRequestBytes - 6, 'a');
  // "save /" takes 6 bytes and the letters the other 4090, which makes exactly 4096. One byte more
  // would be refused.
  EXPECT_TRUE(ParseRequest(longest).request.has_value());
}

TEST(StatusJson, WritesEveryFieldWithItsType) {
  ControlStatus status;
  status.version = "1.2.3";
  status.device = true;
  status.page = "eq";
  // Holds a quote and a backslash, which JSON has to escape, while the plain text prints them as
  // they are.
  status.skin = "Gra\"phite\\";
  status.language = "English";
  status.eqEnabled = true;
  status.preset = 2;
  // Five different levels with both ends of the range, so a band written in the wrong place would
  // show.
  status.bands = {0, 1024, 2048, 3000, 4095};
  status.threeDEnabled = false;
  status.effect = "living-room";
  status.virtualEnabled = true;
  status.rotate = "ccw";
  status.led = false;
  status.micVolume = 42;
  status.micMute = true;
  status.micBoost = false;
  EXPECT_EQ(StatusJson(status),
            R"({"version":"1.2.3","device":true,"page":"eq","skin":"Gra\"phite\\","language":"English",)"
            R"("eq":{"enabled":true,"preset":2,"bands":[0,1024,2048,3000,4095]},"3d":{"enabled":false},)"
            R"("effect":"living-room","virtual":{"enabled":true,"rotate":"ccw"},"led":false,)"
            R"("mic":{"volume":42,"mute":true,"boost":false}})");
  EXPECT_EQ(StatusText(status),
            "version 1.2.3\ndevice present\npage eq\nskin Gra\"phite\\\nlanguage English\neq on\npreset 2\n"
            "bands 0 1024 2048 3000 4095\n3d off\neffect living-room\nvirtual on\nrotate ccw\nled off\n"
            "mic-volume 42\nmic-mute on\nmic-boost off\n");
  // The length of 4 takes in a, the line feed, b and the byte 1. Control characters come out as
  // four hex digits, and the line feed gets no short form.
  EXPECT_EQ(JsonString(std::string("a\nb\x01", 4)), R"("a\u000ab\u0001")");
  // A client reads the object back to the same status.
  const std::optional<ControlStatus> read = ParseStatusJson(StatusJson(status));
  // Fatal, because the comparison below reads through the optional.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, status);
  // In turn: nothing, an object cut short, too few bands, a number where a truth value belongs, an
  // unknown key, and text after the object.
  for (const char* broken :
       {"", "{", R"({"eq":{"bands":[1,2]}})", R"({"led":1})", R"({"unknown":true})", R"({"skin":"a"} x)"}) {
    EXPECT_FALSE(ParseStatusJson(broken).has_value()) << broken;
  }
}

// ---- The program ----

// The lines where two observations differ, for a readable failure.
std::string Difference(const std::string& asked, const std::string& clicked) {
  // Compares the two texts by position and returns an empty string when no line differs. An extra
  // line on one side shifts the ones after it, so the first pair in the result is the one to look
  // at.
  std::istringstream a(asked);
  std::istringstream c(clicked);
  std::string out;
  std::string lineA;
  std::string lineC;
  while (true) {
    // Both streams are read before the end is tested, so they stay in step and the loop runs on
    // until the longer one is finished.
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreC = static_cast<bool>(std::getline(c, lineC));
    if (!moreA && !moreC) break;
    if (!moreA) lineA = "(none)";
    if (!moreC) lineC = "(none)";
    if (lineA != lineC) out += "request: " + lineA + "\nclicks:  " + lineC + "\n";
  }
  return out;
}

// One copy of the whole program over a fresh copy of data/, serving
// requests in memory.
class Copy {
 public:
  // Plugs the codec in before Start, so that the program finds it while starting; without it the
  // copy runs with no device. Requests are served once the program has started, and the wire log
  // is emptied last so that the first Observed() holds no start traffic.
  explicit Copy(bool plugged = true) {
    fs::copy(AURIVO_DATA_DIR, dir_.path() / "program", fs::copy_options::recursive);
    fs::create_directories(dir_.path() / "appdata");
    fs::create_directories(dir_.path() / "home");
    if (plugged) devices_.codec.Plug();
    const Outcome started = program_.Start();
    // Not a fatal check, as those return from the function and cannot be used in a constructor.
    EXPECT_TRUE(started.ok());
    EXPECT_TRUE(program_.ServeRequests(channel, "9.8.7"));
    devices_.codec.ClearWireLog();
  }

  // A left click at the centre of the picture with tag, through the
  // pointer hook, as the user makes it.
  void Click(int tag) {
    // The tag serves to find the place. Who receives the click is decided by ControlAtPos at that
    // point, so the page with the picture has to be open.
    Control* control = FindImageByTag(program_.form().form(), tag);
    ASSERT_NE(control, nullptr) << tag;
    Press(control->Left + control->Width / 2, control->Top + control->Height / 2);
    Release(control->Left + control->Width / 2, control->Top + control->Height / 2);
  }
  // The same click for controls known by their id, such as the page labels. It goes through the
  // real pointer path and does not call a page switch.
  void ClickCentre(MainControl id) {
    const Control& control = program_.form().window()[id];
    Press(control.Left + control.Width / 2, control.Top + control.Height / 2);
    Release(control.Left + control.Width / 2, control.Top + control.Height / 2);
  }
  // The pointer is placed first because the hook message carries no position of its own. The hook
  // then sees the press before the control does.
  void Press(int x, int y) {
    host_.MovePointerTo(x, y);
    program_.events().HandleAppMessage(PointerMessage::kLeftPress);
    program_.events().MouseDown(ControlAtPos(program_.form().form(), x, y), MouseButton::kLeft);
  }
  // A move reaches the program through the hook alone; no control gets an event of its own.
  void Move(int x, int y) {
    host_.MovePointerTo(x, y);
    program_.events().HandleAppMessage(PointerMessage::kMove);
  }
  // The receiver is looked up again at the release point, which after a drag may be another
  // control than the one pressed.
  void Release(int x, int y) {
    host_.MovePointerTo(x, y);
    program_.events().HandleAppMessage(PointerMessage::kLeftRelease);
    program_.events().MouseUp(ControlAtPos(program_.form().form(), x, y), MouseButton::kLeft);
  }
  // Takes the codec away and then reports its removal, as the program acts on the notice.
  void Unplug() {
    devices_.codec.Unplug();
    program_.events().OnDeviceRemoved({DeviceKind::kHidInterface, sim::kHidInterfacePath});
  }
  // For requests that must succeed. Tests that expect a refusal use the channel directly and read
  // the reason from its answer.
  void Send(const std::string& line) {
    const ControlAnswer answer = channel.Send(line);
    EXPECT_TRUE(answer.done) << line << ": " << answer.reason;
  }

  // Everything a request could change: the wire since the last look, the
  // settings, every control as drawn, the window's state and any message.
  std::string Observed() {
    std::ostringstream out;
    for (const std::string& entry : devices_.codec.wireLog()) out << entry << "\n";
    // Reading uses the log up, so two copies that are to be compared must be observed at the same
    // points.
    devices_.codec.ClearWireLog();
    const SoundSettings& s = program_.form().settings();
    out << "eq=" << s.EqEnabled << " 3d=" << s.D3Enabled << " preset=" << s.CurrentPreset
        << " effect=" << s.CurrentEffect << " virtual=" << s.VirtualEnabled << " cw=" << s.RotateClockwise
        << " ccw=" << s.RotateCounterclockwise << " led=" << s.LedOn << " boost=" << s.MicBoostOn
        << " mute=" << s.MicMuteOn << " volume=" << s.MicVolumePercent << "\n";
    // Unpacks the four preset slots and not just the current one, so a level written to the wrong
    // slot shows up.
    for (int slot = 0; slot < 4; ++slot) {
      for (const std::uint16_t band : UnpackPresetSlot(s.ConfigImage, slot).Bands) out << band << ",";
    }
    for (const SpeakerPolarRecord& speaker : s.SpeakerPolar) out << speaker.Angle << "/" << speaker.Distance << ",";
    out << "\n";
    // Covers hidden controls too, so a difference on a page that is not open is also found.
    for (const Control& c : program_.form().form().controls) {
      out << ToUtf8(c.name) << " " << c.Visible << " " << c.Left << "," << c.Top << " " << ToUtf8(c.pictureFile) << " "
          << ToUtf8(c.Caption) << " " << c.Font.color << "\n";
    }
    // The number of boxes is included because a request that opened a message would differ from
    // the click in nothing else.
    out << "state=" << static_cast<int>(host_.state) << " closing=" << host_.closeRequested
        << " boxes=" << host_.boxes.size() << "\n";
    return out.str();
  }

  // Closes the program and returns the last profile it wrote.
  std::string LastProfile() {
    // Closing and ending come first, because the profile read here is the one written on the way
    // out. The program is over afterwards, so this has to be the last thing asked of a copy.
    host_.CloseWindow();
    program_.End();
    return test::ReadBytes(FromFsPath(dir_.path() / "appdata" / "Aurivo" / "LastProfile.ini"));
  }

  // A path in the copy's own home folder, as the narrow text that goes into a request line.
  std::string Home(const char* name) const { return (dir_.path() / "home" / name).string(); }
  TAudioMainForm& form() { return program_.form(); }
  NullWindowHost& host() { return host_; }
  sim::SimCodec& codec() { return devices_.codec; }

  // Declared ahead of the program that serves it, and so destroyed after it. Tests send requests
  // through it and read the status changes it collected.
  MemoryRequestChannel channel;

 private:
  // Outlives the members below it, which work on files inside it.
  test::TempDir dir_;
  sim::SimulatedDevices devices_;
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> realFolders_ = MakeFolders();
  RedirectedFolders folders_{*realFolders_, FromFsPath(dir_.path() / "program") + u"/",
                             FromFsPath(dir_.path() / "appdata"), FromFsPath(dir_.path() / "home")};
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  NullSystem desktop_;
  NullWindowHost host_{desktop_};
  // Declared last, since it takes references to the services above and has to be destroyed before
  // them.
  Program program_{
      ProgramParts{SystemServices{*store_, folders_, *cipher_, *pictures_, host_, host_}, devices_.services()}};
};

// Clicks go to one copy and requests to the other, and both must end up alike. An empty list of
// clicks says that the request has to change nothing.
struct ClickCase {
  const char* name;
  MainControl page;         // the tab clicked on both copies first
  std::vector<int> before;  // clicked on both copies first
  std::vector<int> clicks;
  std::vector<std::string> requests;
};

TEST(Requests, GiveTheWireWindowSettingsAndProfileOfTheMatchingClicks) {
  // A click toggles while a request names the state it wants. "eq off" on an equaliser that is off
  // therefore matches no click, and "rotate off" matches a second click on the button that is
  // running.
  const ClickCase cases[] = {
      {"eq on", MainControl::PageEQLabel, {}, {kEqEnableTag}, {"eq on"}},
      {"eq on, eq off", MainControl::PageEQLabel, {}, {kEqEnableTag, kEqEnableTag}, {"eq on", "eq off"}},
      {"eq off when off", MainControl::PageEQLabel, {}, {}, {"eq off"}},
      {"3d on", MainControl::PageEQLabel, {}, {kEq3DEnableTag}, {"3d on"}},
      {"preset 3", MainControl::PageEQLabel, {}, {kPresetS3Tag}, {"preset 3"}},
      {"preset 1 again", MainControl::PageEQLabel, {}, {kPresetS1Tag}, {"preset 1"}},
      {"effect theater", MainControl::PageEffectLabel, {}, {kEffectTheaterTag}, {"effect theater"}},
      {"effect none", MainControl::PageEffectLabel, {kEffectBathroomTag}, {kEffectNothingTag}, {"effect none"}},
      {"virtual on", MainControl::PageVirtual7p1Label, {}, {kVirtualEnableTag}, {"virtual on"}},
      {"rotate cw", MainControl::PageVirtual7p1Label, {}, {kClockwiseTag}, {"rotate cw"}},
      {"rotate ccw while cw",
       MainControl::PageVirtual7p1Label,
       {kClockwiseTag},
       {kCounterclockwiseTag},
       {"rotate ccw"}},
      {"rotate off", MainControl::PageVirtual7p1Label, {kCounterclockwiseTag}, {kCounterclockwiseTag}, {"rotate off"}},
      {"led off", MainControl::PageEQLabel, {}, {kLedTag}, {"led off"}},
      {"led on when on", MainControl::PageEQLabel, {}, {}, {"led on"}},
      {"mic-mute on", MainControl::PageMicLabel, {}, {kMicMuteTag}, {"mic-mute on"}},
      {"mic-boost on", MainControl::PageMicLabel, {}, {kMicBoostTag}, {"mic-boost on"}},
      {"reset eq", MainControl::PageEQLabel, {kPresetS2Tag}, {kEqResetTag}, {"reset eq"}},
      {"reset virtual", MainControl::PageVirtual7p1Label, {kClockwiseTag}, {kVirtualResetTag}, {"reset virtual"}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Two new copies for each case, so nothing is carried over and both can be closed at the end.
    Copy clicked;
    Copy asked;
    clicked.ClickCentre(c.page);
    asked.ClickCentre(c.page);
    for (const int tag : c.before) {
      clicked.Click(tag);
      asked.Click(tag);
    }
    // Makes sure that the copies start alike and empties both wire logs, which leaves just the
    // traffic of the clicks and the requests for the next comparison. Fatal, since comparing
    // copies that already differ would say nothing.
    ASSERT_EQ(Difference(asked.Observed(), clicked.Observed()), "");
    for (const int tag : c.clicks) clicked.Click(tag);
    for (const std::string& line : c.requests) asked.Send(line);
    EXPECT_EQ(Difference(asked.Observed(), clicked.Observed()), "");
    // Closes both programs, so it comes after the last look at their windows. It catches a
    // difference that was stored but not shown.
    EXPECT_EQ(asked.LastProfile(), clicked.LastProfile());
  }
}

TEST(Requests, ABandTakesTheCodeADragGaveItAndPlacesTheKnobAsTheDragDid) {
  Copy dragged;
  Copy asked;
  // The 300 Hz knob (centre 528,254) dragged up by 30 pixels.
  dragged.Press(528, 254);
  dragged.Move(528, 224);
  dragged.Release(528, 224);
  // Index 1 is the 300 Hz band. The code is read back from the drag and not worked out here, so
  // the test does not depend on the scale of the track.
  const int code = dragged.channel.Status().bands[1];
  // Guards against a drag that missed the knob, after which the comparison would prove nothing.
  ASSERT_NE(code, 2048);
  std::ostringstream hex;
  // std::hex affects the number alone, so the prefix and the 300 before it stay plain text. A code
  // of 2464 is sent as 0x9a0.
  hex << "band 300 0x" << std::hex << code;
  asked.Send(hex.str());
  EXPECT_EQ(Difference(asked.Observed(), dragged.Observed()), "");
  EXPECT_EQ(asked.LastProfile(), dragged.LastProfile());
}

TEST(Requests, AMicVolumeIsSetAsTheSliderSetsTheLevelItsPlaceStandsFor) {
  Copy dragged;
  Copy asked;
  // Both copies open the page, so that the windows compared below show the same one.
  dragged.ClickCentre(MainControl::PageMicLabel);
  asked.ClickCentre(MainControl::PageMicLabel);
  // The knob dragged 40 pixels up.
  const Control& knob = dragged.form().window()[MainControl::MicSliderImage];
  // Taken as plain numbers, because the knob is a live reference whose Top changes during the
  // drag. The release would otherwise aim 40 pixels above the new place.
  const int x = knob.Left + knob.Width / 2;
  const int y = knob.Top + knob.Height / 2;
  dragged.Press(x, y);
  dragged.Move(x, y - 40);
  dragged.Release(x, y - 40);
  const int volume = dragged.channel.Status().micVolume;
  // The second copy still has its starting volume, so a difference here proves that the drag
  // changed the level.
  ASSERT_NE(volume, asked.channel.Status().micVolume);
  asked.Send("mic-volume " + std::to_string(volume));
  EXPECT_EQ(Difference(asked.Observed(), dragged.Observed()), "");
}

// Levels the simulated microphone keeps as they are (it rounds others to
// its steps, as a system does).
TEST(Requests, AMicVolumeIsTheLevelAskedFor) {
  Copy copy;
  // One copy takes the levels in turn, including both ends of the range, so each has to replace
  // the one before.
  for (const int volume : {0, 50, 75, 100}) {
    copy.Send("mic-volume " + std::to_string(volume));
    EXPECT_EQ(copy.channel.Status().micVolume, volume);
    // The label shows the bare number, without a percent sign.
    EXPECT_EQ(copy.form().window()[MainControl::MicValueLabel].Caption, FromUtf8(std::to_string(volume)));
  }
}

TEST(Requests, SaveAndLoadWriteAndReadAsTheButtonsDoWithoutTheirDialogs) {
  Copy clicked;
  Copy asked;
  // Gives both copies the same effect to save, one that differs from the starting effect. The
  // comma keeps the two clicks in a single loop statement.
  for (Copy* copy : {&clicked, &asked}) copy->ClickCentre(MainControl::PageEffectLabel), copy->Click(kEffectTheaterTag);
  // The answer is queued before the click that opens the dialog. Neither it nor the request below
  // carries an extension, yet both files are read as mine.ini, so both ways must add it.
  clicked.host().dialogAnswers.push_back(FromUtf8(clicked.Home("mine")));
  clicked.Click(kSaveProfileTag);
  asked.Send("save " + asked.Home("mine"));
  EXPECT_EQ(Difference(asked.Observed(), clicked.Observed()), "");
  const std::string saved = test::ReadBytes(FromUtf8(asked.Home("mine.ini")));
  // The profile holds the effect as a number: theater is 2, the value the parser gives it as well.
  EXPECT_NE(saved.find("CurrentEffect=2"), std::string::npos) << saved;
  EXPECT_EQ(saved, test::ReadBytes(FromUtf8(clicked.Home("mine.ini"))));

  // Loaded back after a change: the effect returns.
  for (Copy* copy : {&clicked, &asked}) copy->Click(kEffectBathroomTag);
  // Both copies have moved away from the saved effect in the same way, and their wire logs are
  // empty again before the load.
  EXPECT_EQ(Difference(asked.Observed(), clicked.Observed()), "");
  clicked.host().dialogAnswers.push_back(FromUtf8(clicked.Home("mine.ini")));
  clicked.Click(kLoadProfileTag);
  asked.Send("load " + asked.Home("mine.ini"));
  // Checked apart from the comparison, which would also hold if neither copy had loaded the
  // profile.
  EXPECT_EQ(asked.channel.Status().effect, "theater");
  EXPECT_EQ(Difference(asked.Observed(), clicked.Observed()), "");
}

TEST(Requests, AProfileThatCannotBeUsedIsRefusedWithTheButtonsReasons) {
  Copy copy;
  copy.Observed();
  // Sent through the channel directly, because Send would count the refusal as a failure.
  const ControlAnswer missing = copy.channel.Send("load " + copy.Home("none.ini"));
  EXPECT_FALSE(missing.done);
  EXPECT_EQ(missing.reason, "There is no profile " + copy.Home("none.ini"));

  // A word stands where saved profiles hold a number. The stream is a temporary, so the file is
  // closed before the request reads it.
  std::ofstream(copy.Home("bad.ini")) << "[Effect]\nCurrentEffect=theatre\n";
  const ControlAnswer bad = copy.channel.Send("load " + copy.Home("bad.ini"));
  EXPECT_FALSE(bad.done);
  // Looks for the offending value alone and leaves the rest of the wording open.
  EXPECT_NE(bad.reason.find("theatre"), std::string::npos) << bad.reason;

  // The folder does not exist, so the file cannot be created and the write has to fail.
  const ControlAnswer unwritable = copy.channel.Send("save " + copy.Home("no-such-folder/x.ini"));
  EXPECT_FALSE(unwritable.done);
  EXPECT_EQ(unwritable.reason, "The profile could not be saved to " + copy.Home("no-such-folder/x.ini") +
                                   ": the file cannot be written (read-only, or the disk is full)");
  // The reasons go back in the answers; a message box would put them before whoever sits at the
  // window and not before the sender.
  EXPECT_TRUE(copy.host().boxes.empty());
  // Neither of the failed loads may leave part of a profile behind.
  EXPECT_EQ(copy.channel.Status().effect, "none");
}

TEST(Requests, WithoutTheDeviceChangeNothingAndAnswerWithTheWarningsText) {
  // Starts with no codec plugged in, so the program has been without a device from the beginning.
  Copy copy(false);
  const std::string before = copy.Observed();
  ASSERT_FALSE(copy.channel.Status().device);
  for (const char* line :
       {"eq on", "3d on", "preset 2", "band 60 100", "effect theater", "virtual on", "rotate cw", "led off",
        "mic-volume 10", "mic-mute on", "mic-boost on", "reset eq", "reset virtual", "load /x.ini", "save HOME"}) {
    // The real path is known at run time only, so the word HOME in the list is swapped for it
    // here.
    const std::string request = std::string(line) == "save HOME" ? "save " + copy.Home("x.ini") : line;
    const ControlAnswer answer = copy.channel.Send(request);
    EXPECT_FALSE(answer.done) << line;
    // The same text for each request, even for the load of a file that does not exist: the missing
    // device is reported ahead of problems with the file.
    EXPECT_EQ(answer.reason, "No supported audio device is connected.") << line;
  }
  EXPECT_EQ(copy.Observed(), before);
  // The refused save must not leave a file behind, which Observed() would not reveal.
  EXPECT_FALSE(fs::exists(copy.Home("x.ini")));
  // What needs no device still works.
  EXPECT_TRUE(copy.channel.Send("status").done);
  EXPECT_TRUE(copy.channel.Send("show").done);
  EXPECT_EQ(copy.host().state, WindowState::kShown);
}

TEST(Requests, BadInputChangesNothing) {
  Copy copy;
  const std::string before = copy.Observed();
  // Bad values, an unknown request and a line that is too long, so refusals from different checks
  // in the parser are covered.
  for (const std::string& line : {std::string("preset 9"), std::string("band 300 5000"), std::string("eq maybe"),
                                  std::string("volume 3"), "save /" + std::string(5000, 'x')}) {
    EXPECT_FALSE(copy.channel.Send(line).done) << line;
  }
  // The comparison includes the wire log, so it also shows that nothing was sent to the codec.
  EXPECT_EQ(copy.Observed(), before);
  // A refused request must not be reported to those who watch for changes.
  EXPECT_TRUE(copy.channel.changes.empty());
}

TEST(Requests, ShowHideAndQuitActAsTheTrayAndTheExitMessage) {
  Copy copy;
  // The program starts in the tray, so "show" has something to change.
  EXPECT_EQ(copy.host().state, WindowState::kTray);
  copy.Send("show");
  EXPECT_EQ(copy.host().state, WindowState::kShown);
  copy.Send("hide");
  EXPECT_EQ(copy.host().state, WindowState::kTray);
  // Hiding puts the window back in the tray and must not be taken for closing it.
  EXPECT_FALSE(copy.host().closeRequested);
  copy.Send("quit");
  EXPECT_TRUE(copy.host().closeRequested);
}

TEST(Requests, StatusReportsTheWindowAndEveryChangeReachesTheChannelOnce) {
  Copy copy;
  // A copy of the starting status, so the checks below do not depend on when they run.
  const ControlStatus start = copy.channel.Status();
  EXPECT_EQ(start.version, "9.8.7");
  EXPECT_TRUE(start.device);
  EXPECT_EQ(start.page, "eq");
  EXPECT_EQ(start.skin, "Graphite");
  EXPECT_EQ(start.language, "English");
  EXPECT_EQ(start.preset, 1);
  EXPECT_EQ(start.effect, "none");
  EXPECT_EQ(start.rotate, "off");

  copy.Click(kPresetS2Tag);
  // A click is several events, a press and a release for both the hook and the control, yet it
  // must be reported as one change.
  ASSERT_EQ(copy.channel.changes.size(), 1u);
  EXPECT_EQ(copy.channel.changes[0].preset, 2);
  // A pointer move that drags nothing changes nothing anyone could see.
  copy.Move(10, 10);
  EXPECT_EQ(copy.channel.changes.size(), 1u);
  copy.Send("band 12000 0x123");
  ASSERT_EQ(copy.channel.changes.size(), 2u);
  // 12000 Hz is the last of the five bands, hence index 4.
  EXPECT_EQ(copy.channel.changes[1].bands[4], 0x123);
  // What was reported must equal what a client would get by asking at this moment.
  EXPECT_EQ(copy.channel.changes[1], copy.channel.Status());
  // Preset 2 is already in force, so the request is carried out but there is no change to report.
  copy.Send("preset 2");
  EXPECT_EQ(copy.channel.changes.size(), 2u);
  // Losing the device is a change in its own right, although no request or click caused it.
  copy.Unplug();
  ASSERT_EQ(copy.channel.changes.size(), 3u);
  EXPECT_FALSE(copy.channel.changes[2].device);
}

}  // namespace
}  // namespace aurivo
