// Drawing the form model with double-buffered GDI: the renderer with its
// caches of converted pictures and fonts, and scope guards for device
// contexts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/DeviceScale.h"
#include "platform/win32/Win32Handles.h"
#include "ui/Form.h"

namespace aurivo {

// A colour of the form model as GDI takes it: plain colours as they are,
// system colours (0xFF0000nn) through GetSysColor.
COLORREF ToColorRef(Color color);

// A control's box in client coordinates.
inline RECT ControlRect(const Control& control) {
  return RECT{control.Left, control.Top, control.Left + control.Width, control.Top + control.Height};
}

// Fills rect with one colour.
void FillSolid(HDC dc, const RECT& rect, COLORREF color);

// A window's device context for the duration of a scope.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for the duration of a scope.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The device context's state saved for the duration of a scope.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDc() {
    if (saved_ != 0) RestoreDC(dc_, saved_);
  }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// GDI fonts for the form model's fonts, made once each and kept; drawing
// and measuring take their fonts from the same cache.
class FontCache {
 public:
  HFONT Get(const FontSpec& wanted);

 private:
  struct Entry {
    FontSpec key;  // its colour plays no part
    win32::GdiObject<HFONT> font;
  };
  std::vector<Entry> entries_;
};

// Draws a form model on a device context in client coordinates: the
// form's background colour over its client area, then every visible
// control in component order; with an area, only the controls that reach
// into it (the caller clips to it).
//
// - Pictures are drawn with their per-pixel alpha, at their natural size
//   from the control's top-left corner (clipped to the control), or
//   stretched to the control's size. A transparent control whose picture
//   has no transparent pixel at all (a bitmap) takes the colour of the
//   picture's bottom-left pixel as its transparent colour, as the class
//   library does for bitmaps. A picture control without a picture draws
//   nothing.
// - Labels draw their caption in their font and colour, aligned and word
//   wrapped as set, "&" marking hot keys, over whatever lies below (no
//   label fills its box: the skin's pictures are the window's surface); a
//   disabled one draws its text embossed in the button highlight and
//   shadow colours.
// - Bevels are one line in the button-shadow colour on their right edge.
// - The check box and the list controls draw a plain box of their kind.
//
// Converted pictures and fonts are kept between calls.
//
// On a denser screen (a scale other than 1) every box is mapped to the
// screen with the scale's rounding, fonts are made scale times as high,
// and pictures are drawn from a copy made for the scale: the control's
// double-density picture as it is at twice the density, reduced by area
// averaging between 1x and 2x; without one, the picture enlarged with
// bilinear filtering. Each copy is made once per picture and scale.
class FormRenderer {
 public:
  void Render(const Form& form, HDC dc, win32::DeviceScale scale = {});
  // area is in screen pixels, as the scale maps the form.
  void Render(const Form& form, HDC dc, const RECT& area, win32::DeviceScale scale = {});
  FontCache& fonts() { return fonts_; }

 private:
  struct CachedPicture {
    std::weak_ptr<const Picture> source;
    std::weak_ptr<const Picture> source2x;  // the double-density picture it was made from, if any
    bool from2x = false;                    // made from the double-density picture
    int width = 0;                          // the copy's size in screen pixels
    int height = 0;
    bool opaque = true;  // no pixel with alpha below 255
    win32::GdiObject<HBITMAP> premultiplied;
    win32::GdiObject<HBITMAP> keyed;  // opaque pictures: the bottom-left colour see-through, once drawn so
  };

  CachedPicture* Prepare(const Control& control, win32::DeviceScale scale);
  HBITMAP Keyed(CachedPicture& cached, const Picture& source);
  void DrawPicture(const Control& control, HDC dc, HDC source, win32::DeviceScale scale);
  void UseFont(HDC dc, HFONT font);
  void DrawLabel(const Control& control, HDC dc, win32::DeviceScale scale);
  void DrawCheckBox(const Form& form, const Control& control, HDC dc, win32::DeviceScale scale);
  void DrawList(const Control& control, HDC dc, win32::DeviceScale scale);

  // Declared before the DC the pictures are selected into, so they go
  // after it. Keyed by the picture and the density it was made for.
  std::map<std::pair<const Picture*, int>, CachedPicture> pictures_;
  FontCache fonts_;
  HFONT selectedFont_ = nullptr;  // the font the DC holds during a Render
  win32::MemoryDc source_;        // pictures are selected into it to draw
};

// Draws form on dc with a renderer of its own.
void RenderForm(const Form& form, HDC dc, win32::DeviceScale scale = {});

// A font of the form model as drawn at scale.
FontSpec ScaledFont(const FontSpec& font, win32::DeviceScale scale);

}  // namespace aurivo
