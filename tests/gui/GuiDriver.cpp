/*
 * Feeds real input to another process's window and judges the result by the pixels on the screen.
 * A test starts the program, finds its window and measures the client area, whose scale turns
 * 96-DPI model coordinates into device pixels. Captures taken through that area are compared with
 * pictures resized to the same scale, so the picture store and the capture must agree on it.
 * Colours meet as 0x00RRGGBB on both sides. Failures come back as false, a null pointer or an
 * empty result, not as exceptions thrown here.
 */
#include "GuiDriver.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "driver-support/DriverText.h"
#include "driver-support/DriverWindows.h"
#include "platform/api/Backends.h"
#include "platform/win32/PictureScaling.h"
#include "platform/win32/TopDownBitmap.h"

namespace aurivo::gui {

namespace {

// The tray icon's callback message the main window registers with the
// shell (the window host's kTrayMessage).
constexpr UINT kTrayMessage = WM_APP + 1;

// Copies unit by unit, which keeps surrogate pairs whole because wchar_t is 16 bits wide on
// Windows.
std::u16string ToU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// Takes the text only when the number runs to its very end: "12" and " 12" pass, "12 " and "12px"
// do not. On failure value keeps what it had.
bool ParseInt(const std::wstring& text, int& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  const long parsed = wcstol(text.c_str(), &end, 10);
  if (end == nullptr || *end != L'\0') return false;
  value = static_cast<int>(parsed);
  return true;
}

// The normalised absolute coordinate SendInput takes for a screen pixel:
// the smallest value that maps back onto that pixel.
LONG Normalised(int pixel, int screenSize) {
  // Rounds up, because rounding down would land one pixel short. For pixel 100 of 1920 this gives
  // 3414, and 3414 * 1920 / 65536 is 100.02, so pixel 100; 3413 would give 99.99, so pixel 99. The
  // product needs 64 bits from pixel 32768 on.
  return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + screenSize - 1) / screenSize);
}

// The move and any button change travel in one event, so the button acts at the target point.
// Absolute coordinates without the virtual-desktop flag span the primary monitor, hence the
// SM_CXSCREEN and SM_CYSCREEN sizes.
bool SendMouse(POINT screen, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = Normalised(screen.x, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = Normalised(screen.y, GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  if (SendInput(1, &input, sizeof(input)) != 1) return false;
  return driver::WaitFor(
      [&] {
        POINT cursor{};
        return GetCursorPos(&cursor) && cursor.x == screen.x && cursor.y == screen.y;
      },
      5000);
}

}  // namespace

// Both events go in one SendInput call, so no other input can slip in between the key's press and
// its release. If only one of them is accepted, the result is false.
bool PressKey(WORD virtualKey) {
  INPUT inputs[2]{};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".\\") : path.substr(0, separator + 1);
}

bool MakeFolders(const std::wstring& path) {
  std::wstring partial;
  for (std::size_t i = 0; i < path.size(); ++i) {
    partial.push_back(path[i]);
    const bool atSeparator = path[i] == L'\\' || path[i] == L'/';
    // Lengths up to 3 are skipped so that a drive such as "C:\" is not created; "C:\a\b" makes
    // "C:\a\" and then "C:\a\b". Results are ignored here because a folder that already exists
    // also reports failure; the attribute check below decides.
    if ((atSeparator || i + 1 == path.size()) && partial.size() > 3) CreateDirectoryW(partial.c_str(), nullptr);
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Works depth first, since RemoveDirectoryW takes only an empty folder. Anything that cannot be
// deleted stays, and so do the folders above it.
void RemoveTree(const std::wstring& path) {
  std::wstring from = path;
  while (!from.empty() && (from.back() == L'\\' || from.back() == L'/')) from.pop_back();
  if (from.size() <= 3) return;  // never a drive's root
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = from + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &found));
    // Closed before the folder itself is removed, because an open search can hold on to it.
    FindClose(find);
  }
  RemoveDirectoryW(from.c_str());
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  // Binary mode keeps the "\r" of Windows line ends in the data on any runtime, and the loop
  // strips one per line.
  std::ifstream in(path.c_str(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// There is always one part more than there are commas: "a,,b" gives three parts, "a," gives two
// and an empty text gives one empty part.
std::vector<std::wstring> SplitCommas(const std::wstring& text) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(L',', start);
    parts.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  return parts;
}

SkinPlace ReadSkinPlace(const std::wstring& skinFolder, const wchar_t* section, const wchar_t* key) {
  SkinPlace place;
  const std::vector<std::wstring> parts =
      SplitCommas(driver::ProfileValue(skinFolder + L"SkinSetting.ini", section, key));
  if (parts.size() < 5) return place;
  place.file = parts[0];
  // Parsing stops at the first bad number, so the fields before it may already be filled; callers
  // must look at valid, not at the numbers. Parts after the fifth are ignored.
  place.valid = !place.file.empty() && ParseInt(parts[1], place.left) && ParseInt(parts[2], place.top) &&
                ParseInt(parts[3], place.width) && ParseInt(parts[4], place.height);
  return place;
}

// ---- Pictures ----

void DeclareDensityAwareness() {
  // Both functions are looked up at run time, so the driver still starts on a Windows without
  // them. The newer one is tried first and the system-wide awareness is the fallback. Call this
  // before reading screen sizes or coordinates, which depend on the awareness.
  HMODULE user = GetModuleHandleW(L"user32.dll");
  if (user == nullptr) return;
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  auto set =
      reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  if (set != nullptr && set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  auto aware =
      reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void (*)()>(GetProcAddress(user, "SetProcessDPIAware")));
  if (aware != nullptr) aware();
}

win32::DeviceScale ScreenScale() {
  HDC screen = GetDC(nullptr);
  // Without a screen DC the density falls back to 96, that of the model coordinates.
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return win32::DeviceScale(dpi);
}

PictureStore::PictureStore(std::wstring skinFolder, win32::DeviceScale scale)
    : folder_(std::move(skinFolder)), scale_(scale), backend_(MakePictures()) {}

PictureStore::~PictureStore() = default;

std::unique_ptr<Picture> PictureStore::Load(const std::wstring& file) {
  auto picture = std::make_unique<Picture>();
  if (backend_->Load(ToU16(folder_ + file), *picture) != kPictureOk) return nullptr;
  return picture;
}

// The store keeps ownership, and the pointer stays valid as long as the store does: when the list
// grows, only the owning pointers move, not the pictures. A file that fails to load is not
// remembered, so the next call tries it again.
const Picture* PictureStore::Get(const std::wstring& file) {
  for (const auto& [name, picture] : loaded_) {
    if (name == file) return picture.get();
  }
  std::unique_ptr<Picture> picture = Load(file);
  if (picture == nullptr) return nullptr;
  if (!scale_.unit()) {
    // The picture the program draws from: the twin when there is one.
    const std::size_t dot = file.rfind(L'.');
    std::unique_ptr<Picture> twin =
        dot == std::wstring::npos ? nullptr : Load(file.substr(0, dot) + L"@2x" + file.substr(dot));
    const Picture& made = twin ? *twin : *picture;
    auto scaled = std::make_unique<Picture>();
    // The size comes from the plain picture even when the pixels come from the twin. At 144 DPI a
    // 100-pixel-wide picture becomes 150 wide, whether it is enlarged from 100 or reduced from a
    // 200-wide twin.
    scaled->width = scale_.ToDevice(picture->width);
    scaled->height = scale_.ToDevice(picture->height);
    scaled->rgba.resize(static_cast<std::size_t>(scaled->width) * scaled->height * 4);
    win32::ResizeToPremultipliedBgra(made.rgba.data(), made.width, made.height, scaled->width, scaled->height,
                                     scaled->rgba.data());
    // Back to red, green, blue; only opaque pixels are ever compared, and
    // premultiplying left those as they were.
    for (std::size_t i = 0; i + 3 < scaled->rgba.size(); i += 4) std::swap(scaled->rgba[i], scaled->rgba[i + 2]);
    // This frees the plain picture, which made may refer to, so it must come after the resize.
    picture = std::move(scaled);
  }
  loaded_.emplace_back(file, std::move(picture));
  return loaded_.back().second.get();
}

// ---- Screen ----

Capture CaptureScreen(int left, int top, int width, int height) {
  Capture capture;
  if (width <= 0 || height <= 0) return capture;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return capture;
  HDC memory = CreateCompatibleDC(screen);
  const BITMAPINFO info = win32::TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory != nullptr && bitmap != nullptr && bits != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY)) {
      // GDI may still be holding the copy in its batch, so it is flushed before the bitmap's
      // memory is read directly.
      GdiFlush();
      capture.width = width;
      capture.height = height;
      capture.pixels.resize(static_cast<std::size_t>(width) * height);
      const auto* source = static_cast<const std::uint32_t*>(bits);
      // The top byte of a screen pixel carries no colour and may hold anything; clearing it lets
      // pixels be compared as whole numbers.
      for (std::size_t i = 0; i < capture.pixels.size(); ++i) capture.pixels[i] = source[i] & 0x00FFFFFFu;
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return capture;
}

bool SavePng(const Capture& capture, const std::wstring& path) {
  if (capture.width <= 0 || capture.height <= 0) return false;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool saved = false;
  {
    // The PNG encoder among the installed ones.
    UINT count = 0;
    UINT size = 0;
    CLSID png{};
    bool found = false;
    if (Gdiplus::GetImageEncodersSize(&count, &size) == Gdiplus::Ok && size > 0) {
      // The buffer is larger than count records, because the strings the records point to are
      // stored behind them. It must live as long as MimeType is being read.
      std::vector<unsigned char> buffer(size);
      auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
      if (Gdiplus::GetImageEncoders(count, size, encoders) == Gdiplus::Ok) {
        for (UINT i = 0; i < count; ++i) {
          if (std::wcscmp(encoders[i].MimeType, L"image/png") == 0) {
            png = encoders[i].Clsid;
            found = true;
          }
        }
      }
    }
    std::vector<std::uint32_t> pixels(capture.pixels);
    // Captures have a zero top byte, which this format would read as fully transparent, so the
    // copy is made opaque.
    for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000u;
    Gdiplus::GpBitmap* bitmap = nullptr;
    // GDI+ uses the pixel memory in place, so pixels must outlive the bitmap. The bitmap in turn
    // is disposed before GDI+ is shut down.
    if (found && Gdiplus::DllExports::GdipCreateBitmapFromScan0(
                     capture.width, capture.height, capture.width * 4, PixelFormat32bppARGB,
                     reinterpret_cast<BYTE*>(pixels.data()), &bitmap) == Gdiplus::Ok) {
      saved = Gdiplus::DllExports::GdipSaveImageToFile(bitmap, path.c_str(), &png, nullptr) == Gdiplus::Ok;
      Gdiplus::DllExports::GdipDisposeImage(bitmap);
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return saved;
}

PictureMatch MatchPicture(const Capture& capture, const Picture& picture, int modelLeft, int modelTop, int partX,
                          int partY, int partWidth, int partHeight) {
  PictureMatch match;
  const int left = capture.scale.ToDevice(modelLeft);
  const int top = capture.scale.ToDevice(modelTop);
  // A width of 0 selects the whole picture, and the other three part values are then ignored.
  if (partWidth <= 0) {
    partX = partY = 0;
    partWidth = picture.width;
    partHeight = picture.height;
  }
  for (int y = std::max(partY, 0); y < std::min(partY + partHeight, picture.height); ++y) {
    for (int x = std::max(partX, 0); x < std::min(partX + partWidth, picture.width); ++x) {
      const std::uint8_t* rgba = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
      if (rgba[3] != 255) continue;
      ++match.total;
      const std::uint32_t wanted = (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
      // left and top place the whole picture's corner, not the part's: with left at device pixel
      // 100, part column 20 is looked up at 120. A pixel outside the capture still counts in
      // total, so a picture that is cut off cannot match completely.
      if (capture.Contains(left + x, top + y) && capture.At(left + x, top + y) == wanted) ++match.matched;
    }
  }
  return match;
}

// ---- The program ----

bool AurivoProcess::Start(const std::wstring& exe, const std::wstring& wireLog, const std::wstring& appData,
                          const std::wstring& userProfile) {
  driver::Launch launch;
  launch.application = exe;
  // The quotes keep paths with spaces together as single arguments.
  launch.commandLine = L"\"" + exe + L"\" --simulate --wire-log \"" + wireLog + L"\"";
  launch.folder = FolderOf(exe);
  // This process's environment with the two folders replaced.
  launch.environment = driver::EnvironmentBlock({L"APPDATA", L"USERPROFILE", L"AURIVO_SIMULATE"},
                                                {L"APPDATA=" + appData, L"USERPROFILE=" + userProfile});
  if (!process_.Start(launch)) {
    error_ = "cannot start " + driver::DisplayPath(exe) + " (error " + std::to_string(process_.startError()) + ")";
    return false;
  }
  return true;
}

HWND FindMainWindow(DWORD pid) {
  return driver::FindProcessWindow(pid, driver::kMainWindowClass, driver::kMainWindowCaption);
}

// Not tied to a process: it also finds a copy that this driver did not start.
HWND FindAnyMainWindow() { return FindWindowW(driver::kMainWindowClass, driver::kMainWindowCaption); }

// Posted, not sent, so this returns before the window has handled it; the caller has to wait for
// the effect.
void PostTrayDoubleClick(HWND window) { PostMessageW(window, kTrayMessage, 1, WM_LBUTTONDBLCLK); }

// Asks about the window's own thread, because GetCapture would only see the calling thread's
// capture. When the thread cannot be queried the answer is nullptr, which Press takes as not yet
// captured and Release as let go.
HWND Mouse::Capture() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

bool Mouse::MoveTo(POINT screen) { return SendMouse(screen, 0); }

bool Mouse::Press(POINT screen) {
  return SendMouse(screen, MOUSEEVENTF_LEFTDOWN) && driver::WaitFor([&] { return Capture() == window_; }, 5000);
}

bool Mouse::Release(POINT screen) {
  return SendMouse(screen, MOUSEEVENTF_LEFTUP) && driver::WaitFor([&] { return Capture() != window_; }, 5000);
}

bool Mouse::Click(POINT screen) { return MoveTo(screen) && Press(screen) && Release(screen); }

ClientArea ClientAreaOf(HWND window) {
  ClientArea area;
  RECT client{};
  GetClientRect(window, &client);
  // The origin starts at (0, 0), the client area's own corner, and is turned into screen
  // coordinates in place.
  ClientToScreen(window, &area.origin);
  area.width = client.right - client.left;
  area.height = client.bottom - client.top;
  area.scale = ScreenScale();
  return area;
}

// Sorts each pixel column of the row into empty, drawn or separator by comparing it with the
// background, then walks the columns from left to right and joins drawn ones into boxes.
std::vector<RECT> FindPageTabs(const Capture& client, const Picture& background, int modelRowTop, int modelRowHeight,
                               int modelFromX, std::size_t tabCount) {
  const win32::DeviceScale& scale = client.scale;
  const int rowTop = scale.ToDevice(modelRowTop);
  // Taken as the difference of two scaled edges, so the bottom lands where the model's bottom edge
  // does, whatever the rounding.
  const int rowHeight = scale.ToDevice(modelRowTop + modelRowHeight) - rowTop;
  const int fromX = scale.ToDevice(modelFromX);
  // COLORREF keeps red in its low byte, so the channels are reordered to match the capture's
  // pixels.
  const std::uint32_t shadow = [] {
    const COLORREF color = GetSysColor(COLOR_BTNSHADOW);
    return (std::uint32_t{GetRValue(color)} << 16) | (std::uint32_t{GetGValue(color)} << 8) | GetBValue(color);
  }();
  auto backgroundAt = [&](int x, int y) -> std::uint32_t {
    // Captured pixels have a zero top byte and never equal this value, so whatever lies beyond the
    // background picture counts as drawn.
    if (x >= background.width || y >= background.height) return 0xFFFFFFFFu;
    const std::uint8_t* rgba = &background.rgba[(static_cast<std::size_t>(y) * background.width + x) * 4];
    return (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
  };
  enum class Column { kEmpty, kDrawn, kSeparator };
  std::vector<Column> columns;
  for (int x = fromX; x < client.width; ++x) {
    bool drawn = false;
    bool separator = true;
    for (int y = rowTop; y < rowTop + rowHeight && y < client.height; ++y) {
      const std::uint32_t pixel = client.At(x, y);
      if (pixel != backgroundAt(x, y)) drawn = true;
      // One differing pixel rules the separator out, and so does a background that already has the
      // shadow colour there. If the row lies wholly below the capture, no pixel is tested, each
      // column stays a separator and no tab is found.
      if (pixel != shadow || pixel == backgroundAt(x, y)) separator = false;
    }
    // A separator column is drawn as well, so it has to be tested for first.
    columns.push_back(separator ? Column::kSeparator : drawn ? Column::kDrawn : Column::kEmpty);
  }
  // Tabs: drawn columns between separators; the last one, which has no
  // separator after it, ends at the first wide gap.
  const int wideGap = scale.ToDevice(8);
  std::vector<RECT> tabs;
  int first = -1;
  int last = -1;
  int gap = 0;
  auto close = [&] {
    if (first >= 0) {
      // Column indexes count from fromX, and last is inclusive while a RECT's right edge is not.
      // At 96 DPI, fromX 10 with columns 5 to 24 gives left 15 and right 35. Top and bottom are
      // the row's, not the text's.
      tabs.push_back(RECT{scale.ToModel(fromX + first), modelRowTop, scale.ToModel(fromX + last) + 1,
                          modelRowTop + modelRowHeight});
    }
    first = last = -1;
    gap = 0;
  };
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    if (columns[i] == Column::kSeparator) {
      close();
      continue;
    }
    if (columns[i] == Column::kDrawn) {
      if (first < 0) first = i;
      // Only drawn columns move the end, so gaps between letters stay inside the box and trailing
      // blanks stay out.
      last = i;
      gap = 0;
      continue;
    }
    // The gap rule applies only once all the other tabs are closed; with three tabs, that is after
    // two. Earlier labels may therefore contain wide spaces. At 96 DPI the ninth empty column in a
    // row ends the last tab.
    if (first >= 0 && ++gap > wideGap && tabs.size() + 1 == tabCount) {
      close();
      break;  // past the last tab
    }
  }
  // Keeps a label that reaches the capture's right side without a separator or a wide gap after
  // it.
  if (first >= 0) close();
  return tabs;
}

}  // namespace aurivo::gui
