// aurivo-gui-check: runs the real Aurivo.exe on the simulated codec and
// drives its window with real mouse input.
//
//   aurivo-gui-check check AURIVO_EXE [--keep | --work DIR]
//       The GUI smoke test: starts a second copy, which must raise the
//       first from the tray and end without touching the codec or the
//       profile; restores the window from the tray, switches
//       pages, switches the equaliser on (and off and on again through
//       its accessible object, as a screen reader in another process
//       would), drags the 300 Hz knob, picks the Theater room effect,
//       opens the About window and closes it with Escape, closes the
//       program with the exit message and checks the window's pixels,
//       the codec's wire log and the last profile; then runs the program
//       in Chinese and checks that the EQ page's captions are drawn with
//       their characters, not in boxes
//       (screenshot zhongwen-eq.png in the work folder). Prints one line per failed check; exit status 0 only when
//       every check passed. --keep keeps the work folder (wire log
//       wire.log, %APPDATA% appdata\, %USERPROFILE% user\) and prints
//       where it is; --work DIR uses DIR as the work folder (those three
//       are removed first) and keeps it.
//   aurivo-gui-check screens AURIVO_EXE DIR
//       For each shipped skin and language, one run of the program: a
//       screenshot of the window's client area per page (EQ, Effect, Mic,
//       Virtual 7.1) saved as DIR/<skin>-<language>-<page>.png, and one of
//       the About window's as DIR/<skin>-<language>-About.png; prints each
//       file's path.
//   aurivo-gui-check hold AURIVO_EXE DIR
//       For measurements from outside: starts the program (work files in
//       DIR), restores it and reports when its first frame is painted
//       ("first-frame-ms N"); prints "shown", then waits for the file
//       DIR/tray, closes the window to the tray with its close button and
//       prints "tray"; then waits for DIR/exit and ends the program. When
//       DIR/rotate appears before DIR/tray, it first shows the Virtual 7.1
//       page, presses CW and prints "rotating", then waits for DIR/still,
//       presses CW again and prints "still".
//
// Paths starting with "/" are Linux paths, reached through drive Z:.
// Exit status: 0 success, 1 a check or step failed, 2 bad usage.
#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "GuiDriver.h"
#include "driver-support/DriverProcess.h"
#include "driver-support/DriverText.h"
#include "driver-support/DriverWindows.h"
#include "platform/api/Backends.h"

namespace {

using namespace aurivo;
using namespace aurivo::driver;
using namespace aurivo::gui;

constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kStepTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 20000;
constexpr wchar_t kDefaultSkin[] = L"Graphite";
// Where a simulated run keeps its settings under %APPDATA%.
constexpr wchar_t kSettingsFolder[] = L"Aurivo\\Simulated";

void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int Usage() {
  std::fputs(
      "usage: aurivo-gui-check check AURIVO_EXE [--keep | --work DIR]\n"
      "       aurivo-gui-check screens AURIVO_EXE DIR\n"
      "       aurivo-gui-check hold AURIVO_EXE DIR\n"
      "       aurivo-gui-check density AURIVO_EXE DIR\n"
      "       aurivo-gui-check compare SHOT_96.png SHOT_DENSE.png\n",
      stderr);
  return 2;
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameW(FromUserPath(path).c_str(), MAX_PATH * 4, buffer, nullptr);
  return length > 0 && length < MAX_PATH * 4 ? std::wstring(buffer) : FromUserPath(path);
}

std::wstring WithSlash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder.push_back(L'\\');
  return folder;
}

// A fresh work folder under the temporary folder.
std::wstring NewWorkFolder(const wchar_t* prefix) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return WithSlash(temp) + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
         L"\\";
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The sub-folders of the program folder's folder kind ("Skins",
// "Languages") that hold a file named description, in folder order: the
// shipped skins or languages.
std::vector<std::wstring> Shipped(const std::wstring& programFolder, const std::wstring& kind,
                                  const std::wstring& description) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((programFolder + kind + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L".." &&
        FileExists(programFolder + kind + L"\\" + name + L"\\" + description)) {
      names.push_back(name);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// The visible About window of the process pid, or nullptr.
HWND FindAboutWindow(DWORD pid) { return FindProcessWindow(pid, kAboutWindowClass, nullptr, Visibility::kVisibleOnly); }

// The failed checks of a run; each is printed as it is found.
class Checks {
 public:
  bool Expect(bool ok, const std::string& what) {
    if (!ok) {
      ++failures_;
      Print("FAILED: " + what);
    }
    return ok;
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

// One run of Aurivo.exe: its work folder, the process and its window,
// restored from the tray and painted.
class Session {
 public:
  // language "" leaves the language to the program's own choice.
  Session(std::wstring exe, std::wstring work, std::wstring skin, std::wstring language = L"")
      : exe_(std::move(exe)),
        work_(std::move(work)),
        skin_(std::move(skin)),
        language_(std::move(language)),
        programFolder_(FolderOf(exe_)),
        skinFolder_(programFolder_ + L"Skins\\" + skin_ + L"\\"),
        pictures_(skinFolder_, ScreenScale()) {}

  const std::wstring& work() const { return work_; }
  const std::wstring& exe() const { return exe_; }
  const std::wstring& programFolder() const { return programFolder_; }
  std::wstring wireLog() const { return work_ + L"wire.log"; }
  std::wstring appData() const { return work_ + L"appdata\\"; }
  const std::wstring& skinFolder() const { return skinFolder_; }
  PictureStore& pictures() { return pictures_; }
  AurivoProcess& process() { return process_; }
  HWND window() const { return window_; }
  const ClientArea& client() const { return client_; }
  ULONGLONG startedAt() const { return startedAt_; }

  // Starts the program and waits until it runs its message loop: its main
  // window exists and the wire log has been written (the program writes
  // what start-up sent just before it enters the loop). A user
  // configuration naming the skin is written first unless the skin is the
  // shipped default, and naming the language when the session has one.
  bool Start(Checks& checks, bool writeSkinChoice) {
    if (!checks.Expect(FindAnyMainWindow() == nullptr, "no other Aurivo window before the start")) return false;
    // What an earlier run in the same folder left.
    DeleteFileW(wireLog().c_str());
    RemoveTree(appData());
    RemoveTree(work_ + L"user");
    if (!checks.Expect(MakeFolders(appData() + kSettingsFolder) && MakeFolders(work_ + L"user"),
                       "work folder " + DisplayPath(work_) + " created")) {
      return false;
    }
    if (writeSkinChoice) {
      WritePrivateProfileStringW(L"Skin", L"DefaultSkin", skin_.c_str(),
                                 (appData() + kSettingsFolder + L"\\AudioConfig.cfg").c_str());
    }
    if (!language_.empty()) {
      WritePrivateProfileStringW(L"Language", L"DefaultLanguage", language_.c_str(),
                                 (appData() + kSettingsFolder + L"\\AudioConfig.cfg").c_str());
    }
    startedAt_ = GetTickCount64();
    if (!checks.Expect(process_.Start(exe_, wireLog(), appData().substr(0, appData().size() - 1), work_ + L"user"),
                       "program started: " + process_.error())) {
      return false;
    }
    const bool found = WaitFor(
        [&] {
          window_ = FindMainWindow(process_.pid());
          return window_ != nullptr || !process_.Running();
        },
        kStartTimeoutMs);
    if (!checks.Expect(found && window_ != nullptr, "main window \"AurivoApp\" appears within 20 s")) return false;
    const bool looping = WaitFor([&] { return !ReadLines(wireLog()).empty() || !process_.Running(); }, kStartTimeoutMs);
    return checks.Expect(looping && process_.Running(), "program reaches its message loop (wire log written)");
  }

  // The tray icon's double click, until the window shows; then waits for
  // the skin's background in the first frame. The check of the starting
  // state (in the tray) is the caller's.
  bool Restore(Checks& checks) {
    PostTrayDoubleClick(window_);
    if (!checks.Expect(WaitFor([&] { return IsWindowVisible(window_) != FALSE; }, kStepTimeoutMs),
                       "window shown after the tray icon's double click")) {
      return false;
    }
    client_ = ClientAreaOf(window_);
    return checks.Expect(WaitFor([&] { return BackgroundShown(client_.Grab()); }, kStepTimeoutMs),
                         "first frame painted: the skin's background picture on screen");
  }

  // True when the background picture's pixels show in the part of the
  // window no control covers (left of the page panel, below the texts).
  bool BackgroundShown(const Capture& capture) {
    const SkinPlace place = ReadSkinPlace(skinFolder_, L"Main", L"MainFormImage");
    const Picture* background = place.valid ? pictures_.Get(place.file) : nullptr;
    if (background == nullptr) return false;
    // The part in the picture's pixels at the capture's scale.
    const RECT part = capture.scale.ToDevice(kBackgroundPart);
    return MatchPicture(capture, *background, place.left, place.top, part.left, part.top, part.right - part.left,
                        part.bottom - part.top)
        .All();
  }

  // Broadcasts the exit message and waits for the program to end; its
  // exit code, or STILL_ACTIVE.
  DWORD Close() {
    BroadcastExitMessage();
    return process_.WaitExit(kExitTimeoutMs);
  }

  // The part of the background checked: no control of the shipped layout
  // lies there.
  static constexpr RECT kBackgroundPart{40, 250, 360, 400};

 private:
  std::wstring exe_;
  std::wstring work_;
  std::wstring skin_;
  std::wstring language_;
  std::wstring programFolder_;
  std::wstring skinFolder_;
  PictureStore pictures_;
  AurivoProcess process_;
  HWND window_ = nullptr;
  ClientArea client_;
  ULONGLONG startedAt_ = 0;
};

// A picture of the skin drawn at its place: every opaque pixel of the
// given rows shows on screen. Buttons are checked on their top and bottom
// five rows, which their caption labels do not reach.
struct PlacedPicture {
  const Picture* picture = nullptr;
  SkinPlace place;
};

PlacedPicture Placed(Session& session, const wchar_t* section, const wchar_t* key) {
  PlacedPicture placed;
  placed.place = ReadSkinPlace(session.skinFolder(), section, key);
  if (placed.place.valid) placed.picture = session.pictures().Get(placed.place.file);
  return placed;
}

bool ButtonShows(const Capture& capture, const PlacedPicture& button, int top) {
  if (button.picture == nullptr) return false;
  const int rows = capture.scale.ToDevice(5);
  const int height = button.picture->height;
  return MatchPicture(capture, *button.picture, button.place.left, top, 0, 0, button.picture->width, rows).All() &&
         MatchPicture(capture, *button.picture, button.place.left, top, 0, height - rows, button.picture->width, rows)
             .All();
}

bool ButtonShows(const Capture& capture, const PlacedPicture& button) {
  return ButtonShows(capture, button, button.place.top);
}

POINT Centre(const SkinPlace& place) { return POINT{place.left + place.width / 2, place.top + place.height / 2}; }
POINT Centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The page tabs on screen: the EQ tab's place comes from the English
// language file; the others follow it, split by separator lines.
std::vector<RECT> PageTabs(Session& session, const Capture& capture) {
  const std::wstring eq =
      ProfileValue(session.programFolder() + L"Languages\\English\\Language.ini", L"Main", L"LabelPageEQ");
  // text, colour, colour, font, size, left, top
  const std::vector<std::wstring> fields = SplitCommas(eq);
  if (fields.size() < 7) return {};
  const int left = _wtoi(fields[5].c_str());
  const int top = _wtoi(fields[6].c_str());
  const SkinPlace backPlace = ReadSkinPlace(session.skinFolder(), L"Main", L"MainFormImage");
  const Picture* background = backPlace.valid ? session.pictures().Get(backPlace.file) : nullptr;
  if (background == nullptr) return {};
  // The separators are 17 pixels high, from the tabs' top.
  return FindPageTabs(capture, *background, top, 17, left, 4);
}

// Clicks at a client point and waits until condition holds on the screen.
bool ClickAndWait(Checks& checks, Session& session, POINT clientPoint, const std::function<bool(const Capture&)>& shown,
                  const std::string& what) {
  Mouse mouse(session.window());
  if (!checks.Expect(mouse.Click(session.client().ToScreen(clientPoint.x, clientPoint.y)), "mouse reaches " + what)) {
    return false;
  }
  return checks.Expect(WaitFor([&] { return shown(session.client().Grab()); }, kStepTimeoutMs), what);
}

// Whether lines holds block as consecutive lines starting at or after
// from; the index after the block, or npos.
std::size_t FindBlock(const std::vector<std::string>& lines, const std::vector<std::string>& block, std::size_t from) {
  if (block.empty() || lines.size() < block.size()) return std::string::npos;
  for (std::size_t i = from; i + block.size() <= lines.size(); ++i) {
    bool all = true;
    for (std::size_t j = 0; j < block.size() && all; ++j) all = lines[i + j] == block[j];
    if (all) return i + block.size();
  }
  return std::string::npos;
}

bool WireLogHas(Session& session, const std::vector<std::string>& block) {
  return FindBlock(ReadLines(session.wireLog()), block, 0) != std::string::npos;
}

// The equaliser's band write: the 12-bit code's low byte to register
// 0x122, its high nibble to 0x123, then the idle report.
std::vector<std::string> Band300Write(const char* low, const char* high) {
  return {"hid out 00 60 22 01 10", std::string("hid out 00 60 ") + low + " 01 20",
          "hid out 00 60 23 01 10", std::string("hid out 00 60 ") + high + " 01 20",
          "hid out 00 00 00 00 00", "hid close"};
}

// How many times block stands in the wire log.
std::size_t WireLogCount(Session& session, const std::vector<std::string>& block) {
  const std::vector<std::string> lines = ReadLines(session.wireLog());
  std::size_t count = 0;
  for (std::size_t at = FindBlock(lines, block, 0); at != std::string::npos;
       at = FindBlock(lines, block, at + block.size())) {
    ++count;
  }
  return count;
}

// A screen reader in this process reads the program's window through
// Active Accessibility (the object crosses the process boundary through
// COM): EQ-EN is the check button "EQ on", checked after the click; its
// default action, twice, switches it back and then on again, the second
// time with the wire the click sent.
void CheckScreenReader(Checks& checks, Session& session, const std::vector<std::string>& clickWire,
                       const PlacedPicture& eqEnUp, const PlacedPicture& eqEnDown) {
  const HRESULT com = CoInitialize(nullptr);
  IAccessible* client = nullptr;
  const HRESULT got = AccessibleObjectFromWindow(session.window(), static_cast<DWORD>(OBJID_CLIENT),
                                                 __uuidof(IAccessible), reinterpret_cast<void**>(&client));
  if (checks.Expect(SUCCEEDED(got) && client != nullptr,
                    "another process gets the window's accessible object (error " + std::to_string(got) + ")")) {
    LONG count = 0;
    client->get_accChildCount(&count);
    LONG eqOn = 0;
    for (LONG id = 1; id <= count && eqOn == 0; ++id) {
      VARIANT child;
      VariantInit(&child);
      child.vt = VT_I4;
      child.lVal = id;
      BSTR name = nullptr;
      if (client->get_accName(child, &name) == S_OK && name != nullptr && std::wstring(name) == L"EQ on") eqOn = id;
      SysFreeString(name);
    }
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = eqOn;
    VARIANT role;
    VARIANT state;
    VariantInit(&role);
    VariantInit(&state);
    if (checks.Expect(eqOn != 0,
                      "the accessible object lists \"EQ on\" among its " + std::to_string(count) + " children") &&
        checks.Expect(client->get_accRole(child, &role) == S_OK && role.lVal == ROLE_SYSTEM_CHECKBUTTON &&
                          client->get_accState(child, &state) == S_OK && (state.lVal & STATE_SYSTEM_CHECKED) != 0,
                      "\"EQ on\" is a checked check button after the click")) {
      const std::size_t clicksBefore = WireLogCount(session, clickWire);
      checks.Expect(client->accDoDefaultAction(child) == S_OK &&
                        WaitFor([&] { return ButtonShows(session.client().Grab(), eqEnUp); }, kStepTimeoutMs),
                    "the default action on \"EQ on\" switches EQ-EN back (Up picture)");
      checks.Expect(client->accDoDefaultAction(child) == S_OK &&
                        WaitFor([&] { return ButtonShows(session.client().Grab(), eqEnDown); }, kStepTimeoutMs),
                    "the default action again shows EQ-EN's Down picture");
      checks.Expect(WaitFor([&] { return WireLogCount(session, clickWire) == clicksBefore + 1; }, kStepTimeoutMs),
                    "the second default action writes what the click wrote");
    }
    client->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

// A second copy started while the first runs in the tray, with the same
// folders: it raises the first copy's window and ends, leaving nothing on
// its wire and no profile behind.
void StartSecondCopy(Checks& checks, Session& session) {
  const std::wstring secondWire = session.work() + L"second-wire.log";
  DeleteFileW(secondWire.c_str());
  AurivoProcess second;
  const std::wstring appData = session.appData();
  if (!checks.Expect(
          second.Start(session.exe(), secondWire, appData.substr(0, appData.size() - 1), session.work() + L"user"),
          "second copy started: " + second.error())) {
    return;
  }
  const DWORD code = second.WaitExit(kExitTimeoutMs);
  if (checks.Expect(code != STILL_ACTIVE, "second copy ends by itself within 20 s")) {
    checks.Expect(code == 0, "second copy exit code 0 (was " + std::to_string(code) + ")");
  } else {
    second.Kill();
  }
  checks.Expect(ReadLines(secondWire).empty(), "second copy leaves its wire log empty");
  checks.Expect(!FileExists(appData + kSettingsFolder + L"\\LastProfile.ini"), "second copy writes no LastProfile.ini");
  checks.Expect(WaitFor([&] { return IsWindowVisible(session.window()) != FALSE; }, kStepTimeoutMs),
                "second copy raises the first copy's window from the tray");
}

// How many pieces of a caption's box on the screen are drawn boxes: the
// empty rectangles a font without the caption's characters shows. The
// caption's ink is every pixel whose grey level stands out from its row's
// median by 24 or more; a piece of ink (its pixels touching, diagonals
// too) is a box, or a row of boxes side by side, when its top and bottom
// rows are full and the rows between all show the same few columns, the
// boxes' sides. A drawn character is not like that. inkPixels counts the
// caption's ink.
int BoxPieces(const Capture& capture, const RECT& box, int& inkPixels) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  inkPixels = 0;
  if (width <= 0 || height <= 0 || !capture.Contains(box.left, box.top) ||
      !capture.Contains(box.right - 1, box.bottom - 1)) {
    return 0;
  }
  std::vector<char> ink(static_cast<std::size_t>(width) * height, 0);
  auto at = [&](int x, int y) -> char& { return ink[static_cast<std::size_t>(y) * width + x]; };
  for (int y = 0; y < height; ++y) {
    std::vector<int> grey(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = capture.At(box.left + x, box.top + y);
      grey[static_cast<std::size_t>(x)] =
          static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
    }
    std::vector<int> sorted = grey;
    std::nth_element(sorted.begin(), sorted.begin() + width / 2, sorted.end());
    const int median = sorted[static_cast<std::size_t>(width / 2)];
    for (int x = 0; x < width; ++x) {
      if (std::abs(grey[static_cast<std::size_t>(x)] - median) >= 24) {
        at(x, y) = 1;
        ++inkPixels;
      }
    }
  }
  int boxes = 0;
  for (int startY = 0; startY < height; ++startY) {
    for (int startX = 0; startX < width; ++startX) {
      if (at(startX, startY) != 1) continue;
      // One piece, marked 2 as it is visited; the pixels of pieces not
      // visited yet stay 1.
      std::vector<POINT> open = {POINT{startX, startY}};
      at(startX, startY) = 2;
      RECT bounds{startX, startY, startX, startY};
      while (!open.empty()) {
        const POINT p = open.back();
        open.pop_back();
        bounds = RECT{std::min<LONG>(bounds.left, p.x), std::min<LONG>(bounds.top, p.y),
                      std::max<LONG>(bounds.right, p.x), std::max<LONG>(bounds.bottom, p.y)};
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = p.x + dx;
            const int y = p.y + dy;
            if (x >= 0 && y >= 0 && x < width && y < height && at(x, y) == 1) {
              at(x, y) = 2;
              open.push_back(POINT{x, y});
            }
          }
        }
      }
      if (bounds.bottom - bounds.top < 6 || bounds.right - bounds.left < 3) continue;
      auto row = [&](int y) {
        std::vector<bool> columns;
        for (int x = bounds.left; x <= bounds.right; ++x) columns.push_back(at(x, y) == 2);
        return columns;
      };
      const std::vector<bool> top = row(bounds.top);
      const std::vector<bool> bottom = row(bounds.bottom);
      const std::vector<bool> sides = row(bounds.top + 1);
      bool boxShaped = std::find(top.begin(), top.end(), false) == top.end() &&
                       std::find(bottom.begin(), bottom.end(), false) == bottom.end() &&
                       std::find(sides.begin(), sides.end(), false) != sides.end();
      for (int y = bounds.top + 2; boxShaped && y < bounds.bottom; ++y) boxShaped = row(y) == sides;
      if (boxShaped) ++boxes;
    }
  }
  return boxes;
}

// The Chinese language's captions that show on the EQ page at a place of
// their own: the menu buttons, the device state, the current setting and
// the EQ switches.
constexpr std::pair<const wchar_t*, const wchar_t*> kChineseEqCaptions[] = {
    {L"Main", L"LabelMenu1"},   {L"Main", L"LabelMenu2"},  {L"Main", L"LabelMenu3"},    {L"Main", L"LabelActive"},
    {L"Main", L"LabelSetting"}, {L"EQ", L"LabelEQEnable"}, {L"EQ", L"LableEQ3DEnable"}, {L"EQ", L"LabelEQReset"},
};

// The program in Chinese: its EQ page's captions are drawn with their
// characters (ink, and no box among it). The page's screenshot is saved
// in the work folder as zhongwen-eq.png.
void CheckChineseEqPage(Checks& checks, const std::wstring& exe, const std::wstring& work) {
  Session session(exe, work + L"zhongwen\\", kDefaultSkin, L"Zhongwen");
  if (!session.Start(checks, false) || !session.Restore(checks)) return;
  const Capture page = session.client().Grab();
  checks.Expect(SavePng(page, work + L"zhongwen-eq.png"), "screenshot of the Chinese EQ page saved");
  const std::wstring language = session.programFolder() + L"Languages\\Zhongwen\\Language.ini";
  for (const auto& [section, key] : kChineseEqCaptions) {
    const std::vector<std::wstring> fields = SplitCommas(ProfileValue(language, section, key));
    // text, colour, colour, font, size, left, top, width, height
    if (!checks.Expect(fields.size() >= 9, "Chinese " + Utf8(key) + " has a place of its own")) continue;
    const int left = _wtoi(fields[5].c_str());
    const int top = _wtoi(fields[6].c_str());
    const RECT box =
        page.scale.ToDevice(RECT{left, top, left + _wtoi(fields[7].c_str()), top + _wtoi(fields[8].c_str())});
    int ink = 0;
    const int boxes = BoxPieces(page, box, ink);
    const std::string what = "Chinese " + Utf8(key) + " \"" + Utf8(fields[0]) + "\"";
    checks.Expect(ink >= 10 * static_cast<int>(fields[0].size()),
                  what + " drawn (" + std::to_string(ink) + " pixels of ink)");
    checks.Expect(boxes == 0,
                  what + " drawn with its characters, not in boxes (" + std::to_string(boxes) + " piece(s) of boxes)");
  }
  const DWORD code = session.Close();
  checks.Expect(code == 0, "the Chinese run ends with status 0 after the exit message");
}

// A wire log that cannot be opened (here a folder's path) is named in an
// error box, and the program ends with exit status 1 once it is closed.
void CheckUnwritableWireLog(Checks& checks, Session& session) {
  const std::wstring folder = session.work() + L"wire-log-folder";
  CreateDirectoryW(folder.c_str(), nullptr);
  AurivoProcess program;
  const std::wstring appData = session.work() + L"unwritable-appdata";
  CreateDirectoryW(appData.c_str(), nullptr);
  if (!checks.Expect(program.Start(session.exe(), folder, appData, session.work() + L"user"),
                     "program started with a folder as its wire log: " + program.error())) {
    return;
  }
  HWND box = nullptr;
  const bool shown = WaitFor(
      [&] {
        box = FindProcessWindow(program.pid(), L"#32770", nullptr, Visibility::kVisibleOnly);
        return box != nullptr;
      },
      kStepTimeoutMs);
  if (checks.Expect(shown, "an error box appears for the wire log that cannot be opened")) {
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    const std::wstring message = text;
    checks.Expect(message.find(folder) != std::wstring::npos,
                  "the error box names the wire log (says \"" + Utf8(message) + "\")");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  const DWORD code = program.WaitExit(kExitTimeoutMs);
  if (code == STILL_ACTIVE) program.Kill();
  checks.Expect(code == 1, "exit status 1 after the wire log's error box (was " + std::to_string(code) + ")");
}

int RunCheck(const std::wstring& exe, const std::wstring& work, bool keep) {
  Checks checks;
  Session session(exe, work, kDefaultSkin);
  auto finish = [&] {
    if (session.process().Running()) session.process().Kill();
    if (keep || checks.failures() > 0) {
      Print("work folder: " + DisplayPath(session.work()));
    } else {
      RemoveTree(session.work());
    }
    Print(checks.failures() == 0 ? "GUI check passed" : std::to_string(checks.failures()) + " GUI check(s) failed");
    return checks.failures() == 0 ? 0 : 1;
  };

  if (!session.Start(checks, false)) return finish();
  checks.Expect(!IsWindowVisible(session.window()), "the window starts hidden in the tray");
  StartSecondCopy(checks, session);
  if (!session.Restore(checks)) return finish();

  // The window has the skin's size.
  const SkinPlace backPlace = ReadSkinPlace(session.skinFolder(), L"Main", L"MainFormImage");
  checks.Expect(backPlace.valid, "skin background place read");
  const win32::DeviceScale scale = session.client().scale;
  checks.Expect(session.client().width == scale.ToDevice(backPlace.width) &&
                    session.client().height == scale.ToDevice(backPlace.height),
                "client area " + std::to_string(session.client().width) + "x" +
                    std::to_string(session.client().height) + " is the skin background's " +
                    std::to_string(backPlace.width) + "x" + std::to_string(backPlace.height) + " at " +
                    std::to_string(scale.dpi()) + " DPI");

  const PlacedPicture eqEnUp = Placed(session, L"EQ", L"EQEQENImageUp");
  const PlacedPicture eqEnDown = Placed(session, L"EQ", L"EQEQENImageDown");
  const PlacedPicture theaterUp = Placed(session, L"Effect", L"EffectButtonTheaterImageUp");
  const PlacedPicture theaterDown = Placed(session, L"Effect", L"EffectButtonTheaterImageDown");
  const PlacedPicture theaterPicture = Placed(session, L"Effect", L"EffectPicTheaterImage");
  const PlacedPicture knob = Placed(session, L"EQ", L"EQ300HzSliderImage");
  if (!checks.Expect(eqEnUp.picture && eqEnDown.picture && theaterUp.picture && theaterDown.picture &&
                         theaterPicture.picture && knob.picture,
                     "skin pictures loaded")) {
    return finish();
  }

  // The EQ page first: its equaliser switch is off.
  const Capture first = session.client().Grab();
  checks.Expect(ButtonShows(first, eqEnUp) && !ButtonShows(first, eqEnDown), "EQ page shown with EQ-EN off");
  const std::vector<RECT> tabs = PageTabs(session, first);
  if (!checks.Expect(tabs.size() == 4, "four page tabs found on screen (found " + std::to_string(tabs.size()) + ")")) {
    return finish();
  }
  const RECT eqTab = tabs[0];
  const RECT effectTab = tabs[1];

  // Effect page and back.
  ClickAndWait(
      checks, session, Centre(effectTab), [&](const Capture& c) { return ButtonShows(c, theaterUp); },
      "Effect page shown after a click on its tab");
  ClickAndWait(
      checks, session, Centre(eqTab),
      [&](const Capture& c) { return ButtonShows(c, eqEnUp) && !ButtonShows(c, theaterUp); },
      "EQ page shown again after a click on its tab");

  // EQ-EN: the control register's processing bit cleared.
  const std::vector<std::string> eqEnable = {"hid open",
                                             "hid out 00 60 29 01 10",
                                             "hid in 00 00 e4 00 00",
                                             "hid out 00 60 29 01 10",
                                             "hid out 00 60 64 01 20",
                                             "hid out 00 00 00 00 00",
                                             "hid close"};
  ClickAndWait(
      checks, session, Centre(eqEnDown.place),
      [&](const Capture& c) { return ButtonShows(c, eqEnDown) && !ButtonShows(c, eqEnUp); },
      "EQ-EN shows its Down picture after the click");
  checks.Expect(WaitFor([&] { return WireLogHas(session, eqEnable); }, kStepTimeoutMs),
                "EQ-EN writes 0x64 to the control register 0x129");
  CheckScreenReader(checks, session, eqEnable, eqEnUp, eqEnDown);

  // The 300 Hz knob dragged up 40 pixels in four moves; at each one the
  // knob follows and the band's code goes to the codec.
  struct Step {
    int dy;
    const char* low;
    const char* high;
  };
  const Step steps[] = {{-10, "00", "06"}, {-20, "01", "08"}, {-30, "ff", "09"}, {-40, "00", "0c"}};
  Mouse mouse(session.window());
  const POINT grip = Centre(knob.place);
  bool dragged = checks.Expect(
      mouse.MoveTo(session.client().ToScreen(grip.x, grip.y)) && mouse.Press(session.client().ToScreen(grip.x, grip.y)),
      "mouse pressed on the 300 Hz knob");
  for (const Step& step : steps) {
    if (!dragged) break;
    const std::string where = "300 Hz knob moved " + std::to_string(-step.dy) + " px up";
    dragged =
        checks.Expect(mouse.MoveTo(session.client().ToScreen(grip.x, grip.y + step.dy)), "mouse: " + where) &&
        checks.Expect(WaitFor(
                          [&] {
                            return MatchPicture(session.client().Grab(), *knob.picture, knob.place.left,
                                                knob.place.top + step.dy)
                                .All();
                          },
                          kStepTimeoutMs),
                      where + ": knob drawn at top " + std::to_string(knob.place.top + step.dy)) &&
        checks.Expect(
            WaitFor([&] { return WireLogHas(session, Band300Write(step.low, step.high)); }, kStepTimeoutMs),
            where + ": band code 0x" + std::string(step.high + 1) + step.low + " written to registers 0x122/0x123");
  }
  const POINT dropped{grip.x, grip.y - 40};
  checks.Expect(mouse.Release(session.client().ToScreen(dropped.x, dropped.y)), "mouse released");

  // The EQ page as it is now: EQ-EN down, the knob 40 pixels up and gone
  // from its old place, the background untouched.
  const Capture eqPage = session.client().Grab();
  checks.Expect(ButtonShows(eqPage, eqEnDown), "EQ-EN Down picture at its place after the drag");
  checks.Expect(MatchPicture(eqPage, *knob.picture, knob.place.left, knob.place.top - 40).All(),
                "knob picture at its new place (top " + std::to_string(knob.place.top - 40) + ")");
  checks.Expect(MatchPicture(eqPage, *knob.picture, knob.place.left, knob.place.top).Fraction() < 0.5,
                "knob gone from its old place");
  checks.Expect(session.BackgroundShown(eqPage), "background picture intact");

  // Effect page: Theater.
  ClickAndWait(
      checks, session, Centre(effectTab), [&](const Capture& c) { return ButtonShows(c, theaterUp); },
      "Effect page shown for the room effect");
  ClickAndWait(
      checks, session, Centre(theaterDown.place),
      [&](const Capture& c) { return ButtonShows(c, theaterDown) && !ButtonShows(c, theaterUp); },
      "Theater shows its Down picture after the click");
  checks.Expect(WaitFor([&] { return WireLogHas(session, {"drv 002230F0 00 00 00 00 01 00 00 00"}); }, kStepTimeoutMs),
                "Theater sends the room effect request to the driver");
  const Capture effectPage = session.client().Grab();
  checks.Expect(MatchPicture(effectPage, *theaterPicture.picture, theaterPicture.place.left, theaterPicture.place.top)
                        .Fraction() > 0.9,
                "Theater picture shown on the Effect page");
  checks.Expect(session.BackgroundShown(effectPage), "background picture intact on the Effect page");

  // The About window: opened by its button with the keyboard on it, and
  // closed by Escape typed on the keyboard.
  const PlacedPicture aboutButton = Placed(session, L"Main", L"Menu3ImageUp");
  if (checks.Expect(aboutButton.picture != nullptr, "About button picture") &&
      checks.Expect(mouse.Click(session.client().ToScreen(Centre(aboutButton.place).x, Centre(aboutButton.place).y)),
                    "About button clicked")) {
    HWND about = nullptr;
    const bool shown = WaitFor(
        [&] {
          about = FindAboutWindow(session.process().pid());
          return about != nullptr && GetForegroundWindow() == about;
        },
        kStepTimeoutMs);
    if (checks.Expect(shown, "the About button opens the About window in the foreground")) {
      checks.Expect(PressKey(VK_ESCAPE), "Escape typed");
      checks.Expect(WaitFor([&] { return FindAboutWindow(session.process().pid()) == nullptr; }, kStepTimeoutMs),
                    "Escape closes the About window");
    }
  }

  // Closing through the exit message.
  const DWORD code = session.Close();
  if (checks.Expect(code != STILL_ACTIVE, "program ends within 20 s of the exit message")) {
    checks.Expect(code == 0, "program exit code 0 (was " + std::to_string(code) + ")");
  }

  // The wire log in order: EQ-EN, the drag's band writes, the room effect,
  // and the shut-down at the very end.
  const std::vector<std::string> lines = ReadLines(session.wireLog());
  std::size_t at = FindBlock(lines, eqEnable, 0);
  checks.Expect(at != std::string::npos, "wire log: EQ-EN control register write");
  for (const Step& step : steps) {
    if (at == std::string::npos) break;
    at = FindBlock(lines, Band300Write(step.low, step.high), at);
    checks.Expect(at != std::string::npos,
                  "wire log: 300 Hz band code 0x" + std::string(step.high + 1) + step.low + " after EQ-EN, in order");
  }
  if (at != std::string::npos) {
    at = FindBlock(lines, {"drv 002230F0 00 00 00 00 01 00 00 00"}, at);
    checks.Expect(at != std::string::npos, "wire log: Theater room effect request after the drag");
  }
  const std::vector<std::string> shutDown = {
      "hid open",
      "hid out 00 60 00 01 10",
      "hid out 00 60 00 01 20",
      "drv 002230F0 00 00 00 00 00 00 00 00",
      "drv 00223140 00 00 00 00 00 00 00 00 85 bf 18 3f 2a 21 1a 3f cd 77 19 3f 9f 65 5e 3f cd 77 19 3f 9a 71 1b 3f "
      "2a 21 1a 3f 60 89 1b 3f d9 cb 16 40 52 74 4b 3f db 0f c9 3f db 0f c9 3f d0 0f 49 40 00 00 00 00 a8 ba 7a 40 "
      "d4 ed af 40",
      "hid out 00 00 00 00 00",
      "hid close",
      "hid close"};
  const bool endsWithShutDown =
      lines.size() >= shutDown.size() && FindBlock(lines, shutDown, lines.size() - shutDown.size()) == lines.size();
  checks.Expect(endsWithShutDown,
                "wire log ends with the shut-down: processing off, room effect and virtual 7.1 off, hid close");
  // The profile left behind.
  const std::wstring profile = session.appData() + kSettingsFolder + L"\\LastProfile.ini";
  checks.Expect(FileExists(profile), "LastProfile.ini written under %APPDATA%\\Aurivo\\Simulated");
  checks.Expect(!FileExists(session.appData() + L"Aurivo\\LastProfile.ini"),
                "the simulated run leaves the real settings' LastProfile.ini alone");
  const std::wstring effect = ProfileValue(profile, L"Effect", L"CurrentEffect");
  checks.Expect(effect == L"2", "LastProfile.ini: CurrentEffect=2 (is \"" + Utf8(effect) + "\")");
  const std::wstring s1 = ProfileValue(profile, L"EQ", L"S1");
  checks.Expect(s1 == L"0x400,0xC00,0x400,0x400,0x400,1",
                "LastProfile.ini: S1=0x400,0xC00,0x400,0x400,0x400,1 (is \"" + Utf8(s1) + "\")");

  CheckChineseEqPage(checks, exe, session.work());
  CheckUnwritableWireLog(checks, session);
  return finish();
}

// Opens the About window with a click on the About button, saves a
// screenshot of its client area once the skin's logo shows in it, and
// closes it again.
void ScreenAbout(Checks& checks, Session& session, const std::wstring& file, const std::string& what) {
  const PlacedPicture button = Placed(session, L"Main", L"Menu3ImageUp");
  const PlacedPicture logo = Placed(session, L"About", L"LogoImage");
  if (!checks.Expect(button.picture != nullptr && logo.picture != nullptr, what + ": About pictures")) return;
  Mouse mouse(session.window());
  const POINT centre = Centre(button.place);
  if (!checks.Expect(mouse.Click(session.client().ToScreen(centre.x, centre.y)), what + ": About button clicked")) {
    return;
  }
  HWND about = nullptr;
  ClientArea area;
  const bool shown = WaitFor(
      [&] {
        about = FindAboutWindow(session.process().pid());
        if (about == nullptr) return false;
        area = ClientAreaOf(about);
        return MatchPicture(area.Grab(), *logo.picture, logo.place.left, logo.place.top).Fraction() > 0.8;
      },
      kStepTimeoutMs);
  if (!checks.Expect(shown, what + ": About window shown with the skin's logo")) return;
  if (checks.Expect(SavePng(area.Grab(), file), "screenshot saved: " + DisplayPath(file))) Print(DisplayPath(file));
  PostMessageW(about, WM_CLOSE, 0, 0);
  checks.Expect(WaitFor([&] { return FindAboutWindow(session.process().pid()) == nullptr; }, kStepTimeoutMs),
                what + ": About window closed");
}

// Per skin and language: one run of the program, a screenshot of each
// page and one of the About window.
int RunScreens(const std::wstring& exe, const std::wstring& outputFolder) {
  Checks checks;
  const std::wstring output = WithSlash(FullPath(outputFolder));
  if (!checks.Expect(MakeFolders(output), "output folder " + DisplayPath(output) + " created")) return 1;
  const std::vector<std::wstring> skins = Shipped(FolderOf(exe), L"Skins", L"SkinSetting.ini");
  const std::vector<std::wstring> languages = Shipped(FolderOf(exe), L"Languages", L"Language.ini");
  checks.Expect(!skins.empty(), "shipped skins found");
  checks.Expect(!languages.empty(), "shipped languages found");
  struct Page {
    const wchar_t* name;
    const wchar_t* section;
    const wchar_t* marker;  // a picture only this page shows
  };
  // (Pictures with opaque pixels at every density: the EQ page's thin
  // scale lines have none once enlarged.)
  const Page pages[] = {{L"EQ", L"EQ", L"EQ300HzSliderImage"},
                        {L"Effect", L"Effect", L"EffectPicNonImage"},
                        {L"Mic", L"Mic", L"MicPicImage"},
                        {L"Virtual7.1", L"Virtual7ch1", L"VirtualPicImage"}};
  for (const std::wstring& skin : skins) {
    for (const std::wstring& language : languages) {
      const std::string what = Utf8(skin) + ", " + Utf8(language);
      const std::wstring prefix = output + skin + L"-" + language + L"-";
      Session session(exe, NewWorkFolder(L"aurivo-gui-screens-"), skin, language);
      if (session.Start(checks, skin != kDefaultSkin) && session.Restore(checks)) {
        const std::vector<RECT> tabs = PageTabs(session, session.client().Grab());
        if (checks.Expect(tabs.size() == 4, what + ": four page tabs found on screen")) {
          for (std::size_t i = 0; i < 4; ++i) {
            const PlacedPicture marker = Placed(session, pages[i].section, pages[i].marker);
            if (!checks.Expect(marker.picture != nullptr, what + ": picture " + Utf8(pages[i].marker))) continue;
            const bool shown = ClickAndWait(
                checks, session, Centre(tabs[i]),
                [&](const Capture& c) {
                  return MatchPicture(c, *marker.picture, marker.place.left, marker.place.top).Fraction() > 0.8;
                },
                what + ": " + Utf8(pages[i].name) + " page shown");
            if (!shown) continue;
            const std::wstring file = prefix + pages[i].name + L".png";
            if (checks.Expect(SavePng(session.client().Grab(), file), "screenshot saved: " + DisplayPath(file))) {
              Print(DisplayPath(file));
            }
          }
        }
        ScreenAbout(checks, session, prefix + L"About.png", what);
        checks.Expect(session.Close() != STILL_ACTIVE, what + ": program ends after the exit message");
      }
      if (session.process().Running()) session.process().Kill();
      RemoveTree(session.work());
    }
  }
  return checks.failures() == 0 ? 0 : 1;
}

// The Virtual 7.1 page shown and its CW button pressed, until the button
// shows the state wanted.
bool SetRotation(Checks& checks, Session& session, bool on) {
  const PlacedPicture field = Placed(session, L"Virtual7ch1", L"VirtualPicImage");
  const PlacedPicture cwUp = Placed(session, L"Virtual7ch1", L"VirtualClockwiseUpImage");
  const PlacedPicture cwDown = Placed(session, L"Virtual7ch1", L"VirtualClockwiseDownImage");
  if (!checks.Expect(field.picture != nullptr && cwUp.picture != nullptr && cwDown.picture != nullptr,
                     "Virtual 7.1 pictures")) {
    return false;
  }
  if (on) {
    const std::vector<RECT> tabs = PageTabs(session, session.client().Grab());
    if (!checks.Expect(tabs.size() == 4, "four page tabs found on screen")) return false;
    const bool shown = ClickAndWait(
        checks, session, Centre(tabs[3]),
        [&](const Capture& c) {
          return MatchPicture(c, *field.picture, field.place.left, field.place.top).Fraction() > 0.8;
        },
        "Virtual 7.1 page shown");
    if (!shown) return false;
  }
  const PlacedPicture& wanted = on ? cwDown : cwUp;
  return ClickAndWait(
      checks, session, Centre(cwUp.place), [&](const Capture& c) { return ButtonShows(c, wanted); },
      on ? "CW on" : "CW off");
}

// Starts the program for measurements from outside and steps it on
// through marker files.
int RunHold(const std::wstring& exe, const std::wstring& folder) {
  Checks checks;
  Session session(exe, WithSlash(FullPath(folder)), kDefaultSkin);
  if (!session.Start(checks, false)) return 1;
  const ULONGLONG looping = GetTickCount64();
  if (!session.Restore(checks)) return 1;
  const ULONGLONG painted = GetTickCount64();
  Print("loop-ms " + std::to_string(looping - session.startedAt()));
  Print("first-frame-ms " + std::to_string(painted - session.startedAt()));
  Print("shown");
  const std::wstring rotate = session.work() + L"rotate";
  const std::wstring tray = session.work() + L"tray";
  if (!checks.Expect(WaitFor([&] { return FileExists(rotate) || FileExists(tray); }, 300000), "tray signal")) {
    session.Close();
    return 1;
  }
  if (!FileExists(tray)) {
    if (!SetRotation(checks, session, true)) {
      session.Close();
      return 1;
    }
    Print("rotating");
    if (!checks.Expect(WaitFor([&] { return FileExists(session.work() + L"still"); }, 300000), "still signal") ||
        !SetRotation(checks, session, false)) {
      session.Close();
      return 1;
    }
    Print("still");
    if (!checks.Expect(WaitFor([&] { return FileExists(tray); }, 300000), "tray signal")) {
      session.Close();
      return 1;
    }
  }
  // The window's own close button puts it in the tray.
  const PlacedPicture close = Placed(session, L"Main", L"CloseImageUp");
  Mouse mouse(session.window());
  if (!checks.Expect(close.picture != nullptr, "close button picture") ||
      !checks.Expect(mouse.Click(session.client().ToScreen(Centre(close.place).x, Centre(close.place).y)) &&
                         WaitFor([&] { return !IsWindowVisible(session.window()); }, kStepTimeoutMs),
                     "window in the tray after a click on its close button")) {
    session.Close();
    return 1;
  }
  Print("tray");
  if (!checks.Expect(WaitFor([&] { return FileExists(session.work() + L"exit"); }, 300000), "exit signal")) {
    session.Close();
    return 1;
  }
  const DWORD code = session.Close();
  Print("exited " + std::to_string(code));
  return code == 0 ? 0 : 1;
}

// The program at the screen's density: the client area is the skin's
// 800 x 500 scaled (rounded), and a screenshot of the first page is saved
// as DIR\eq-<dpi>.png.
int RunDensity(const std::wstring& exe, const std::wstring& folder) {
  Checks checks;
  const std::wstring output = WithSlash(FullPath(folder));
  Session session(exe, output + L"density-work\\", kDefaultSkin);
  if (!checks.Expect(MakeFolders(session.work()), "work folder created") || !session.Start(checks, false) ||
      !session.Restore(checks)) {
    return 1;
  }
  const ClientArea& client = session.client();
  const int dpi = client.scale.dpi();
  Print("density " + std::to_string(dpi) + " DPI: client area " + std::to_string(client.width) + "x" +
        std::to_string(client.height));
  checks.Expect(client.width == client.scale.ToDevice(800) && client.height == client.scale.ToDevice(500),
                "client area at " + std::to_string(dpi) + " DPI is " + std::to_string(client.scale.ToDevice(800)) +
                    "x" + std::to_string(client.scale.ToDevice(500)));
  const std::wstring file = output + L"eq-" + std::to_wstring(dpi) + L".png";
  if (checks.Expect(SavePng(client.Grab(), file), "screenshot saved: " + DisplayPath(file))) Print(DisplayPath(file));
  const DWORD code = session.Close();
  checks.Expect(code == 0, "program ends with status 0 after the exit message");
  RemoveTree(session.work());
  return checks.failures() == 0 ? 0 : 1;
}

// The mean difference per channel, in 0..255, a screenshot at an integer
// multiple of the 96-DPI density may show against the 96-DPI one once
// reduced by that factor. What differs when the window scales right: the
// text is rasterised at the larger size (other hinting and anti-aliasing
// at the glyphs' edges), and pictures enlarged from 1x and reduced again
// are a little softer at their sharp edges; the first page at 200 % shows
// about 2.0 on each channel. Fonts sized for the screen's density and then
// scaled with the window again (text twice too large, cut at its boxes)
// show about 6.0. The limit lies between, with room on both sides.
constexpr double kDensityMeanLimit = 3.0;

// SHOT_DENSE reduced by the factor between the two with a box filter (each
// pixel the mean of the block it stands for), against SHOT_96: the mean
// absolute difference of each channel, at most kDensityMeanLimit.
int RunCompare(const std::wstring& lowFile, const std::wstring& highFile) {
  std::unique_ptr<Pictures> decoder = MakePictures();
  Picture low;
  Picture high;
  auto load = [&](const std::wstring& file, Picture& picture) {
    const std::wstring path = FullPath(file);
    return decoder->Load(std::u16string(path.begin(), path.end()), picture) == kPictureOk;
  };
  if (!load(lowFile, low) || !load(highFile, high)) {
    Print("FAILED: screenshots not readable");
    return 1;
  }
  const int factor = low.width > 0 ? high.width / low.width : 0;
  if (factor < 1 || high.width != low.width * factor || high.height != low.height * factor) {
    Print("FAILED: " + std::to_string(high.width) + "x" + std::to_string(high.height) + " is no whole multiple of " +
          std::to_string(low.width) + "x" + std::to_string(low.height));
    return 1;
  }
  double sums[3] = {0, 0, 0};
  for (int y = 0; y < low.height; ++y) {
    for (int x = 0; x < low.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int block = 0;
        for (int dy = 0; dy < factor; ++dy) {
          for (int dx = 0; dx < factor; ++dx) {
            const std::size_t at = (static_cast<std::size_t>(y * factor + dy) * high.width + x * factor + dx) * 4;
            block += high.rgba[at + c];
          }
        }
        const double reduced = static_cast<double>(block) / (factor * factor);
        sums[c] += std::abs(reduced - low.rgba[(static_cast<std::size_t>(y) * low.width + x) * 4 + c]);
      }
    }
  }
  const double pixels = static_cast<double>(low.width) * low.height;
  char line[160];
  std::snprintf(line, sizeof(line),
                "mean difference per channel, reduced by %d: red %.3f green %.3f blue %.3f (limit %.1f)", factor,
                sums[0] / pixels, sums[1] / pixels, sums[2] / pixels, kDensityMeanLimit);
  Print(line);
  const bool close = std::max({sums[0], sums[1], sums[2]}) / pixels <= kDensityMeanLimit;
  Print(close ? "dense screenshot matches the 96-DPI one" : "FAILED: the dense screenshot differs from the 96-DPI one");
  return close ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == L"compare") return RunCompare(arguments[1], arguments[2]);
  // The program's windows are drawn at the screen's density; so is what
  // this process reads of them.
  DeclareDensityAwareness();
  if (arguments.size() < 2) return Usage();
  const std::wstring mode = arguments[0];
  const std::wstring exe = FullPath(arguments[1]);
  if (!FileExists(exe)) {
    Print("FAILED: no program at " + DisplayPath(exe));
    return 1;
  }
  if (mode == L"check") {
    if (arguments.size() == 2) return RunCheck(exe, NewWorkFolder(L"aurivo-gui-check-"), false);
    if (arguments.size() == 3 && arguments[2] == L"--keep") {
      return RunCheck(exe, NewWorkFolder(L"aurivo-gui-check-"), true);
    }
    if (arguments.size() == 4 && arguments[2] == L"--work") {
      return RunCheck(exe, WithSlash(FullPath(arguments[3])), true);
    }
    return Usage();
  }
  if (mode == L"screens" && arguments.size() == 3) return RunScreens(exe, arguments[2]);
  if (mode == L"hold" && arguments.size() == 3) return RunHold(exe, arguments[2]);
  if (mode == L"density" && arguments.size() == 3) return RunDensity(exe, arguments[2]);
  return Usage();
}
