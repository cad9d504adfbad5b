// Drives the real Aurivo.exe from outside, as a user and the shell would:
// starts it, finds its main window, restores it from the tray with the tray
// icon's double-click notice, moves and presses the mouse with SendInput,
// reads the window's pixels off the screen and compares them with the
// skin's pictures, and reads the files the program writes.
//
// Every wait polls a condition with a time limit; nothing waits a fixed
// time and hopes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver-support/DriverProcess.h"
#include "platform/api/Pictures.h"
#include "platform/win32/DeviceScale.h"

namespace aurivo::gui {

// The folder part of a path, with its trailing backslash.
std::wstring FolderOf(const std::wstring& path);
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::wstring& path);
// Removes a folder tree (best effort).
void RemoveTree(const std::wstring& path);

// The lines of a text file (empty when it cannot be read); "\r" at line
// ends dropped.
std::vector<std::string> ReadLines(const std::wstring& path);
// The comma-separated parts of a text, empty ones included.
std::vector<std::wstring> SplitCommas(const std::wstring& text);

// A picture's place from a skin file: "file,left,top,width,height[,...]".
struct SkinPlace {
  std::wstring file;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool valid = false;
};
// The place of key in the skin folder's SkinSetting.ini (section as the
// file has it).
SkinPlace ReadSkinPlace(const std::wstring& skinFolder, const wchar_t* section, const wchar_t* key);

// This process sees the screen's own pixels (the program's are per-monitor
// aware; an unaware driver would be shown scaled coordinates).
void DeclareDensityAwareness();
// The density of the screen, as the program's windows are drawn at it.
win32::DeviceScale ScreenScale();

// The skin pictures, decoded by the program's own picture backend and kept,
// each as the program draws it at the scale: above 1x made from the
// "name@2x.ext" file beside it when there is one, else from the picture,
// resized the way the program resizes it.
class PictureStore {
 public:
  explicit PictureStore(std::wstring skinFolder, win32::DeviceScale scale = {});
  ~PictureStore();
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;
  // The picture file of the skin folder; nullptr when it cannot be loaded.
  const Picture* Get(const std::wstring& file);

 private:
  std::unique_ptr<Picture> Load(const std::wstring& file);

  std::wstring folder_;
  win32::DeviceScale scale_;
  std::unique_ptr<Pictures> backend_;
  std::vector<std::pair<std::wstring, std::unique_ptr<Picture>>> loaded_;
};

// A copy of a screen rectangle: width x height pixels, rows top to bottom,
// each 0x00RRGGBB; a window's client area taken at a scale maps the
// window's model coordinates through it.
struct Capture {
  int width = 0;
  int height = 0;
  win32::DeviceScale scale;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The pixels of the screen rectangle at (left, top), width x height, as
// the display shows them.
Capture CaptureScreen(int left, int top, int width, int height);

// Saves a capture as a PNG file with GDI+; true on success.
bool SavePng(const Capture& capture, const std::wstring& path);

// How well a picture drawn at (left, top) of the capture matches it, over
// the picture's opaque pixels (alpha 255) inside the picture rectangle
// part (x, y, width, height in picture pixels; width 0 is the whole
// picture): matched and total pixel counts. left and top are model
// coordinates, mapped through the capture's scale; the picture is the one
// made for that scale (PictureStore).
struct PictureMatch {
  int matched = 0;
  int total = 0;
  bool All() const { return total > 0 && matched == total; }
  double Fraction() const { return total > 0 ? static_cast<double>(matched) / total : 0.0; }
};
PictureMatch MatchPicture(const Capture& capture, const Picture& picture, int left, int top, int partX = 0,
                          int partY = 0, int partWidth = 0, int partHeight = 0);

// The program under test: Aurivo.exe on the simulated codec, with a
// %APPDATA% and %USERPROFILE% of its own and its wire log in a file.
// Ended by force on the way out if it is still there.
class AurivoProcess {
 public:
  // Starts exe --simulate --wire-log wireLog in its own folder, with the
  // given folders as %APPDATA% and %USERPROFILE%; false (and error set)
  // when it cannot.
  bool Start(const std::wstring& exe, const std::wstring& wireLog, const std::wstring& appData,
             const std::wstring& userProfile);
  DWORD pid() const { return process_.pid(); }
  bool Running() const { return process_.Running(); }
  // Waits for the process to end; its exit code, or STILL_ACTIVE on
  // timeout.
  DWORD WaitExit(DWORD timeoutMs) const { return process_.WaitExit(timeoutMs); }
  // Ends a process that did not close by itself.
  void Kill() { process_.Kill(); }
  const std::string& error() const { return error_; }

 private:
  driver::Process process_;
  std::string error_;
};

// The main window of the process pid ("AurivoApp" of the main window
// class), or nullptr.
HWND FindMainWindow(DWORD pid);
// Any copy's main window, or nullptr.
HWND FindAnyMainWindow();

// The tray icon's double click, as the shell reports it to the window.
void PostTrayDoubleClick(HWND window);

// Real mouse input at screen coordinates through SendInput, aimed at a
// window of another process. Each step returns once it has arrived: a
// move when the cursor is at the point, a press when the window has taken
// the mouse capture (it captures on every left press, after its pointer
// hook has read the cursor position), a release when it has let the
// capture go. So the next step never overtakes the program: the window
// reads the cursor position itself when a press or move is handled, and a
// move sent before the press is handled would be read as the press's
// place. False when a step did not arrive within 5 s.
class Mouse {
 public:
  explicit Mouse(HWND window) : window_(window) {}
  bool MoveTo(POINT screen);
  bool Press(POINT screen);
  bool Release(POINT screen);
  bool Click(POINT screen);

 private:
  HWND Capture() const;
  HWND window_;
};

// Real keyboard input through SendInput: one key pressed and released, to
// whichever window has the keyboard. False when the system refused it.
bool PressKey(WORD virtualKey);

// A window's client area on the screen, in screen pixels; points of the
// window's model (96-DPI) coordinates map through its scale.
struct ClientArea {
  POINT origin{};
  int width = 0;
  int height = 0;
  win32::DeviceScale scale;
  POINT ToScreen(int x, int y) const { return POINT{origin.x + scale.ToDevice(x), origin.y + scale.ToDevice(y)}; }
  Capture Grab() const {
    Capture capture = CaptureScreen(origin.x, origin.y, width, height);
    capture.scale = scale;
    return capture;
  }
};
ClientArea ClientAreaOf(HWND window);

// The page tabs at the bottom of the window, found on screen: labels
// drawn over the background picture in one row, split by the 1-pixel
// separator lines (the button-shadow colour over the row's whole height),
// starting at fromX. Each tab is the box of its drawn text, in client
// coordinates, left to right; at most tabCount of them. Coordinates are
// model ones, mapped through the capture's scale; the background is the
// picture made for that scale.
std::vector<RECT> FindPageTabs(const Capture& client, const Picture& background, int rowTop, int rowHeight, int fromX,
                               std::size_t tabCount);

}  // namespace aurivo::gui
