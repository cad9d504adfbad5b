// The Windows window host against the real system (run under Wine). The
// drawing, text, message and single-instance checks run anywhere; the
// ones with a real window need a display (xvfb-run) and are skipped
// without one.
#include "platform/win32/Win32WindowHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <commdlg.h>
#include <cderr.h>

#include "base/WideText.h"
#include "data/CaptionFit.h"
#include "platform/null/NullWindowHost.h"
#include "platform/win32/TopDownBitmap.h"
#include "platform/win32/Win32FormRenderer.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/WideApi.h"
#include "ui/MainFormLayout.h"

namespace aurivo {
namespace {

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body;
// inside a helper or lambda it would end just that helper and the test would go on without a
// window. The host is already constructed at that point and is still destroyed normally on the way
// out.
#define REQUIRE_WINDOW(host) \
  if (!(host).created()) GTEST_SKIP() << "no display for a top-level window (run under xvfb-run)"

// A null name yields the handle of the running program itself without adding a reference, so there
// is nothing to release.
HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Marks, window titles and registered messages are visible to other processes, so the process id
// keeps two runs of the tests at the same time from finding each other's. Within one process the
// same base gives the same name again, so tests that must not meet need different bases.
std::u16string Unique(std::u16string_view base) {
  return std::u16string(base) + WidenAscii(std::to_string(GetCurrentProcessId()));
}

// ---- Helpers for the drawing checks ----

// A 32-bit top-down bitmap selected into a memory device context.
class Canvas {
 public:
  // The bitmap and the device context stay paired for the canvas's whole life. The object that
  // SelectObject hands back is kept, because it has to go back in before the bitmap can be
  // deleted.
  Canvas(int width, int height) : width_(width), dc_(CreateCompatibleDC(nullptr)) {
    const BITMAPINFO info = win32::TopDownBitmapInfo(width, height);
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<const std::uint8_t*>(bits);
    previous_ = SelectObject(dc_.get(), bitmap_.get());
  }
  // The members are destroyed after this body runs, bitmap_ first because it is declared after
  // dc_. GDI does not properly delete a bitmap that is still selected, so the earlier one is put
  // back here.
  ~Canvas() { SelectObject(dc_.get(), previous_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_.get(); }
  // The pixel as a GDI colour (0x00BBGGRR).
  COLORREF Pixel(int x, int y) const {
    // GDI may batch drawing calls, while the pixel is read straight from memory. Without the flush
    // a read could see the state before the last drawing.
    GdiFlush();
    // Rows of 32-bit pixels need no padding, so a row is width_ * 4 bytes long: on a canvas 40
    // wide, (10, 10) is at (10 * 40 + 10) * 4 = 1640. There is no range check; x and y have to lie
    // inside the canvas.
    const std::uint8_t* p = bits_ + (static_cast<std::size_t>(y) * width_ + x) * 4;
    // The bytes lie in memory as blue, green, red, so they are taken in reverse to build the
    // colour.
    return RGB(p[2], p[1], p[0]);
  }

 private:
  int width_;
  win32::MemoryDc dc_;
  // Has to stay declared after dc_: members are destroyed in reverse order, and the destructor
  // relies on dc_ still existing while the bitmap is taken out of it.
  win32::GdiObject<HBITMAP> bitmap_;
  // Points into the pixel memory that belongs to bitmap_, so it is valid just as long as the
  // bitmap and is not freed on its own.
  const std::uint8_t* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A picture of one colour given as red, green, blue, alpha.
std::shared_ptr<const Picture> SolidPicture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                            std::uint8_t a = 255) {
  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height;
  // Four bytes a pixel, so a 4 x 3 picture ends up with 48 bytes. The colour is given
  // unmultiplied: half-transparent green is 0, 255, 0, 128 and not 0, 128, 0, 128.
  for (int i = 0; i < width * height; ++i) picture->rgba.insert(picture->rgba.end(), {r, g, b, a});
  return picture;
}

// 2 x 2: white on the diagonal, green elsewhere (the bottom-left pixel
// is green).
std::shared_ptr<const Picture> CheckerPicture() {
  auto picture = std::make_shared<Picture>();
  picture->width = 2;
  picture->height = 2;
  // The top row comes first: white, green, then green, white. The third group of four bytes is
  // therefore the bottom-left pixel, the one whose colour a transparent control sees through.
  picture->rgba = {255, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255};
  return picture;
}

// The picture may be null. The tests use that both for empty picture controls and, through OfKind,
// as the starting point for bevels, check boxes and list boxes, which need just the position and
// size.
Control Image(int left, int top, int width, int height, std::shared_ptr<const Picture> picture) {
  Control control;
  control.kind = ControlKind::kImage;
  control.Left = left;
  control.Top = top;
  control.Width = width;
  control.Height = height;
  control.picture = std::move(picture);
  return control;
}

// The box is not fitted to the caption; tests that compare drawing with measurement pass the
// measured width and height themselves.
Control Label(int left, int top, int width, int height, std::u16string caption, FontSpec font) {
  Control control;
  control.kind = ControlKind::kLabel;
  control.Left = left;
  control.Top = top;
  control.Width = width;
  control.Height = height;
  control.Caption = std::move(caption);
  control.Font = std::move(font);
  control.Transparent = true;
  return control;
}

// This and the next three helpers take a control by value and give back the altered copy, so they
// can be nested inside a braced list, as in Hidden(OfKind(Image(...), ControlKind::kListBox)).
Control Stretched(Control control) {
  control.Stretch = true;
  return control;
}
Control Transparent(Control control) {
  control.Transparent = true;
  return control;
}
Control Hidden(Control control) {
  control.Visible = false;
  return control;
}
// Changes the kind alone; position, size and the other fields stay as the inner call set them.
Control OfKind(Control control, ControlKind kind) {
  control.kind = kind;
  return control;
}

// Differs from the red, green and white used for pictures, so a pixel that was left alone can be
// told from a drawn one. Its blue of 128 also makes blending visible: half-covered by green it
// drops to 64.
constexpr COLORREF kBackground = RGB(0, 0, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The 40 x 40 client area fills a 40 x 40 canvas at 96 DPI and an 80 x 80 one at 192 DPI. The
// background stops at the client area, so a test that looks at pixels further out has to raise
// ClientWidth and ClientHeight first.
Form FormWith(std::vector<Control> controls, COLORREF background = kBackground) {
  Form form;
  form.ClientWidth = 40;
  form.ClientHeight = 40;
  // A plain colour has the same layout in the form as in GDI, so the cast is enough. System
  // colours such as kColorButtonFace are assigned to the form directly instead.
  form.BackgroundColor = static_cast<Color>(background);
  form.controls = std::move(controls);
  return form;
}

// Prints the value as GDI stores it, blue first: pure red reads 0000ff in a failure message, not
// ff0000.
std::string Hex(COLORREF color) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06lx", static_cast<unsigned long>(color));
  return text;
}

// Compares channel by channel with the tolerance included; 0 demands the exact colour. The channel
// values are promoted to int before the subtraction, so a difference may go negative without
// wrapping.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Runs what the message loop would for the messages waiting now.
void DispatchPending() {
  MSG message{};
  // The null window takes messages for every window of this thread. Messages that a handler posts
  // meanwhile are handled too, up to 100 in total, so a window that keeps posting to itself cannot
  // hang the test.
  for (int i = 0; i < 100 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&message);
}

// ---- Helpers without a drawing ----

TEST(Win32WindowHostHelpers, DialogFiltersBecomeNulSeparatedLists) {
  struct Case {
    std::u16string filter;
    std::u16string expected;
  };
  // The lengths are spelled out because a string built from the bare literal would stop at its
  // first NUL. The first row counts 11 characters, a NUL, 5 characters and two NULs, which makes
  // 19. An empty filter still has to give the two NULs that end a list.
  const Case cases[] = {
      {u"INI (*.ini)|*.ini", std::u16string(u"INI (*.ini)\0*.ini\0\0", 19)},
      {u"A|*.a|B|*.b", std::u16string(u"A\0*.a\0B\0*.b\0\0", 13)},
      {u"", std::u16string(u"\0\0", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(FileDialogFilter(c.filter), c.expected) << ToUtf8(c.filter);
}

// The file dialogs' library is loaded on the first call, not at start-up:
// the call must reach it and come back with its own answer (a structure
// of size 0 is refused before any dialog shows).
TEST(Win32WindowHostHelpers, FileDialogLibraryLoadsOnFirstCall) {
  // GetModuleHandleW looks a library up without loading it, so null means nothing in this process
  // has needed it yet. A test that opens a file dialog must therefore not run before this one.
  EXPECT_EQ(GetModuleHandleW(L"comdlg32.dll"), nullptr);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = 0;
  EXPECT_EQ(GetOpenFileNameW(&dialog), FALSE);
  // A dialog the user cancels also returns FALSE, but leaves the extended error at 0. The specific
  // code shows that the library itself looked at the structure and refused it.
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  EXPECT_NE(GetModuleHandleW(L"comdlg32.dll"), nullptr);
}

TEST(Win32WindowHostHelpers, InterfaceClassesNameTheKindsTheProgramTellsApart) {
  const GUID hid{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
  const GUID audio{0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
  const GUID usbDevice{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  // Differs from hid in its last byte alone (0x31 instead of 0x30), so a comparison that stops
  // short of the full identifier is caught.
  const GUID nearlyHid{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x31}};
  EXPECT_EQ(InterfaceKind(hid), DeviceKind::kHidInterface);
  EXPECT_EQ(InterfaceKind(audio), DeviceKind::kAudioDevice);
  EXPECT_EQ(InterfaceKind(usbDevice), std::nullopt);
  EXPECT_EQ(InterfaceKind(nearlyHid), std::nullopt);
  EXPECT_EQ(InterfaceKind(GUID{}), std::nullopt);
}

TEST(ClassifyWindowsVersion, NamesTheKnownSystemsAndNothingElse) {
  struct Case {
    OsVersion version;
    std::uint8_t expected;
  };
  // 0 covers both an unanswered query and a system not in the list. The first row carries version
  // 10.0, which would give 6, so there the answered flag alone decides. From 6.0 on the versions
  // share one class: 6.0 and 10.0 both give 6.
  const Case cases[] = {
      {{false, VER_PLATFORM_WIN32_NT, 10, 0}, 0},      // the query was refused
      {{true, VER_PLATFORM_WIN32_WINDOWS, 4, 10}, 1},  // 98
      {{true, VER_PLATFORM_WIN32_NT, 5, 0}, 2},        // 2000
      {{true, VER_PLATFORM_WIN32_WINDOWS, 4, 90}, 3},  // Me
      {{true, VER_PLATFORM_WIN32_NT, 5, 1}, 4},        // XP
      {{true, VER_PLATFORM_WIN32_NT, 5, 2}, 0},        // Server 2003 is not listed
      {{true, VER_PLATFORM_WIN32_NT, 6, 0}, 6},       {{true, VER_PLATFORM_WIN32_NT, 10, 0}, 6},
      {{true, VER_PLATFORM_WIN32_WINDOWS, 4, 0}, 0},  // 95
      {{true, VER_PLATFORM_WIN32_NT, 4, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyWindowsVersion(c.version), c.expected)
        << c.version.platformId << " " << c.version.major << "." << c.version.minor;
  }
}

TEST(Win32WindowHostHelpers, SystemColoursComeFromTheSystem) {
  EXPECT_EQ(ToColorRef(kColorButtonFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ToColorRef(kColorWindowText), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(ToColorRef(kColorHighlight), GetSysColor(COLOR_HIGHLIGHT));
  // A value that is not a system colour passes through unchanged, byte for byte.
  EXPECT_EQ(ToColorRef(0x00123456), static_cast<COLORREF>(0x00123456));
  EXPECT_EQ(ToColorRef(kColorAqua), RGB(0, 255, 255));
}

// ---- Pictures, bevels and hidden controls ----

struct Probe {
  // Probes are given in pixels of the canvas, which differ from the form's own pixels once a scale
  // is applied.
  int x;
  int y;
  COLORREF expected;
};

struct RenderCase {
  const char* name;
  std::vector<Control> controls;
  std::vector<Probe> probes;
  // Stays 0 where pixels are copied; cases that blend colours raise it to allow for rounding.
  int tolerance = 0;
};

TEST(Win32WindowHostDrawing, PicturesAndBevelsLandOnTheRightPixels) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // The expected edges follow from the boxes. A 4 x 3 picture at (10, 10) covers columns 10 to 13
  // and rows 10 to 12, so (14, 10) stays background although it lies inside the 6 x 5 control;
  // stretched, it reaches (15, 14). Green with alpha 128 over the navy background gives green 128
  // and blue 128 * 127 / 255, about 64. A bevel 8 wide and 17 high at (10, 10) has its line in
  // column 10 + 8 - 1 = 17, rows 10 to 26.
  const RenderCase cases[] = {
      {"natural size from the top-left corner",
       {Image(10, 10, 6, 5, SolidPicture(4, 3, 255, 0, 0))},
       {{10, 10, kRed}, {13, 12, kRed}, {14, 10, kBackground}, {10, 13, kBackground}, {9, 10, kBackground}}},
      {"stretched to the control",
       {Stretched(Image(10, 10, 6, 5, SolidPicture(4, 3, 255, 0, 0)))},
       {{10, 10, kRed}, {15, 14, kRed}, {16, 10, kBackground}, {10, 15, kBackground}}},
      {"a larger picture is cut at the control's edges",
       {Image(10, 10, 3, 3, SolidPicture(8, 8, 255, 0, 0))},
       {{12, 12, kRed}, {13, 10, kBackground}, {10, 13, kBackground}}},
      {"half-transparent pixels blend with what is below",
       {Image(10, 10, 2, 2, SolidPicture(2, 2, 0, 255, 0, 128))},
       {{10, 10, RGB(0, 128, 64)}, {11, 11, RGB(0, 128, 64)}},
       2},
      {"see-through pixels show what is below on any control",
       {Image(10, 10, 4, 4, SolidPicture(4, 4, 255, 0, 0)), Image(10, 10, 4, 4, SolidPicture(4, 4, 0, 255, 0, 0))},
       {{10, 10, kRed}, {13, 13, kRed}}},
      {"a transparent control sees through a bitmap's bottom-left colour",
       {Transparent(Image(10, 10, 2, 2, CheckerPicture()))},
       {{10, 10, kWhite}, {11, 10, kBackground}, {10, 11, kBackground}, {11, 11, kWhite}}},
      {"an opaque control draws that colour",
       {Image(10, 10, 2, 2, CheckerPicture())},
       {{10, 10, kWhite}, {11, 10, kGreen}, {10, 11, kGreen}, {11, 11, kWhite}}},
      {"later controls draw over earlier ones",
       {Stretched(Image(10, 10, 4, 4, SolidPicture(1, 1, 255, 0, 0))),
        Stretched(Image(12, 12, 4, 4, SolidPicture(1, 1, 0, 255, 0)))},
       {{11, 11, kRed}, {12, 12, kGreen}, {15, 15, kGreen}}},
      {"hidden controls draw nothing",
       {Hidden(Image(10, 10, 4, 4, SolidPicture(4, 4, 255, 0, 0))),
        Hidden(OfKind(Image(20, 20, 4, 4, nullptr), ControlKind::kListBox)),
        Hidden(OfKind(Image(30, 30, 4, 4, nullptr), ControlKind::kCheckBox))},
       {{10, 10, kBackground}, {21, 21, kBackground}, {31, 31, kBackground}}},
      {"a picture control without a picture draws nothing",
       {Stretched(Image(10, 10, 4, 4, nullptr))},
       {{10, 10, kBackground}, {13, 13, kBackground}}},
      {"a bevel is a line on its right edge",
       {OfKind(Image(10, 10, 8, 17, nullptr), ControlKind::kBevel)},
       {{17, 10, shadow}, {17, 26, shadow}, {16, 10, kBackground}, {17, 27, kBackground}, {18, 10, kBackground}}},
  };
  for (const RenderCase& c : cases) {
    // A fresh canvas for each case, so nothing drawn by the case before can satisfy or spoil a
    // probe.
    Canvas canvas(40, 40);
    RenderForm(FormWith(c.controls), canvas.dc());
    for (const Probe& probe : c.probes) {
      const COLORREF actual = canvas.Pixel(probe.x, probe.y);
      EXPECT_TRUE(Near(actual, probe.expected, c.tolerance))
          << c.name << " at (" << probe.x << ", " << probe.y << "): " << Hex(actual) << " instead of "
          << Hex(probe.expected);
    }
  }
}

TEST(Win32WindowHostDrawing, TheFormBackgroundFillsTheClientArea) {
  Canvas canvas(40, 40);
  Form form = FormWith({});
  form.BackgroundColor = kColorButtonFace;
  form.ClientWidth = 30;
  const RECT all{0, 0, 40, 40};
  // Blackened beforehand so that untouched pixels are recognisable. With a client area 30 wide and
  // 40 high, (29, 39) is the last pixel the background must reach and (30, 0) the first it must
  // leave black.
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RenderForm(form, canvas.dc());
  EXPECT_EQ(canvas.Pixel(0, 0), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(canvas.Pixel(29, 39), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(canvas.Pixel(30, 0), RGB(0, 0, 0));
}

TEST(Win32WindowHostDrawing, ARendererRedrawsAPictureThatReplacedAnother) {
  // One renderer draws both times, so whatever it keeps between calls is put to the test. The
  // control has the same index, place and size in both calls and differs in its picture alone; a
  // copy remembered by anything less than the picture would come out red again.
  FormRenderer renderer;
  Form form = FormWith({Image(10, 10, 2, 2, SolidPicture(2, 2, 255, 0, 0))});
  Canvas first(40, 40);
  renderer.Render(form, first.dc());
  EXPECT_EQ(first.Pixel(10, 10), kRed);
  form.controls[0].picture = SolidPicture(2, 2, 0, 255, 0);
  // Drawn on a second canvas, so the green can come from the second call alone.
  Canvas second(40, 40);
  renderer.Render(form, second.dc());
  EXPECT_EQ(second.Pixel(10, 10), kGreen);
}

// ---- Text ----

const FontSpec kText{u"Tahoma", -15, false, kDefaultCharset, 0x000000FF};
// The same face and height as kText with bold switched on, so a difference in measured width comes
// from the weight alone.
const FontSpec kBoldText{u"Tahoma", -15, true, kDefaultCharset, 0x000000FF};
const FontSpec kLargeText{u"Tahoma", -30, false, kDefaultCharset, 0x000000FF};

// Measures through GDI directly, as a reference that does not depend on the host.
// GetTextExtentPoint32W treats "&" as an ordinary character, which the hot-key test relies on. The
// font stays with the caller and must outlive the call; the device context holding it is gone on
// return.
TextExtent Extent(HFONT font, const wchar_t* text) {
  win32::MemoryDc dc(CreateCompatibleDC(nullptr));
  SelectObject(dc.get(), font);
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), text, static_cast<int>(wcslen(text)), &size);
  return TextExtent{size.cx, size.cy};
}

TEST(Win32WindowHostText, MeasuresOneLineInTheFontOfTheLabel) {
  // Built without asking for a visible window: measuring text has to work without a display, so
  // the text tests that use one host at 96 DPI are not skipped.
  Win32WindowHost host(Instance());
  const TextExtent save = host.MeasureText(kText, u"Save", 0);
  // Generous bounds that catch a wrong unit or a wildly wrong font size; the exact comparison with
  // the system's own measurement follows below.
  EXPECT_GT(save.width, 15);
  EXPECT_LT(save.width, 60);
  EXPECT_GE(save.height, 15);
  EXPECT_LE(save.height, 25);
  // The same font as the system draws with.
  FontCache fonts;
  // Taken with a font from FontCache, which the host's result has to match to the pixel, or text
  // would be laid out in one font and drawn in another.
  const TextExtent reference = Extent(fonts.Get(kText), L"Save");
  EXPECT_EQ(save.width, reference.width);
  EXPECT_EQ(save.height, reference.height);

  EXPECT_GT(host.MeasureText(kBoldText, u"Current Sound Settings", 0).width,
            host.MeasureText(kText, u"Current Sound Settings", 0).width);
  const TextExtent large = host.MeasureText(kLargeText, u"Save", 0);
  EXPECT_GT(large.height, save.height + 10);
  EXPECT_GT(large.width, save.width + 10);
}

TEST(Win32WindowHostText, HotKeyMarksTakeNoRoom) {
  Win32WindowHost host(Instance());
  struct Case {
    std::u16string marked;
    std::u16string plain;
  };
  // The mark may stand first, inside the word or more than once in a caption; in none of these
  // places may it add width.
  const Case cases[] = {{u"&Save", u"Save"}, {u"Sa&ve", u"Save"}, {u"&Load &profile", u"Load profile"}};
  for (const Case& c : cases) {
    EXPECT_EQ(host.MeasureText(kText, c.marked, 0).width, host.MeasureText(kText, c.plain, 0).width)
        << ToUtf8(c.marked);
  }
  // "&&" is one "&", as wide as the character itself.
  FontCache fonts;
  EXPECT_EQ(host.MeasureText(kText, u"A&&B", 0).width, Extent(fonts.Get(kText), L"A&B").width);
  // Guards against the opposite mistake, where both characters of "&&" are swallowed as marks and
  // the text measures like "AB".
  EXPECT_GT(host.MeasureText(kText, u"A&&B", 0).width, host.MeasureText(kText, u"AB", 0).width);
}

TEST(Win32WindowHostText, WrapsAtWordBreaksWithinTheWidth) {
  Win32WindowHost host(Instance());
  const std::u16string text = u"Aurivo USB audio control panel. Copyright Quorvane.";
  const TextExtent line = host.MeasureText(kText, text, 0);
  // The last argument is the width to wrap at, 0 meaning one line. The text has to break into at
  // least three lines here, and the height has to be a whole multiple of the single line's, so no
  // spacing is added between lines.
  const TextExtent wrapped = host.MeasureText(kText, text, 120);
  EXPECT_LE(wrapped.width, 120);
  EXPECT_GE(wrapped.height, 3 * line.height);
  EXPECT_EQ(wrapped.height % line.height, 0);
  // A width the line fits in keeps it on one line.
  const TextExtent roomy = host.MeasureText(kText, text, line.width + 10);
  EXPECT_EQ(roomy.height, line.height);
  EXPECT_EQ(roomy.width, line.width);
}

// Every shipped caption fits its box with a margin in the fonts this host
// draws with, at each scale of the table.
class Win32CaptionFit : public ::testing::TestWithParam<double> {};

// The host's text extent as it draws at a density: the caption check hands
// over each font already scaled (rounded to the nearest pixel); the host
// makes it from the 96-DPI height its own way (halves down), so the 96-DPI
// height is taken back first (exact for scales of 1 and more).
class MeasuredAtDensity final : public NullWindowHost {
 public:
  // Derives from NullWindowHost so that just the measuring is real. The host is held by reference
  // and has to outlive this object, as it does in the test below, where it is declared first.
  MeasuredAtDensity(NullSystem& system, Win32WindowHost& host, double scale)
      : NullWindowHost(system), host_(host), scale_(scale) {}
  TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) override {
    FontSpec drawn = font;
    // At scale 1.5 a model height of -11 may arrive as -17. Divided by the scale that is -11.33,
    // rounded back to -11, and FontHeight at 144 DPI turns it into -16, the height the host would
    // draw with. Measuring with -17 would judge the caption in a font slightly larger than the
    // real one.
    const int modelHeight = static_cast<int>(std::lround(font.height / scale_));
    drawn.height = win32::DeviceScale(static_cast<int>(std::lround(96 * scale_))).FontHeight(modelHeight);
    // The wrap width goes through untouched: it is already in screen pixels, the same unit the
    // real host measures in while its own scale is 1.
    return host_.MeasureText(drawn, text, wrapWidth);
  }

 private:
  Win32WindowHost& host_;
  double scale_;
};

TEST_P(Win32CaptionFit, EveryShippedCaptionFitsItsBoxWithAMargin) {
  Win32WindowHost host(Instance());
  // MeasureText scales by the host's own density as well. On a denser screen the heights made in
  // MeasuredAtDensity would be scaled a second time, so the test stops here instead of reporting
  // false misfits.
  ASSERT_EQ(host.scale().dpi(), 96) << "measured at 96 DPI, in the screen's pixels";
  NullSystem system;
  MeasuredAtDensity measurer(system, host, GetParam());
  const test::CaptionFitReport report =
      test::MeasureShippedCaptions(measurer, FromUtf8(AURIVO_DATA_DIR) + u"\\", GetParam());
  // Guards against a silent pass: if the captions were not found, the list of misfits would be
  // empty too. The least number is 120.
  EXPECT_GE(report.measured, 3u * 40u) << "three languages, each caption with a box";
  EXPECT_TRUE(report.misfits.empty()) << report.misfits.size() << " caption(s) do not fit at scale " << GetParam()
                                      << test::Describe(report.misfits);
}

// These stand for 96, 144 and 192 DPI, since the measurer multiplies each by 96.
INSTANTIATE_TEST_SUITE_P(Scales, Win32CaptionFit, ::testing::Values(1.0, 1.5, 2.0));

// The program sizes its fonts as at 96 DPI whatever the screen; the window
// scales them. Its scale is the screen's density over 96.
TEST(Win32WindowHostText, FontsAreSizedAsAt96DpiAndTheWindowScales) {
  Win32WindowHost host(Instance());
  win32::MemoryDc dc(CreateCompatibleDC(nullptr));
  // Has to stay 96 on a denser screen too. If the program got the real density here it would
  // enlarge its fonts, and the window would then enlarge them again.
  EXPECT_EQ(host.ScreenPixelsPerInch(), 96);
  EXPECT_EQ(host.scale().dpi(), GetDeviceCaps(dc.get(), LOGPIXELSY));
}

// The columns and rows the drawing touched (pixels other than the
// background) inside a rectangle.
struct Ink {
  // Starts inside out, with left and top far beyond any canvas here and right and bottom at -1, so
  // the first pixel found sets all four. Right and bottom are exclusive: a single pixel at (7, 3)
  // gives left 7, top 3, right 8, bottom 4.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  // One pixel is enough to bring right to at least 1, since it is stored as x + 1.
  bool any() const { return right >= 0; }
};
// Compares exactly, so the faint edge pixels of smoothed text count as ink too. The area has to
// lie within the canvas, because Pixel does not check its coordinates.
Ink FindInk(const Canvas& canvas, RECT area, COLORREF background) {
  Ink ink;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (canvas.Pixel(x, y) == background) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return ink;
}

TEST(Win32WindowHostDrawing, LabelsDrawInTheMeasuredSpaceWhateverTheirAlignment) {
  Win32WindowHost host(Instance());
  const std::u16string caption = u"Current Sound";
  const TextExtent size = host.MeasureText(kText, caption, 0);
  // A label exactly as large as its text: every alignment draws the same
  // pixels, which only holds when drawing uses the measured font.
  std::vector<COLORREF> reference;
  for (TextAlignment alignment : {TextAlignment::kLeft, TextAlignment::kCenter, TextAlignment::kRight}) {
    Control label = Label(5, 5, size.width, size.height, caption, kText);
    label.Alignment = alignment;
    Form form = FormWith({label}, kWhite);
    // The label starts at 5, which leaves 15 pixels free to its right and below. Text that runs
    // over the measured size shows up there as ink instead of falling off the canvas.
    form.ClientWidth = size.width + 20;
    form.ClientHeight = size.height + 20;
    Canvas canvas(form.ClientWidth, form.ClientHeight);
    RenderForm(form, canvas.dc());
    std::vector<COLORREF> pixels;
    for (int y = 0; y < form.ClientHeight; ++y) {
      for (int x = 0; x < form.ClientWidth; ++x) pixels.push_back(canvas.Pixel(x, y));
    }
    const Ink ink = FindInk(canvas, RECT{0, 0, form.ClientWidth, form.ClientHeight}, kWhite);
    // Needed before the bounds: an empty Ink would pass them, with its left at 1 << 20 and its
    // right at -1.
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 5 + size.width);
    EXPECT_LE(ink.bottom, 5 + size.height);
    // The first alignment provides the reference; the later ones have to match it pixel by pixel.
    if (reference.empty()) {
      reference = pixels;
    } else {
      EXPECT_EQ(pixels, reference) << "alignment " << static_cast<int>(alignment);
    }
  }
}

TEST(Win32WindowHostDrawing, LabelsTakeTheirColourAndNeverFillTheirBox) {
  // Large and bold, so the strokes are several pixels thick and have a core in the pure text
  // colour. In small text nearly every pixel could be an edge mixed with the background.
  const FontSpec big{u"Tahoma", -40, true, kDefaultCharset, 0};
  struct Case {
    const char* name;
    Color color;
    COLORREF expected;
  };
  const Case cases[] = {{"plain colour", 0x000000FF, kRed},
                        {"plain colour, blue", 0x00FF0000, RGB(0, 0, 255)},
                        {"system colour", kColorHighlight, GetSysColor(COLOR_HIGHLIGHT)}};
  for (const Case& c : cases) {
    FontSpec font = big;
    font.color = c.color;
    Canvas canvas(60, 60);
    Form form = FormWith({Label(5, 5, 50, 50, u"H", font)}, kWhite);
    form.ClientWidth = form.ClientHeight = 60;
    RenderForm(form, canvas.dc());
    int exact = 0;
    for (int y = 5; y < 55; ++y) {
      for (int x = 5; x < 55; ++x) exact += canvas.Pixel(x, y) == c.expected ? 1 : 0;
    }
    // Counts just the pixels in the exact colour, since smoothed edges are mixtures. More than 20
    // out of the 50 x 50 box shows that the strokes themselves have the colour asked for.
    EXPECT_GT(exact, 20) << c.name;
    // Rows 0 to 4 lie above the label and have to stay white.
    EXPECT_FALSE(FindInk(canvas, RECT{0, 0, 60, 5}, kWhite).any()) << c.name;
  }

  // Over a red picture: no label, opaque or transparent, paints a
  // background; the picture keeps showing around the text.
  for (bool transparent : {false, true}) {
    // The empty caption leaves nothing to draw but a background, so a fill of any kind would show.
    // (10, 10) and (29, 29) are the first and last pixels of the box, (30, 30) the first one
    // outside it.
    Control label = Label(10, 10, 20, 20, u"", big);
    label.Transparent = transparent;
    Canvas canvas(40, 40);
    RenderForm(FormWith({Stretched(Image(0, 0, 40, 40, SolidPicture(1, 1, 255, 0, 0))), label}), canvas.dc());
    EXPECT_EQ(canvas.Pixel(10, 10), kRed);
    EXPECT_EQ(canvas.Pixel(29, 29), kRed);
    EXPECT_EQ(canvas.Pixel(30, 30), kRed);
  }
}

TEST(Win32WindowHostDrawing, LabelTextStaysInsideTheLabel) {
  // Right-aligned text wider than its label is cut at the label's edges.
  Control label = Label(10, 10, 20, 20, u"Synchronization", FontSpec{u"Tahoma", -15, false, kDefaultCharset, 0});
  label.Alignment = TextAlignment::kRight;
  Canvas canvas(60, 40);
  Form form = FormWith({label}, kWhite);
  // Widened to the canvas: otherwise columns 40 to 59 would not be filled with white and FindInk
  // would take them for text.
  form.ClientWidth = 60;
  RenderForm(form, canvas.dc());
  const Ink ink = FindInk(canvas, RECT{0, 0, 60, 40}, kWhite);
  ASSERT_TRUE(ink.any());
  // Right-aligned text wider than its 20-pixel box begins to the left of it, so this edge is the
  // one that really tests the clipping.
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);
  EXPECT_GE(ink.top, 10);
}

TEST(Win32WindowHostDrawing, DisabledLabelsAreEmbossed) {
  Control label = Label(5, 5, 50, 50, u"H", FontSpec{u"Tahoma", -40, true, kDefaultCharset, 0x000000FF});
  // The font is red, yet no pure red may be left: a disabled label gives up its own colour for the
  // system's shadow colour.
  label.Enabled = false;
  Canvas canvas(60, 60);
  RenderForm(FormWith({label}), canvas.dc());
  int shadow = 0, red = 0;
  for (int y = 5; y < 55; ++y) {
    for (int x = 5; x < 55; ++x) {
      shadow += canvas.Pixel(x, y) == GetSysColor(COLOR_BTNSHADOW) ? 1 : 0;
      red += canvas.Pixel(x, y) == kRed ? 1 : 0;
    }
  }
  EXPECT_GT(shadow, 20);
  EXPECT_EQ(red, 0);
}

// ---- System services without a window ----

TEST(Win32WindowHostSystem, InstanceMarkLastsAsLongAsTheHost) {
  const std::u16string name = Unique(u"AurivoHostTest_Mark_");
  {
    Win32WindowHost host(Instance());
    // Asked before the mark is made, so the later positive answers are known to come from
    // CreateInstanceMark.
    EXPECT_FALSE(host.InstanceMarkExists(name));
    EXPECT_FALSE(host.InstanceMarkExists(name));  // looking does not make one
    EXPECT_TRUE(host.CreateInstanceMark(name));
    EXPECT_TRUE(host.InstanceMarkExists(name));
    Win32WindowHost second(Instance());
    // The second host made no mark of its own and still sees it, so the answer comes from the
    // system by name and not from something the first host remembers.
    EXPECT_TRUE(second.InstanceMarkExists(name));
  }
  Win32WindowHost later(Instance());
  // Both hosts are gone at this point. The mark must have gone with the one that made it, and the
  // other's mere look must not have kept it alive.
  EXPECT_FALSE(later.InstanceMarkExists(name));
}

TEST(Win32WindowHostSystem, OsVersionIsTheKernels) {
  Win32WindowHost host(Instance());
  const OsVersion version = QueryOsVersion();
  EXPECT_TRUE(version.answered);
  EXPECT_EQ(version.platformId, static_cast<std::uint32_t>(VER_PLATFORM_WIN32_NT));
  // The kernel's shared page holds the version independently of any API.
  const auto* shared = reinterpret_cast<const volatile ULONG*>(0x7FFE026C);
  // Two neighbouring 32-bit values, the major version first and the minor one after it. The system
  // maps this page read-only at the same address in each process, so it can be read without a
  // call.
  EXPECT_EQ(version.major, shared[0]);
  EXPECT_EQ(version.minor, shared[1]);
  EXPECT_GE(version.major, 5u);
  // The host has to classify the very version checked above, not one obtained in some other way.
  EXPECT_EQ(host.SystemVersionClass(), ClassifyWindowsVersion(version));
}

TEST(Win32WindowHostSystem, IconsLoadFromIconFilesOnly) {
  Win32WindowHost host(Instance());
  const std::u16string data = AURIVO_DATA_DIR_WIDE;
  // 0 means the icon was taken and 1 that it was not. The configuration file exists but holds no
  // icon, so the last pair shows that the contents decide and not merely whether the file can be
  // found.
  EXPECT_EQ(host.SetTrayIcon(data + u"\\Aurivo.ico"), 0u);
  EXPECT_EQ(host.SetApplicationIcon(data + u"\\Aurivo.ico"), 0u);
  EXPECT_EQ(host.SetTrayIcon(data + u"\\Missing.ico"), 1u);
  EXPECT_EQ(host.SetApplicationIcon(data + u"\\Missing.ico"), 1u);
  EXPECT_EQ(host.SetTrayIcon(data + u"\\AudioConfig.cfg"), 1u);
  EXPECT_EQ(host.SetApplicationIcon(data + u"\\AudioConfig.cfg"), 1u);
}

// The pixels of an icon drawn at size x size over white.
std::vector<COLORREF> IconPixels(HICON icon, int size) {
  Canvas canvas(size, size);
  const RECT all{0, 0, size, size};
  FillSolid(canvas.dc(), all, RGB(255, 255, 255));
  DrawIconEx(canvas.dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) pixels.push_back(canvas.Pixel(x, y));
  }
  return pixels;
}

// The test program carries the program's icon group as Aurivo.exe does
// (TestResources.rc): the window classes take it, large and small.
TEST(Win32WindowHostSystem, TheWindowClassesCarryTheProgramsIcon) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  const std::u16string file = std::u16string(AURIVO_DATA_DIR_WIDE) + u"\\Aurivo.ico";
  struct Case {
    int classIndex;
    int sizeMetric;
  };
  // The window class keeps a large and a small icon, each checked at the size the system uses for
  // it. Checking one alone would miss a class that has the system scale the other.
  for (const Case c : {Case{GCLP_HICON, SM_CXICON}, Case{GCLP_HICONSM, SM_CXSMICON}}) {
    SCOPED_TRACE(c.classIndex);
    const int size = GetSystemMetrics(c.sizeMetric);
    // Loaded from the file at exactly the size asked for and owned by this handle. The icons read
    // from the window class below belong to the class and must not be destroyed.
    const win32::IconHandle expected(
        static_cast<HICON>(LoadImageW(nullptr, win32::Wide(file), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
    ASSERT_TRUE(expected);
    for (HWND window : {host.mainWindow(), host.applicationWindow()}) {
      const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, c.classIndex));
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(IconPixels(icon, size), IconPixels(expected.get(), size));
      // Rules out the system's standard icon, and also a comparison that holds merely because both
      // sides drew nothing.
      EXPECT_NE(IconPixels(icon, size),
                IconPixels(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)), size));
    }
  }
}

// ---- The window ----

TEST(Win32WindowHostWindow, IsABorderlessPopupOwnedByTheApplicationWindow) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  // The class names checked in these tests matter beyond this window: a second copy finds the
  // first one by class and title.
  wchar_t text[64] = {};
  GetClassNameW(main, text, 64);
  EXPECT_STREQ(text, L"TAudioMainForm");
  GetWindowTextW(main, text, 64);
  EXPECT_STREQ(text, L"AurivoApp");
  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  EXPECT_NE(style & WS_POPUP, 0);
  // Without caption, sizing border or thin border the client area is the whole window. The later
  // checks rely on that when they compare client points with the window rectangle.
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER), 0);
  EXPECT_EQ(GetWindow(main, GW_OWNER), host.applicationWindow());
  RECT client{};
  GetClientRect(main, &client);
  // The size the window is created with, before SetClientSize was called.
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 500);

  // The application window carries the title a second copy looks for.
  const std::u16string title = Unique(u"Aurivo host test ");
  // Made unique to this process, so FindWindowW cannot come back with the window of another
  // running copy.
  host.SetApplicationTitle(title);
  EXPECT_EQ(FindWindowW(L"TApplication", win32::Wide(title)), host.applicationWindow());

  host.SetClientSize(760, 480);
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 760);
  EXPECT_EQ(client.bottom, 480);

  // The answer says that the window will be shown, not that it is on the screen already; that
  // happens while the messages are dispatched, so the visibility is checked on both sides of the
  // loop.
  ASSERT_TRUE(host.ShowMainWindow());
  // The message loop puts it on the screen.
  EXPECT_FALSE(IsWindowVisible(main));
  DispatchPending();
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_TRUE(IsWindowVisible(host.applicationWindow()));
  RECT window{};
  GetWindowRect(main, &window);
  // Centred by the size the window has when it is shown, not the one it was created with: on a
  // screen 1024 wide the left edge is at (1024 - 760) / 2 = 132.
  EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - 760) / 2);
  EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - 480) / 2);
  // Client points are the window's own pixels: it has no frame.
  const ScreenPoint client5x7 = host.ScreenToClient(ScreenPoint{window.left + 5, window.top + 7});
  EXPECT_EQ(client5x7, (ScreenPoint{5, 7}));
}

TEST(Win32WindowHostWindow, ASuppressedMainWindowIsNotShown) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  // Has to come before ShowMainWindow, which then answers false and leaves the window hidden.
  host.SuppressMainWindow();
  EXPECT_FALSE(host.ShowMainWindow());
  EXPECT_FALSE(IsWindowVisible(host.mainWindow()));
}

// The region a list of rectangles makes, built without the host.
win32::GdiObject<HRGN> UnionOf(const std::vector<RegionRect>& rects) {
  // Starts from an empty region, which is neutral under RGN_OR, so an empty list gives an empty
  // region. CombineRgn may write into one of its own sources, and each part can be deleted as soon
  // as it has been merged. Right and bottom edges are exclusive.
  win32::GdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
  for (const RegionRect& rect : rects) {
    win32::GdiObject<HRGN> part(CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom));
    CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
  }
  return region;
}

TEST(Win32WindowHostWindow, WindowRegionRoundTrips) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  const std::vector<std::vector<RegionRect>> outlines = {
      {{0, 0, 800, 500}},
      {{4, 0, 796, 1}, {2, 1, 798, 2}, {0, 2, 800, 498}, {2, 498, 798, 500}},  // rounded corners
      {{0, 0, 100, 100}, {50, 50, 200, 150}},                                  // overlapping
      {{10, 10, 20, 20}, {30, 10, 40, 20}},                                    // two islands
  };
  for (const std::vector<RegionRect>& outline : outlines) {
    // Replaces the outline of the round before. If the host added to it instead, the full
    // rectangle of the first round would cover the later shapes and the comparison would fail.
    host.SetWindowRegion(outline);
    // GetWindowRgn copies into a region that already exists, so an empty one has to be made first.
    win32::GdiObject<HRGN> actual(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(main, actual.get()), ERROR) << outline.size() << " rectangles";
    // EqualRgn compares the area covered, so it does not matter in which order or pieces the host
    // put the rectangles together.
    EXPECT_TRUE(EqualRgn(actual.get(), UnionOf(outline).get())) << outline.size() << " rectangles";
  }
  // An empty list takes the outline away.
  host.SetWindowRegion({});
  win32::GdiObject<HRGN> none(CreateRectRgn(0, 0, 0, 0));
  // ERROR is how the system says that a window has no region at all, which differs from having an
  // empty one that would hide it.
  EXPECT_EQ(GetWindowRgn(main, none.get()), ERROR);
}

// Records every event as one line.
class RecordingEvents : public WindowEvents {
 public:
  // The form is borrowed and has to outlive this object. Controls are logged by their index,
  // worked out from their address, so the list of controls must not be reallocated while events
  // come in.
  explicit RecordingEvents(Form& form) : form_(form) {}
  Form& form() override { return form_; }
  void MouseDown(Control* control, MouseButton button) override { Add("down", control, button); }
  void MouseUp(Control* control, MouseButton button) override { Add("up", control, button); }
  void HandleAppMessage(PointerMessage message) override {
    // Indexed by the value of the message, so the order of the names has to follow the order of
    // PointerMessage.
    static const char* const kNames[] = {"press", "move", "release"};
    log.push_back(std::string("hook ") + kNames[static_cast<int>(message)]);
  }
  void LanguageMenuClick(int index) override { log.push_back("language " + std::to_string(index)); }
  void SkinMenuClick(int index) override { log.push_back("skin " + std::to_string(index)); }
  void CloseMenuClick() override { log.push_back("close menu"); }
  void TimerTimer() override { log.push_back("tick"); }
  void ExitRequested() override { log.push_back("exit"); }
  void OnDeviceArrived(const DeviceNotice& notice) override { AddNotice("arrived", notice); }
  void OnDeviceRemoved(const DeviceNotice& notice) override { AddNotice("removed", notice); }
  void OnWaveData(std::uintptr_t token) override { log.push_back("wave " + std::to_string(token)); }
  void KeyPressed(Key key, KeyModifiers modifiers) override {
    // The key is logged as the number of its enumerator, with " ctrl" placed before " shift" when
    // both are held; expected lines have to keep that order.
    log.push_back("key " + std::to_string(static_cast<int>(key)) + (modifiers.control ? " ctrl" : "") +
                  (modifiers.shift ? " shift" : ""));
  }
  void WheelTurned(Control* control, int notches) override {
    // -1 stands for no control under the pointer. Otherwise the distance from the first control is
    // the index, which holds just for pointers into this form's own list.
    const long index = control == nullptr ? -1 : static_cast<long>(control - form_.controls.data());
    log.push_back("wheel " + std::to_string(index) + " " + std::to_string(notches));
  }
  void AccessibleAction(Control* control) override {
    const long index = control == nullptr ? -1 : static_cast<long>(control - form_.controls.data());
    log.push_back("action " + std::to_string(index));
  }

  // Hands over the log and leaves it empty in the same step, so each case sees the events it
  // caused itself.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }
  std::vector<std::string> log;

 private:
  void Add(const char* what, Control* control, MouseButton button) {
    // Follows the order of MouseButton, whose value is the index.
    static const char* const kButtons[] = {"left", "right", "middle"};
    const long index = control == nullptr ? -1 : static_cast<long>(control - form_.controls.data());
    log.push_back(std::string(what) + " " + std::to_string(index) + " " + kButtons[static_cast<int>(button)]);
  }
  void AddNotice(const char* what, const DeviceNotice& notice) {
    // Any kind other than HID is written as audio, which is enough while the host reports these
    // two kinds.
    log.push_back(std::string(what) + (notice.kind == DeviceKind::kHidInterface ? " hid " : " audio ") +
                  ToUtf8(notice.path));
  }
  Form& form_;
};

TEST(Win32WindowHostWindow, PointerMessagesPassTheHookAndReachTheControlUnderThem) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  // 0 the background picture, 1 a visible check box (a window of its own,
  // above the drawn controls), 2 a label, 3 a picture over the check box,
  // 4 a hidden picture.
  Control checkBox = OfKind(Image(60, 60, 10, 10, nullptr), ControlKind::kCheckBox);
  Form form = FormWith({Image(0, 0, 100, 100, nullptr), checkBox, Label(10, 10, 20, 20, u"x", kText),
                        Image(55, 55, 20, 20, nullptr), Hidden(Image(80, 80, 10, 10, nullptr))});
  RecordingEvents events(form);
  // The host delivers events to the attached object, so this comes before the first message is
  // posted.
  host.Attach(&events);
  HWND main = host.mainWindow();
  struct Case {
    UINT message;
    int x, y;
    std::vector<std::string> expected;
  };
  // The left button and moves pass the hook first; the right and middle buttons go straight to the
  // control. (62, 62) lies in the check box (60 to 69) and in picture 3 (55 to 74), and the check
  // box wins although it comes earlier in the list. (56, 56) is beside the check box, so picture 3
  // gets it. At (85, 85) the hidden picture is passed over in favour of the background, and (150,
  // 150) lies beyond the background picture and gives -1.
  const Case cases[] = {
      {WM_LBUTTONDOWN, 15, 15, {"hook press", "down 2 left"}},
      {WM_MOUSEMOVE, 15, 15, {"hook move"}},
      {WM_LBUTTONUP, 150, 150, {"hook release", "up -1 left"}},
      {WM_LBUTTONDOWN, 62, 62, {"hook press", "down 1 left"}},
      {WM_LBUTTONUP, 56, 56, {"hook release", "up 3 left"}},
      {WM_RBUTTONDOWN, 85, 85, {"down 0 right"}},
      {WM_RBUTTONUP, 5, 5, {"up 0 right"}},
      {WM_MBUTTONDOWN, 12, 12, {"down 2 middle"}},
      {WM_MBUTTONUP, 12, 12, {"up 2 middle"}},
  };
  for (const Case& c : cases) {
    // Posted rather than sent, so the message runs through the host's own loop, just as real input
    // does.
    PostMessageW(main, c.message, 0, MAKELPARAM(c.x, c.y));
    host.ProcessPendingMessages();
    EXPECT_EQ(events.Take(), c.expected) << "message " << c.message << " at " << c.x << ", " << c.y;
  }
  // The events and the form are declared after the host and are therefore destroyed before it.
  // Detaching them first keeps the host from calling into them while its window is taken down.
  host.Attach(nullptr);
}

// The keys the program acts on reach it with the modifiers held; the
// others go on to the system.
TEST(Win32WindowHostWindow, KeysReachTheProgramInItsOwnWords) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form form = FormWith({Image(0, 0, 40, 40, nullptr)});
  RecordingEvents events(form);
  host.Attach(&events);
  HWND main = host.mainWindow();
  // Turns the enumerator into the number that KeyPressed logs, so the table does not depend on the
  // actual values.
  auto name = [](Key key) { return std::to_string(static_cast<int>(key)); };
  struct Case {
    WPARAM virtualKey;
    bool control;
    bool shift;
    std::vector<std::string> expected;
  };
  // Digits count together with Ctrl, from the main row and the number pad alike: '3' gives kDigit3
  // and VK_NUMPAD4 gives kDigit4. 5, a plain letter and F1 must leave no event behind.
  const Case cases[] = {
      {VK_TAB, false, false, {"key " + name(Key::kTab)}},
      {VK_TAB, false, true, {"key " + name(Key::kTab) + " shift"}},
      {VK_TAB, true, true, {"key " + name(Key::kTab) + " ctrl shift"}},
      {VK_SPACE, false, false, {"key " + name(Key::kSpace)}},
      {VK_RETURN, false, false, {"key " + name(Key::kEnter)}},
      {VK_ESCAPE, false, false, {"key " + name(Key::kEscape)}},
      {VK_PRIOR, false, false, {"key " + name(Key::kPageUp)}},
      {VK_NEXT, false, false, {"key " + name(Key::kPageDown)}},
      {VK_HOME, false, false, {"key " + name(Key::kHome)}},
      {VK_END, false, false, {"key " + name(Key::kEnd)}},
      {VK_LEFT, false, true, {"key " + name(Key::kLeft) + " shift"}},
      {VK_DOWN, false, false, {"key " + name(Key::kDown)}},
      {'3', true, false, {"key " + name(Key::kDigit3) + " ctrl"}},
      {VK_NUMPAD4, true, false, {"key " + name(Key::kDigit4) + " ctrl"}},
      {'5', true, false, {}},
      {'A', false, false, {}},
      {VK_F1, false, false, {}},
  };
  // Kept so that the keyboard state can be put back after the loop; otherwise the tests that
  // follow in this thread would find Ctrl or Shift still held.
  BYTE saved[256] = {};
  ASSERT_TRUE(GetKeyboardState(saved));
  for (const Case& c : cases) {
    BYTE state[256] = {};
    std::memcpy(state, saved, sizeof(state));
    // 0x80 is the bit that marks a key as down. A message that is sent does not change the
    // keyboard state, so the modifiers have to be set by hand before the key arrives.
    state[VK_CONTROL] = c.control ? 0x80 : 0;
    state[VK_SHIFT] = c.shift ? 0x80 : 0;
    ASSERT_TRUE(SetKeyboardState(state));
    SendMessageW(main, WM_KEYDOWN, c.virtualKey, 1);
    EXPECT_EQ(events.Take(), c.expected) << "virtual key " << c.virtualKey;
  }
  SetKeyboardState(saved);
  host.Attach(nullptr);
}

// The wheel reports whole notches over the control under the pointer;
// parts of a notch add up, and a turn back starts afresh.
TEST(Win32WindowHostWindow, TheWheelReportsWholeNotchesOverTheControlUnderIt) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form form = FormWith({Image(0, 0, 40, 40, nullptr), Image(10, 10, 10, 10, nullptr)});
  RecordingEvents events(form);
  host.Attach(&events);
  HWND main = host.mainWindow();
  auto turn = [&](int delta, int x, int y) {
    POINT point{x, y};
    // Wheel messages carry screen coordinates, unlike the button messages, which carry client
    // ones. The point is converted here so that the cases can be written in client pixels.
    ClientToScreen(main, &point);
    // The turn is a signed number in the high word. The cast through short and WORD keeps its
    // bits, so -240 travels as 0xFF10 and does not spill into the low word.
    SendMessageW(main, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    return events.Take();
  };
  EXPECT_EQ(turn(WHEEL_DELTA, 12, 12), std::vector<std::string>{"wheel 1 1"});
  EXPECT_EQ(turn(-2 * WHEEL_DELTA, 30, 30), std::vector<std::string>{"wheel 0 -2"});
  // The calls build on each other. Two turns of 60 make one notch of 120 and leave nothing over.
  // The next 60 waits, then -60 drops it and starts again from -60, and one more -60 completes a
  // notch down. If the parts were merely summed, the last call would stand at -60 and report
  // nothing.
  EXPECT_TRUE(turn(WHEEL_DELTA / 2, 12, 12).empty());
  EXPECT_EQ(turn(WHEEL_DELTA / 2, 12, 12), std::vector<std::string>{"wheel 1 1"});
  EXPECT_TRUE(turn(WHEEL_DELTA / 2, 12, 12).empty());
  EXPECT_TRUE(turn(-WHEEL_DELTA / 2, 12, 12).empty()) << "the half notch up is dropped";
  EXPECT_EQ(turn(-WHEEL_DELTA / 2, 12, 12), std::vector<std::string>{"wheel 1 -1"});
  host.Attach(nullptr);
}

// The focus ring: nothing before the first key, then two pixels around
// the focused control, each black or white against what it covers.
TEST(Win32WindowHostDrawing, TheFocusRingIsDrawnOnlyOnceAKeyWasPressed) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  // A yellow button on the navy background, and a navy one on a yellow
  // panel.
  Control panel = Stretched(Image(16, 0, 18, 16, SolidPicture(1, 1, 255, 255, 0)));
  // The button covers columns 4 to 13 and rows 4 to 11, so its ring takes columns 2, 3, 14 and 15
  // and rows 2, 3, 12 and 13. The dark button covers columns 20 to 29, with its ring in columns
  // 18, 19, 30 and 31.
  Control light = Stretched(Image(4, 4, 10, 8, SolidPicture(1, 1, 255, 255, 0)));
  Control dark = Stretched(Image(20, 4, 10, 8, SolidPicture(1, 1, 0, 0, 128)));
  for (Control* button : {&light, &dark}) {
    button->Tag = kEqEnableTag;
    button->OnMouseDown = Handler::kOnImageMouseDown;
  }
  Form form = FormWith({panel, light, dark}, RGB(0, 0, 128));
  RecordingEvents events(form);
  host.Attach(&events);
  // WM_PRINTCLIENT makes the window draw into the given device context at once, whether it is on
  // the screen or not. The canvas is new each time, so no ring from an earlier picture is left
  // over, and it is passed on by pointer because a Canvas cannot be copied.
  auto paint = [&] {
    auto canvas = std::make_unique<Canvas>(40, 40);
    SendMessageW(main, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
    return canvas;
  };
  const COLORREF yellow = RGB(255, 255, 0);
  const COLORREF navy = RGB(0, 0, 128);
  // The index into the form's controls: 1 is the light button. The focus is set while ringShown is
  // still off, and the first picture has to show no ring.
  form.focus.index = 1;
  {
    auto canvas = paint();
    EXPECT_EQ(canvas->Pixel(2, 2), navy) << "no key yet";
    EXPECT_EQ(canvas->Pixel(15, 13), navy);
  }
  form.focus.ringShown = true;
  {
    auto canvas = paint();
    // Corner pixels and edge pixels of both rows of the ring. It lies on navy, so it has to be
    // white; (1, 1), just outside, keeps the background.
    for (POINT p : {POINT{2, 2}, POINT{3, 3}, POINT{15, 13}, POINT{14, 12}, POINT{8, 2}, POINT{2, 8}}) {
      EXPECT_EQ(canvas->Pixel(p.x, p.y), RGB(255, 255, 255)) << p.x << ", " << p.y;
    }
    EXPECT_EQ(canvas->Pixel(4, 4), yellow) << "the control itself is not covered";
    EXPECT_EQ(canvas->Pixel(13, 11), yellow);
    EXPECT_EQ(canvas->Pixel(1, 1), navy);
    EXPECT_EQ(canvas->Pixel(18, 2), yellow);
  }
  // Moves the ring to the dark button. The old one has to be gone, and on the yellow panel the new
  // one has to be black.
  form.focus.index = 2;
  {
    auto canvas = paint();
    EXPECT_EQ(canvas->Pixel(2, 2), navy);
    for (POINT p : {POINT{18, 2}, POINT{19, 3}, POINT{31, 13}, POINT{30, 12}, POINT{25, 2}, POINT{18, 9}}) {
      EXPECT_EQ(canvas->Pixel(p.x, p.y), RGB(0, 0, 0)) << p.x << ", " << p.y;
    }
    EXPECT_EQ(canvas->Pixel(20, 4), navy);
    EXPECT_EQ(canvas->Pixel(17, 1), yellow);
  }
  host.Attach(nullptr);
}

// Moves the first control on the wave notice with token 1 and marks the
// form changed; other tokens change nothing.
class MovingEvents : public RecordingEvents {
 public:
  using RecordingEvents::RecordingEvents;
  // Does not call the recording version, so nothing is logged; the test watches the window's
  // update area instead.
  void OnWaveData(std::uintptr_t token) override {
    if (token != 1) return;
    form().controls[0].Left += 5;
    MarkChanged(form());
  }
};

TEST(Win32WindowHostWindow, DrawsItsFormAndRepaintsWhenTheFormChanges) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  Form form = FormWith({Stretched(Image(10, 10, 10, 10, SolidPicture(1, 1, 255, 0, 0)))});
  MovingEvents events(form);
  host.Attach(&events);
  {
    Canvas canvas(40, 40);
    SendMessageW(main, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    EXPECT_EQ(canvas.Pixel(10, 10), kRed);
    EXPECT_EQ(canvas.Pixel(9, 9), kBackground);
  }

  ASSERT_TRUE(host.ShowMainWindow());
  // What showing the window brought (a bounded number: a host that kept
  // invalidating would never run dry).
  MSG message{};
  for (int i = 0; i < 100 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&message);
  // Paints whatever is still outstanding. The checks that follow need a window with nothing to
  // repaint, or an update area left from showing it could be mistaken for the result of a notice.
  UpdateWindow(main);
  ASSERT_FALSE(GetUpdateRect(main, nullptr, FALSE));
  // The token travels as the last parameter. Token 2 changes nothing, so the notice alone must not
  // cause a repaint.
  SendMessageW(main, MM_WIM_DATA, 0, 2);
  EXPECT_FALSE(GetUpdateRect(main, nullptr, FALSE)) << "repainted without a change";
  SendMessageW(main, MM_WIM_DATA, 0, 1);
  // Only where the picture was and where it is now.
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(main, &update, FALSE)) << "not repainted after a change";
  // The picture moves from columns 10 to 19 to columns 15 to 24. The area covering both runs from
  // 10 up to, not including, 25; the rows stay at 10 to 19.
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 10);
  EXPECT_EQ(update.right, 25);
  EXPECT_EQ(update.bottom, 20);
  UpdateWindow(main);
  Canvas canvas(40, 40);
  SendMessageW(main, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  // Painted after the move: column 10 was uncovered and shows the background again, while column
  // 15 belongs to the new place.
  EXPECT_EQ(canvas.Pixel(10, 10), kBackground);
  EXPECT_EQ(canvas.Pixel(15, 10), kRed);
  host.Attach(nullptr);
}

// A device broadcast record as the system sends it, with the path after
// the fixed part.
std::vector<unsigned char> InterfaceBroadcast(const GUID& guid, const std::wstring& path) {
  // Counts the fixed part, the path and its terminating NUL, in bytes.
  const std::size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t);
  // The buffer is never smaller than the structure, even when the record is. With an empty path
  // the record has 28 + 2 = 30 bytes, while the structure is padded to 32.
  std::vector<unsigned char> bytes(std::max(size, sizeof(DEV_BROADCAST_DEVICEINTERFACE_W)), 0);
  DEV_BROADCAST_DEVICEINTERFACE_W header{};
  header.dbcc_size = static_cast<DWORD>(size);
  header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  header.dbcc_classguid = guid;
  // Copies just the fields before the name, so the structure's own one-character name and its
  // padding do not get into the path that follows.
  std::memcpy(bytes.data(), &header, offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name));
  std::memcpy(bytes.data() + offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name), path.c_str(),
              (path.size() + 1) * sizeof(wchar_t));
  return bytes;
}

// A broadcast record whose size field says size bytes.
std::vector<unsigned char> WithRecordSize(std::vector<unsigned char> bytes, DWORD size) {
  // The size comes first in the header that all broadcast records share. The buffer keeps its
  // length and the rest of the path stays in it, so the host has to go by the size field and not
  // by the next NUL.
  std::memcpy(bytes.data() + offsetof(DEV_BROADCAST_HDR, dbch_size), &size, sizeof(size));
  return bytes;
}

// The arrival and completed removal of a HID or an audio interface become
// notices with the interface's path; every other device event and record
// is dropped.
TEST(Win32WindowHostWindow, DeviceEventsBecomeNoticesOfTheKindsTheProgramTellsApart) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form form = FormWith({});
  RecordingEvents events(form);
  host.Attach(&events);
  HWND main = host.mainWindow();

  const GUID hid{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
  const GUID audio{0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
  const GUID usbDevice{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  const std::wstring hidPath =
      L"\\\\?\\HID#VID_0A1B&PID_00C2&MI_03#7&2b3c4d5e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  const std::string hidPathUtf8 =
      "\\\\?\\HID#VID_0A1B&PID_00C2&MI_03#7&2b3c4d5e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  const std::wstring audioPath = L"\\\\?\\USB#VID_0A1B&PID_00C2&MI_00#8&1a2b3c&0&0000";
  const std::string audioPathUtf8 = "\\\\?\\USB#VID_0A1B&PID_00C2&MI_00#8&1a2b3c&0&0000";
  const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  DEV_BROADCAST_VOLUME volume{};
  volume.dbcv_size = sizeof(volume);
  volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
  // A volume record shares just the common header with an interface record. Reading it as one
  // would take its other fields for an interface class and a path.
  std::vector<unsigned char> volumeBytes(sizeof(volume));
  std::memcpy(volumeBytes.data(), &volume, sizeof(volume));

  struct Case {
    const char* what;
    WPARAM event;
    std::vector<unsigned char> record;  // empty: no record
    std::vector<std::string> expected;
  };
  // The cut name has room for three characters in a record that really holds more, so the path has
  // to come out as HID. One byte less than the fixed part is no longer an interface record and has
  // to be dropped. The events with no record pass a null pointer, which must not be followed.
  const Case cases[] = {
      {"HID arrival", DBT_DEVICEARRIVAL, InterfaceBroadcast(hid, hidPath), {"arrived hid " + hidPathUtf8}},
      {"HID removal", DBT_DEVICEREMOVECOMPLETE, InterfaceBroadcast(hid, hidPath), {"removed hid " + hidPathUtf8}},
      {"audio arrival", DBT_DEVICEARRIVAL, InterfaceBroadcast(audio, audioPath), {"arrived audio " + audioPathUtf8}},
      {"audio removal",
       DBT_DEVICEREMOVECOMPLETE,
       InterfaceBroadcast(audio, audioPath),
       {"removed audio " + audioPathUtf8}},
      {"a name cut by the record's size",
       DBT_DEVICEARRIVAL,
       WithRecordSize(InterfaceBroadcast(hid, L"HID#VID_0A1B"), static_cast<DWORD>(nameOffset + 3 * sizeof(wchar_t))),
       {"arrived hid HID"}},
      {"another interface class", DBT_DEVICEARRIVAL, InterfaceBroadcast(usbDevice, L"\\\\?\\USB#VID_0A1B"), {}},
      {"a removal asked for, not complete", DBT_DEVICEQUERYREMOVE, InterfaceBroadcast(hid, hidPath), {}},
      {"a removal pending", DBT_DEVICEREMOVEPENDING, InterfaceBroadcast(hid, hidPath), {}},
      {"a volume", DBT_DEVICEREMOVECOMPLETE, volumeBytes, {}},
      {"an interface record too short for a name",
       DBT_DEVICEARRIVAL,
       WithRecordSize(InterfaceBroadcast(hid, hidPath), static_cast<DWORD>(nameOffset - 1)),
       {}},
      {"no record", DBT_DEVICEARRIVAL, {}, {}},
      {"the device tree changed", DBT_DEVNODES_CHANGED, {}, {}},
  };
  for (const Case& c : cases) {
    const LPARAM record = c.record.empty() ? 0 : reinterpret_cast<LPARAM>(c.record.data());
    // The answer is TRUE for dropped events as well. For DBT_DEVICEQUERYREMOVE it matters: TRUE
    // lets the removal go ahead, while a refusal would hold the device back.
    EXPECT_EQ(SendMessageW(main, WM_DEVICECHANGE, c.event, record), TRUE) << c.what;
    EXPECT_EQ(events.Take(), c.expected) << c.what;
  }

  // The token is handed on as a plain number: 0x1234 is logged as 4660.
  PostMessageW(main, MM_WIM_DATA, 0, 0x1234);
  host.ProcessPendingMessages();
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"wave 4660"}));

  EXPECT_TRUE(host.RegisterForAllInterfaceClasses());
  // Registering a second time has to succeed as well, so callers need not keep track of whether it
  // has been done.
  EXPECT_TRUE(host.RegisterForAllInterfaceClasses());
  host.Attach(nullptr);
}

// The registered message of the exit request's name is the exit request,
// once the host listens for it, however it comes (sent, posted or
// broadcast to every top-level window); other messages are not.
TEST(Win32WindowHostWindow, TheExitRequestArrivesAsItsRegisteredMessage) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form form = FormWith({});
  RecordingEvents events(form);
  host.Attach(&events);
  HWND main = host.mainWindow();
  const std::u16string name = Unique(u"AurivoHostTest_Exit_");
  // The system gives out the same number for the same name in all processes. With a name of its
  // own, this test's broadcast means nothing to other programs that are running.
  const UINT exit = RegisterWindowMessageW(win32::Wide(name));
  const UINT other = RegisterWindowMessageW(win32::Wide(name + u"_other"));

  SendMessageW(main, exit, 0, 0);
  EXPECT_TRUE(events.Take().empty()) << "not listened for yet";

  host.ListenForExitRequest(name);
  SendMessageW(main, exit, 0, 0);
  PostMessageW(main, exit, 0, 0);
  // The sent message has been handled by now and the posted one is handled here, which accounts
  // for the two lines expected below. The unrelated messages after it add none.
  host.ProcessPendingMessages();
  SendMessageW(main, other, 0, 0);
  SendMessageW(main, WM_USER + 5, 0, 0);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"exit", "exit"}));

  // The host has two top-level windows, the main one and the application window, and the broadcast
  // reaches both. If both reported it, the program would be asked to exit twice.
  PostMessageW(HWND_BROADCAST, exit, 0, 0);
  host.ProcessPendingMessages();
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"exit"})) << "the broadcast reaches the main window once";
  host.Attach(nullptr);
}

std::wstring MenuText(HMENU menu, UINT position) {
  // Zeroed, so that an item that does not exist gives an empty text. Captions longer than 127
  // characters would be cut.
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return text;
}

TEST(Win32WindowHostWindow, TrayMenuHoldsTheSubmenusAndReportsPicks) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form form = FormWith({});
  RecordingEvents events(form);
  host.Attach(&events);
  // Each entry is a caption and whether it is checked. The lists are kept by the host and used
  // when the menu is next built; a menu that already exists does not follow them.
  host.SetTrayMenu(TraySubmenu::kLanguage, {{u"English", true}, {u"Deutsch", false}, {u"中文", false}});
  host.SetTrayMenu(TraySubmenu::kSkin, {{u"Graphite", false}, {u"Porcelain", true}});

  win32::MenuHandle menu = host.BuildTrayMenu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(GetMenuItemCount(menu.get()), 3);
  EXPECT_EQ(MenuText(menu.get(), 0), L"Language");
  EXPECT_EQ(MenuText(menu.get(), 1), L"Skin");
  EXPECT_EQ(MenuText(menu.get(), 2), L"Close");
  EXPECT_EQ(GetMenuItemID(menu.get(), 2), Win32WindowHost::kCloseCommand);
  struct Expected {
    int submenu;
    std::vector<std::wstring> captions;
    std::vector<bool> checked;
  };
  const Expected expected[] = {{0, {L"English", L"Deutsch", L"中文"}, {true, false, false}},
                               {1, {L"Graphite", L"Porcelain"}, {false, true}}};
  for (const Expected& e : expected) {
    // Submenus belong to the menu they hang in and go away with it, so these handles are not
    // released here and must not be used after menu is replaced.
    HMENU submenu = GetSubMenu(menu.get(), e.submenu);
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(GetMenuItemCount(submenu), static_cast<int>(e.captions.size()));
    for (UINT i = 0; i < e.captions.size(); ++i) {
      EXPECT_EQ(MenuText(submenu, i), e.captions[i]);
      EXPECT_EQ((GetMenuState(submenu, i, MF_BYPOSITION) & MF_CHECKED) != 0, e.checked[i]) << i;
    }
  }

  // A pick arrives as the item's command.
  HWND main = host.mainWindow();
  // Read back from the built menu rather than computed, so the test follows the path of a real
  // pick: the command carried by the item has to lead back to its index.
  const UINT languageSecond = GetMenuItemID(GetSubMenu(menu.get(), 0), 1);
  const UINT skinFirst = GetMenuItemID(GetSubMenu(menu.get(), 1), 0);
  // The last two commands lie just past the lists: there are three languages (0 to 2) and two
  // skins (0 and 1). They have to be ignored, so three lines are expected for five commands.
  for (UINT command : {languageSecond, skinFirst, Win32WindowHost::kCloseCommand,
                       Win32WindowHost::kLanguageCommandBase + 3, Win32WindowHost::kSkinCommandBase + 2}) {
    SendMessageW(main, WM_COMMAND, command, 0);
  }
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"language 1", "skin 0", "close menu"}));

  // A submenu without items is a plain item.
  host.SetTrayMenu(TraySubmenu::kSkin, {});
  // The assignment destroys the earlier menu together with its submenus.
  menu = host.BuildTrayMenu();
  EXPECT_EQ(GetSubMenu(menu.get(), 1), nullptr);
  EXPECT_EQ(MenuText(menu.get(), 1), L"Skin");

  // The window's language captions the menu's own items.
  host.SetTrayMenu(TraySubmenu::kSkin, {{u"Graphite", true}});
  // In the order of the menu's own items: languages, skins, close. The captions inside the
  // submenus come from the lists and stay as they are, and the close item keeps its command.
  host.SetTrayMenuCaptions({u"Sprache", u"Design", u"Beenden"});
  menu = host.BuildTrayMenu();
  ASSERT_EQ(GetMenuItemCount(menu.get()), 3);
  EXPECT_EQ(MenuText(menu.get(), 0), L"Sprache");
  EXPECT_EQ(MenuText(menu.get(), 1), L"Design");
  EXPECT_EQ(MenuText(menu.get(), 2), L"Beenden");
  EXPECT_EQ(MenuText(GetSubMenu(menu.get(), 1), 0), L"Graphite");
  EXPECT_EQ(GetMenuItemID(menu.get(), 2), Win32WindowHost::kCloseCommand);
  host.Attach(nullptr);
}

TEST(Win32WindowHostWindow, TrayMinimiseAndRestoreMoveBothWindows) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  HWND application = host.applicationWindow();
  // Sent to the tray before the loop ran, as at start-up: never on the
  // screen, and left as a trip to the tray leaves it.
  ASSERT_TRUE(host.ShowMainWindow());
  host.HideToTray();
  // Carries out what ShowMainWindow left for the loop. HideToTray came later and has to win, so
  // the window must not flash up here.
  DispatchPending();
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_FALSE(IsWindowVisible(application));
  EXPECT_TRUE(IsIconic(application));

  // The tray icon's double click.
  SendMessageW(main, Win32WindowHost::kTrayMessage, 1, WM_LBUTTONDBLCLK);
  // The tray message carries the mouse event in its last parameter. It is sent, so the restoring
  // is complete when the call returns and the windows can be checked without running the loop.
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_TRUE(IsWindowVisible(application));
  EXPECT_FALSE(IsIconic(application));

  // Sent to the tray from the screen.
  host.HideToTray();
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_FALSE(IsWindowVisible(application));
  EXPECT_TRUE(IsIconic(application));

  // The tray icon's double click.
  SendMessageW(main, Win32WindowHost::kTrayMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_TRUE(IsWindowVisible(application));
  EXPECT_FALSE(IsIconic(application));

  // Minimised the ordinary way: the task-bar button stays.
  host.Minimize();
  // The difference from the tray: the application window, which stands for the program on the task
  // bar, is minimised but stays visible, while the main window disappears from the screen in both
  // cases.
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_TRUE(IsWindowVisible(application));
  EXPECT_TRUE(IsIconic(application));

  // Restored from the task bar.
  SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
  // The command went to the application window, and the main window has to come back with it.
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_FALSE(IsIconic(application));
}

TEST(Win32WindowHostWindow, ASecondCopyRaisesTheFirstFromTheTray) {
  const std::u16string title = Unique(u"Aurivo first copy ");
  Win32WindowHost first(Instance());
  REQUIRE_WINDOW(first);
  first.SetApplicationTitle(title);
  ASSERT_TRUE(first.ShowMainWindow());
  first.HideToTray();
  ASSERT_TRUE(IsIconic(first.applicationWindow()));

  Win32WindowHost second(Instance());
  // The second copy starts out with the same title as the first. The search goes by title, so it
  // has to get its own window out of the way before it looks.
  second.SetApplicationTitle(title);
  EXPECT_TRUE(second.RaiseFirstCopy(title));
  // The second copy cleared its own title; the first is back on screen.
  EXPECT_EQ(GetWindowTextLengthW(second.applicationWindow()), 0);
  EXPECT_FALSE(IsIconic(first.applicationWindow()));
  EXPECT_TRUE(IsWindowVisible(first.applicationWindow()));
  EXPECT_TRUE(IsWindowVisible(first.mainWindow()));
  EXPECT_FALSE(IsWindowVisible(second.mainWindow()));

  // Without a match the answer is false, which tells the program that it is the first copy.
  EXPECT_FALSE(second.RaiseFirstCopy(Unique(u"Aurivo no such copy ")));
}

TEST(Win32WindowHostWindow, ACopyNeverRaisesItself) {
  // Its own application window has the empty title after the search
  // cleared it; it is not taken for another copy's.
  Win32WindowHost alone(Instance());
  REQUIRE_WINDOW(alone);
  // Brings about the state after the search cleared the title, so that the window and the title
  // searched for match exactly.
  alone.SetApplicationTitle(u"");
  EXPECT_FALSE(alone.RaiseFirstCopy(u""));
}

// Ends the loop on the third timer tick.
class ClosingEvents : public RecordingEvents {
 public:
  ClosingEvents(Form& form, WindowHost& host) : RecordingEvents(form), host_(host) {}
  void TimerTimer() override {
    // Logs the tick first, since the count checked next includes the current one.
    RecordingEvents::TimerTimer();
    // Counts lines in the log, which equals ticks as long as nothing else is recorded. The test
    // for equality makes the close request go out once, even if another tick were to follow.
    if (log.size() == 3) host_.CloseWindow();
  }

 private:
  WindowHost& host_;
};

TEST(Win32WindowHostWindow, TheLoopRunsTheArmedTimerUntilTheWindowCloses) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form form = FormWith({});
  ClosingEvents events(form, host);
  host.Attach(&events);
  host.SetTimerArmed(true);
  // Should the timer never tick, a thread timer ends the loop instead of
  // leaving the test hanging; the count below then fails.
  const UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  // Returns when the message loop ends, and 0 is its exit code. The timer was armed before the
  // call, because afterwards just the events could do it.
  EXPECT_EQ(host.Run(), 0);
  // Left running, the watchdog could later post a quit message into the loop of another test.
  KillTimer(nullptr, watchdog);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"tick", "tick", "tick"}));
  // The window outlives the loop, for the destroy event; the timer does not.
  EXPECT_TRUE(IsWindow(host.mainWindow()));
  // KillTimer fails when there is no such timer, which shows that the host removed it when the
  // window closed.
  EXPECT_FALSE(KillTimer(host.mainWindow(), Win32WindowHost::kTimerId));
  host.Attach(nullptr);
}

// The host keeps a system timer exactly while the timer is armed; KillTimer
// answers whether one exists (and takes it away, so the host is told the
// same again after each look).
TEST(Win32WindowHostWindow, KeepsASystemTimerOnlyWhileArmed) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  const auto systemTimer = [&] {
    const bool existed = KillTimer(main, Win32WindowHost::kTimerId) != FALSE;
    // The timer was just removed behind the host's back. Telling the host that it is disarmed
    // brings the two back in step, so that the next arming really creates a timer.
    host.SetTimerArmed(false);
    return existed;
  };
  EXPECT_FALSE(systemTimer()) << "a new host has its timer disarmed";
  host.SetTimerArmed(true);
  EXPECT_TRUE(systemTimer());
  // Arming twice must leave the timer running, neither switching it off nor failing on the second
  // call.
  host.SetTimerArmed(true);
  host.SetTimerArmed(true);
  EXPECT_TRUE(systemTimer());
  host.SetTimerArmed(true);
  host.SetTimerArmed(false);
  EXPECT_FALSE(systemTimer());
}

// Inspects and closes the About window from inside its modal loop, on the
// first pointer message.
class AboutInspector : public RecordingEvents {
 public:
  AboutInspector(Form& form, HWND main) : RecordingEvents(form), main_(main) {}
  // Called from inside ShowAboutWindow, which does not return until the window is closed. It is
  // therefore the one place where the test can look at the open window.
  void HandleAppMessage(PointerMessage) override {
    HWND about = FindWindowW(L"TAboutForm", nullptr);
    // The message may arrive while there is no About window, and further ones may follow before it
    // closes; the first sight of the window is the one that is recorded.
    if (about == nullptr || seen) return;
    seen = true;
    mainEnabled = IsWindowEnabled(main_) != FALSE;
    visible = IsWindowVisible(about) != FALSE;
    GetClientRect(about, &client);
    GetWindowRect(about, &frame);
    wchar_t text[64] = {};
    GetWindowTextW(about, text, 64);
    caption = text;
    // Posted, not sent: the window is then closed by the modal loop in its own time and not while
    // this handler is still running inside it.
    PostMessageW(about, WM_CLOSE, 0, 0);
  }
  bool seen = false;
  // Starts at the value the test rejects, so an inspection that did not take place cannot pass for
  // a disabled main window.
  bool mainEnabled = true;
  bool visible = false;
  RECT client{};
  RECT frame{};
  std::wstring caption;

 private:
  HWND main_;
};

TEST(Win32WindowHostWindow, AboutWindowIsModalAndClosesWithItsFrame) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form mainForm = FormWith({});
  AboutInspector inspector(mainForm, host.mainWindow());
  host.Attach(&inspector);
  Form about = BuildAboutForm();
  about.Caption = u"About Aurivo";
  // Queued in advance, because ShowAboutWindow blocks. Its loop picks the message up and so wakes
  // the inspector, which closes the window; without it nothing would end the loop.
  PostMessageW(host.mainWindow(), WM_MOUSEMOVE, 0, 0);
  host.ShowAboutWindow(about);

  ASSERT_TRUE(inspector.seen);
  EXPECT_FALSE(inspector.mainEnabled);
  EXPECT_TRUE(inspector.visible);
  EXPECT_EQ(inspector.caption, L"About Aurivo");
  EXPECT_EQ(inspector.client.right, 479);
  EXPECT_EQ(inspector.client.bottom, 89);
  RECT main{};
  GetWindowRect(host.mainWindow(), &main);
  // Compares twice the centre of both windows, which avoids halves. A frame 485 wide over a main
  // window from 100 to 900 starts at 257 and ends at 742: 999 against 1000, so centring in whole
  // pixels may be off by 1.
  EXPECT_LE(std::abs((inspector.frame.left + inspector.frame.right) - (main.left + main.right)), 1);
  EXPECT_LE(std::abs((inspector.frame.top + inspector.frame.bottom) - (main.top + main.bottom)), 1);
  // Closed, and the main window takes input again.
  EXPECT_EQ(FindWindowW(L"TAboutForm", nullptr), nullptr);
  EXPECT_TRUE(IsWindowEnabled(host.mainWindow()));
  host.Attach(nullptr);
}

// Presses keys on the About window from inside its modal loop, one a
// pointer message, noting each time whether the window was still open.
class AboutKeyPresser : public RecordingEvents {
 public:
  AboutKeyPresser(Form& form, HWND main, std::vector<WPARAM> keys)
      : RecordingEvents(form), main_(main), keys_(std::move(keys)) {}
  void HandleAppMessage(PointerMessage message) override {
    // The chain below runs on move messages; other pointer messages must not advance it.
    if (message != PointerMessage::kMove) return;
    HWND about = FindWindowW(L"TAboutForm", nullptr);
    // The last move is still waiting when Escape has closed the window; it ends here and adds no
    // entry.
    if (about == nullptr) return;
    // Recorded before the next key goes out, so each entry tells whether the keys so far have left
    // the window open.
    openBeforeKey.push_back(IsWindowVisible(about) != FALSE);
    if (pressed == keys_.size()) {
      PostMessageW(about, WM_CLOSE, 0, 0);  // still open after every key: the test ends all the same
      return;
    }
    // Posted messages are handled in order: the key reaches the About window before the next move
    // asks whether that window still exists. The main window is disabled meanwhile, but that
    // blocks user input and not posted messages.
    PostMessageW(about, WM_KEYDOWN, keys_[pressed++], 0);
    PostMessageW(main_, WM_MOUSEMOVE, 0, 0);  // the next step
  }
  std::size_t pressed = 0;
  std::vector<bool> openBeforeKey;

 private:
  HWND main_;
  std::vector<WPARAM> keys_;
};

TEST(Win32WindowHostWindow, EscapeClosesTheAboutWindowAndOtherKeysDoNot) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  Form mainForm = FormWith({});
  AboutKeyPresser presser(mainForm, host.mainWindow(), {VK_RETURN, 'A', VK_SPACE, VK_ESCAPE});
  host.Attach(&presser);
  Form about = BuildAboutForm();
  PostMessageW(host.mainWindow(), WM_MOUSEMOVE, 0, 0);
  host.ShowAboutWindow(about);

  // Open before each key: Enter, A and Space left it open; Escape closed it.
  EXPECT_EQ(presser.pressed, 4u);
  // Four entries, one a key. Had Enter, A or Space closed the window the list would be shorter,
  // and had Escape left it open a fifth entry would follow.
  EXPECT_EQ(presser.openBeforeKey, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(FindWindowW(L"TAboutForm", nullptr), nullptr);
  EXPECT_TRUE(IsWindowEnabled(host.mainWindow()));
  host.Attach(nullptr);
}

TEST(Win32WindowHostWindow, CursorPositionIsTheSystems) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  ASSERT_TRUE(SetCursorPos(100, 120));
  POINT system{};
  GetCursorPos(&system);
  // Compared with what the system reports and then with the point that was set, so a cursor that
  // could not be moved there does not go unnoticed.
  EXPECT_EQ(host.CursorPos(), (ScreenPoint{system.x, system.y}));
  EXPECT_EQ(host.CursorPos(), (ScreenPoint{100, 120}));
}

// ---- Denser screens ----

// The model's pixels on the screen and back, at the densities Windows
// offers: every model pixel covers at least one screen pixel, neighbours
// meet, and every screen pixel lies in exactly one model pixel.
TEST(Win32Density, ModelAndScreenPixelsMapBothWays) {
  for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
    // At 144 DPI model pixel 2 starts at screen pixel 3 and model pixel 3 at 5, since 4.5 is
    // rounded up. Screen pixels 3 and 4 therefore both belong to model pixel 2, and ToModel(4) has
    // to give 2, where plain rounding of 4 / 1.5 would give 3.
    const win32::DeviceScale scale(dpi);
    // Starts below zero because positions to the left of or above the window, or on a second
    // screen, are negative; a conversion that truncates towards zero would fail there.
    for (int v = -40; v <= 900; ++v) {
      ASSERT_EQ(scale.ToModel(scale.ToDevice(v)), v) << dpi << " dpi, " << v;
      ASSERT_GT(scale.ToDevice(v + 1), scale.ToDevice(v)) << dpi << " dpi, " << v;
    }
    for (int p = -60; p <= 1800; ++p) {
      const int v = scale.ToModel(p);
      ASSERT_TRUE(scale.ToDevice(v) <= p && p < scale.ToDevice(v + 1)) << dpi << " dpi, screen pixel " << p;
    }
    EXPECT_EQ(scale.ToDevice(800), static_cast<int>(std::lround(800 * dpi / 96.0)));
    EXPECT_EQ(scale.ToDevice(500), static_cast<int>(std::lround(500 * dpi / 96.0)));
  }
  // Font heights round halves down: text stays within boxes laid out at
  // 96 DPI.
  EXPECT_EQ(win32::DeviceScale(144).FontHeight(-11), -16);
  // Halves go towards zero whatever the sign: 11 * 1.5 = 16.5 becomes 16, for -11 and 11 alike.
  // -12 gives exactly -18, and -13 * 1.25 = -16.25 is rounded to -16 as usual.
  EXPECT_EQ(win32::DeviceScale(144).FontHeight(-12), -18);
  EXPECT_EQ(win32::DeviceScale(120).FontHeight(-13), -16);
  EXPECT_EQ(win32::DeviceScale(192).FontHeight(-11), -22);
  EXPECT_EQ(win32::DeviceScale(144).FontHeight(11), 16);
  // Falling back to 96 keeps the scale at 1, so a density that could not be read neither shrinks
  // the window to nothing nor mirrors it.
  EXPECT_EQ(win32::DeviceScale(0).dpi(), 96) << "a density no screen has";
  EXPECT_EQ(win32::DeviceScale(-192).dpi(), 96);
}

// 2 x 1: red, green; its double-density twin 4 x 2: columns red, red,
// blue, blue (so a pixel drawn from the twin is told from one enlarged
// from the 1x picture).
std::shared_ptr<Picture> PairPicture() {
  auto picture = std::make_shared<Picture>();
  picture->width = 2;
  picture->height = 1;
  picture->rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  return picture;
}
std::shared_ptr<Picture> PairPicture2x() {
  auto picture = std::make_shared<Picture>();
  picture->width = 4;
  picture->height = 2;
  const std::vector<std::uint8_t> row = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  picture->rgba = row;
  // Appends from the separate row and not from the picture's own bytes, because a vector must not
  // be given a range of itself to insert.
  picture->rgba.insert(picture->rgba.end(), row.begin(), row.end());
  return picture;
}
Control WithTwin(Control control, std::shared_ptr<const Picture> twin) {
  control.picture2x = std::move(twin);
  return control;
}

struct ScaledRenderCase {
  const char* name;
  // The controls below are given in model pixels and the probes in screen pixels at this density.
  int dpi;
  std::vector<Control> controls;
  std::vector<Probe> probes;
  int tolerance = 0;
};

// The 2 x 1 control at (10, 10) becomes columns 20 to 23 and rows 20 to 21 at 192 DPI. At 144 DPI
// it becomes columns 15 to 17, because its edges 10 and 12 land on 15 and 18. The probes next to
// these boxes check that nothing is drawn beyond them.
TEST(Win32Density, PicturesAreDrawnFromACopyMadeForTheScale) {
  // Reducing four columns to three makes each result cover 1 1/3 of them. The middle one takes 2/3
  // of the second column, red, and 2/3 of the third, blue, which gives 128, 0, 128. Enlarged
  // without a twin, the second screen pixel has its centre a quarter of the way from red to green:
  // 255 * 3/4 = 191 and 255 / 4 = 64. The third mirrors it.
  const ScaledRenderCase cases[] = {
      {"at 2x the double-density picture, pixel for pixel",
       192,
       {WithTwin(Image(10, 10, 2, 1, PairPicture()), PairPicture2x())},
       {{19, 20, kBackground},
        {20, 20, kRed},
        {21, 21, kRed},
        {22, 20, RGB(0, 0, 255)},
        {23, 21, RGB(0, 0, 255)},
        {24, 20, kBackground},
        {20, 22, kBackground}}},
      {"at 1.5x the double-density picture reduced by area: the middle pixel half of each",
       144,
       {WithTwin(Image(10, 10, 2, 1, PairPicture()), PairPicture2x())},
       {{15, 15, kRed}, {16, 15, RGB(128, 0, 128)}, {17, 15, RGB(0, 0, 255)}, {18, 15, kBackground}},
       1},
      {"at 2x without a twin the 1x picture enlarged smoothly, not repeated",
       192,
       {Image(10, 10, 2, 1, PairPicture())},
       {{20, 20, kRed}, {21, 20, RGB(191, 64, 0)}, {22, 20, RGB(64, 191, 0)}, {23, 21, kGreen}, {24, 20, kBackground}},
       1},
      {"at 1x the 1x picture, whatever the twin",
       96,
       {WithTwin(Image(10, 10, 2, 1, PairPicture()), PairPicture2x())},
       {{10, 10, kRed}, {11, 10, kGreen}, {12, 10, kBackground}}},
      {"a transparent control keys its bottom-left colour before enlarging",
       192,
       {Transparent(Image(10, 10, 2, 2, CheckerPicture()))},
       {{20, 20, kWhite}, {23, 20, kBackground}, {20, 23, kBackground}, {23, 23, kWhite}}},
      {"stretched pictures and bevels fill their scaled boxes",
       144,
       {Stretched(Image(3, 3, 3, 3, SolidPicture(1, 1, 255, 0, 0))),
        OfKind(Image(10, 3, 4, 4, nullptr), ControlKind::kBevel)},
       {{4, 4, kBackground},
        {5, 5, kRed},
        {8, 8, kRed},
        {9, 9, kBackground},
        {20, 5, GetSysColor(COLOR_BTNSHADOW)},
        {20, 10, GetSysColor(COLOR_BTNSHADOW)},
        {19, 5, kBackground},
        {21, 5, kBackground},
        {20, 11, kBackground}}},
  };
  for (const ScaledRenderCase& c : cases) {
    Canvas canvas(80, 80);
    Form form = FormWith(c.controls);
    // The scale applies to the edges of a box. At 144 DPI the stretched picture from 3 to 6 covers
    // screen pixels 5 to 8. The bevel from 10 to 14 ends at 21, so its line lies in column 20, and
    // its rows 3 to 7 become 5 to 10. The line stays one pixel wide there.
    RenderForm(form, canvas.dc(), win32::DeviceScale(c.dpi));
    for (const Probe& probe : c.probes) {
      const COLORREF actual = canvas.Pixel(probe.x, probe.y);
      EXPECT_TRUE(Near(actual, probe.expected, c.tolerance))
          << c.name << " at (" << probe.x << ", " << probe.y << "): " << Hex(actual) << " instead of "
          << Hex(probe.expected);
    }
  }
}

TEST(Win32Density, ARendererRedrawsWhenTheTwinOrTheScaleChanges) {
  FormRenderer renderer;
  Form form = FormWith({Image(10, 10, 2, 1, PairPicture())});
  // The renderer is shared by all calls while the canvas is new each time, so a wrong pixel can
  // come just from something the renderer kept. Screen pixel (23, 20) tells the sources apart at
  // 192 DPI: green from the enlarged picture, blue from the twin.
  auto pixelAt = [&](int dpi, int x, int y) {
    Canvas canvas(80, 80);
    renderer.Render(form, canvas.dc(), win32::DeviceScale(dpi));
    return canvas.Pixel(x, y);
  };
  EXPECT_EQ(pixelAt(192, 23, 20), kGreen);
  form.controls[0].picture2x = PairPicture2x();
  EXPECT_EQ(pixelAt(192, 23, 20), RGB(0, 0, 255)) << "the twin arrived";
  // Both the scale and the source change here, although the form itself was not touched since the
  // last call.
  EXPECT_EQ(pixelAt(96, 11, 10), kGreen) << "back at 1x";
  form.controls[0].picture2x = nullptr;
  EXPECT_EQ(pixelAt(192, 23, 20), kGreen) << "the twin went";
}

// A WM_DPICHANGED as the system sends it when the window moves to a screen
// of that density.
void MoveToScreenOf(HWND window, int dpi) {
  // Multiplied before dividing, so 800 * 144 / 96 gives exactly 1200. The window has no frame, so
  // the suggested window size is the client size as well.
  RECT suggested{30, 40, 30 + 800 * dpi / 96, 40 + 500 * dpi / 96};
  // Both halves of the first parameter carry the density, one for each axis. The rectangle is a
  // local variable, which works because SendMessageW returns after the message has been handled.
  SendMessageW(window, 0x02E0, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

TEST(Win32Density, TheWindowItsOutlineAndItsTextFollowTheScreensDensity) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  host.SetClientSize(800, 500);
  // Rounded corners, and below two boxes that meet at x = 3.
  const std::vector<RegionRect> outline = {{4, 0, 796, 1},     {2, 1, 798, 2},   {0, 2, 800, 440},
                                           {2, 440, 798, 442}, {0, 460, 3, 463}, {3, 460, 7, 463}};
  host.SetWindowRegion(outline);
  // Measured before the density changes; the later results are compared with it in model pixels.
  const TextExtent at96 = host.MeasureText(kText, u"Current Sound", 0);
  struct Case {
    int dpi;
    int width, height;
    RECT meeting;  // the two meeting boxes as one
  };
  // At 144 DPI the edges 3 and 7 become 5 and 11, and 460 and 463 become 690 and 695 (694.5
  // rounded up). The shared edge is turned into the same 5 for both boxes, so they still meet. The
  // last case returns to 96 DPI, which has to restore the original sizes exactly: scaling must
  // start from the model and not from the size before.
  for (const Case& c : {Case{144, 1200, 750, {0, 690, 11, 695}}, Case{192, 1600, 1000, {0, 920, 14, 926}},
                        Case{120, 1000, 625, {0, 575, 9, 579}}, Case{96, 800, 500, {0, 460, 7, 463}}}) {
    MoveToScreenOf(main, c.dpi);
    EXPECT_EQ(host.scale().dpi(), c.dpi);
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, c.width) << c.dpi << " dpi";
    EXPECT_EQ(client.bottom, c.height) << c.dpi << " dpi";
    RECT window{};
    GetWindowRect(main, &window);
    EXPECT_EQ(window.left, 30) << "the suggested place";
    EXPECT_EQ(window.top, 40);
    // The outline scaled edge by edge: the same as each box scaled, and
    // boxes that meet still meet.
    const win32::DeviceScale scale(c.dpi);
    std::vector<RegionRect> scaled;
    for (const RegionRect& r : outline) {
      scaled.push_back(
          {scale.ToDevice(r.left), scale.ToDevice(r.top), scale.ToDevice(r.right), scale.ToDevice(r.bottom)});
    }
    win32::GdiObject<HRGN> actual(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(main, actual.get()), ERROR);
    EXPECT_TRUE(EqualRgn(actual.get(), UnionOf(scaled).get())) << c.dpi << " dpi";
    win32::GdiObject<HRGN> meeting(CreateRectRgnIndirect(&c.meeting));
    win32::GdiObject<HRGN> part(CreateRectRgn(0, 0, 0, 0));
    // If the outline covers the joined box completely, cutting the two gives that box again. A gap
    // of a single column between the parts would leave the result smaller.
    CombineRgn(part.get(), actual.get(), meeting.get(), RGN_AND);
    EXPECT_TRUE(EqualRgn(part.get(), meeting.get())) << c.dpi << " dpi: a gap where the boxes meet";
    // Text is measured as drawn and given back in model pixels: about the
    // 96-DPI size, never less than the drawn size over the scale.
    const TextExtent extent = host.MeasureText(kText, u"Current Sound", 0);
    // Hinted glyphs do not grow exactly with the scale, so the width may differ by a tenth and one
    // pixel more.
    EXPECT_NEAR(extent.width, at96.width, 1 + at96.width / 10) << c.dpi << " dpi";
    EXPECT_NEAR(extent.height, at96.height, 2) << c.dpi << " dpi";
    // The program goes on sizing its fonts as at 96 DPI after the move, since the window does the
    // scaling.
    EXPECT_EQ(host.ScreenPixelsPerInch(), 96);
  }
}

TEST(Win32Density, PointerPositionsLandOnTheModelPixelUnderThem) {
  Win32WindowHost host(Instance());
  REQUIRE_WINDOW(host);
  HWND main = host.mainWindow();
  // 0 the background picture, 1 a label over model pixels 10..29.
  Form form = FormWith({Image(0, 0, 100, 100, nullptr), Label(10, 10, 20, 20, u"x", kText)});
  RecordingEvents events(form);
  host.Attach(&events);
  struct Case {
    int dpi;
    int x;  // screen pixel of the client area, on both axes
    const char* expected;
  };
  // The label covers model pixels 10 to 29. At 192 DPI that is screen pixels 20 to 59, and at 144
  // DPI 15 to 44, since 30 * 1.5 = 45 is the first one beyond. Each pair of cases stands on the
  // two sides of an edge.
  const Case cases[] = {
      {192, 19, "down 0 right"}, {192, 20, "down 1 right"}, {192, 59, "down 1 right"}, {192, 60, "down 0 right"},
      {144, 14, "down 0 right"}, {144, 15, "down 1 right"}, {144, 44, "down 1 right"}, {144, 45, "down 0 right"},
  };
  for (const Case& c : cases) {
    MoveToScreenOf(main, c.dpi);
    // The right button does not pass the hook, so a press leaves exactly one line to compare.
    PostMessageW(main, WM_RBUTTONDOWN, 0, MAKELPARAM(c.x, c.x));
    host.ProcessPendingMessages();
    EXPECT_EQ(events.Take(), std::vector<std::string>{c.expected}) << c.dpi << " dpi at " << c.x;
  }
  // The cursor in model pixels, and the client point of the position just
  // read exactly the model pixel under it.
  MoveToScreenOf(main, 192);
  POINT origin{};
  ClientToScreen(main, &origin);
  // Even and odd offsets, because two screen pixels share one model pixel. With the window at
  // screen column 30, offset 41 puts the cursor at 71, which is model pixel 35; the window starts
  // at 15, so the client point is 20, the same as 41 / 2 in whole numbers.
  for (int offset : {40, 41, 43}) {
    ASSERT_TRUE(SetCursorPos(origin.x + offset, origin.y + offset + 2));
    const ScreenPoint cursor = host.CursorPos();
    EXPECT_EQ(cursor, (ScreenPoint{win32::DeviceScale(192).ToModel(origin.x + offset),
                                   win32::DeviceScale(192).ToModel(origin.y + offset + 2)}));
    EXPECT_EQ(host.ScreenToClient(cursor), (ScreenPoint{offset / 2, (offset + 2) / 2})) << offset;
  }
  host.Attach(nullptr);
}

}  // namespace
}  // namespace aurivo
