// Drawing the form model with GDI.
#include "platform/win32/Win32FormRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/win32/PictureScaling.h"
#include "platform/win32/TopDownBitmap.h"
#include "platform/win32/WideApi.h"

namespace aurivo {

namespace {

// The class library's check box: a 13-pixel box, its caption 4 pixels on.
constexpr int kCheckBoxSize = 13;
constexpr int kCheckBoxTextOffset = 17;

}  // namespace

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  win32::GdiObject<HBRUSH> brush(CreateSolidBrush(color));
  if (brush) FillRect(dc, &rect, brush.get());
}

namespace {

void DrawTextIn(HDC dc, const std::u16string& text, RECT rect, UINT flags) {
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &rect, flags);
}

UINT AlignmentFlag(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::kLeft: return DT_LEFT;
    case TextAlignment::kRight: return DT_RIGHT;
    case TextAlignment::kCenter: return DT_CENTER;
  }
  return DT_LEFT;
}

}  // namespace

COLORREF ToColorRef(Color color) {
  if (color < 0) return GetSysColor(static_cast<int>(static_cast<std::uint32_t>(color) & 0xFFu));
  return static_cast<COLORREF>(color) & 0x00FFFFFFu;
}

// ---- Fonts ----

HFONT FontCache::Get(const FontSpec& wanted) {
  for (const Entry& entry : entries_) {
    if (entry.key.name == wanted.name && entry.key.height == wanted.height && entry.key.bold == wanted.bold &&
        entry.key.charset == wanted.charset) {
      return entry.font.get();
    }
  }
  LOGFONTW logical{};
  logical.lfHeight = wanted.height;
  logical.lfWeight = wanted.bold ? FW_BOLD : FW_NORMAL;
  logical.lfCharSet = static_cast<BYTE>(wanted.charset);
  logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logical.lfQuality = DEFAULT_QUALITY;
  logical.lfPitchAndFamily = DEFAULT_PITCH;
  const std::size_t length = std::min<std::size_t>(wanted.name.size(), LF_FACESIZE - 1);
  std::memcpy(logical.lfFaceName, wanted.name.data(), length * sizeof(wchar_t));
  Entry entry{wanted, win32::GdiObject<HFONT>(CreateFontIndirectW(&logical))};
  HFONT font = entry.font.get();
  entries_.push_back(std::move(entry));
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// ---- Drawing ----

FontSpec ScaledFont(const FontSpec& font, win32::DeviceScale scale) {
  FontSpec scaled = font;
  scaled.height = scale.FontHeight(font.height);
  return scaled;
}

namespace {

bool Usable(const Picture& picture) {
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  return picture.width > 0 && picture.height > 0 && picture.rgba.size() >= pixels * 4;
}

// A 32-bit bitmap of width x height and its pixels, or none.
win32::GdiObject<HBITMAP> NewBitmap(int width, int height, std::uint8_t*& bits) {
  const BITMAPINFO info = win32::TopDownBitmapInfo(width, height);
  void* memory = nullptr;
  win32::GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
  if (!bitmap || memory == nullptr) return {};
  GdiFlush();
  bits = static_cast<std::uint8_t*>(memory);
  return bitmap;
}

// Straight RGBA pixels as the bitmap takes them: blue, green, red, alpha in
// memory, colours premultiplied by alpha as AlphaBlend takes them; resized
// when the sizes differ.
void ToBitmapPixels(const std::uint8_t* rgba, int width, int height, int toWidth, int toHeight, std::uint8_t* out) {
  if (width != toWidth || height != toHeight) {
    win32::ResizeToPremultipliedBgra(rgba, width, height, toWidth, toHeight, out);
    return;
  }
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = &rgba[4 * i];
    const unsigned alpha = in[3];
    out[4 * i + 0] = static_cast<std::uint8_t>((in[2] * alpha + 127) / 255);
    out[4 * i + 1] = static_cast<std::uint8_t>((in[1] * alpha + 127) / 255);
    out[4 * i + 2] = static_cast<std::uint8_t>((in[0] * alpha + 127) / 255);
    out[4 * i + 3] = static_cast<std::uint8_t>(alpha);
  }
}

}  // namespace

FormRenderer::CachedPicture* FormRenderer::Prepare(const Control& control, win32::DeviceScale scale) {
  const std::shared_ptr<const Picture>& picture = control.picture;
  if (!Usable(*picture)) return nullptr;
  // At any density but 96 DPI the double-density picture, when the skin
  // has a usable one: drawn as it is at 2x, and less is lost resizing it
  // than enlarging the 1x picture.
  const std::shared_ptr<const Picture> twin =
      !scale.unit() && control.picture2x && Usable(*control.picture2x) ? control.picture2x : nullptr;
  const std::pair<const Picture*, int> key{picture.get(), scale.dpi()};
  auto found = pictures_.find(key);
  if (found != pictures_.end() && found->second.source.lock() == picture && found->second.from2x == (twin != nullptr) &&
      (twin == nullptr || found->second.source2x.lock() == twin)) {
    return &found->second;
  }

  const Picture& made = twin ? *twin : *picture;
  const int width = scale.ToDevice(picture->width);
  const int height = scale.ToDevice(picture->height);
  if (width <= 0 || height <= 0) return nullptr;
  std::uint8_t* bits = nullptr;
  win32::GdiObject<HBITMAP> bitmap = NewBitmap(width, height, bits);
  if (!bitmap) return nullptr;

  CachedPicture cached;
  const std::size_t madePixels = static_cast<std::size_t>(made.width) * static_cast<std::size_t>(made.height);
  for (std::size_t i = 0; i < madePixels && cached.opaque; ++i) cached.opaque = made.rgba[4 * i + 3] == 255;
  ToBitmapPixels(made.rgba.data(), made.width, made.height, width, height, bits);
  cached.source = picture;
  cached.source2x = twin;
  cached.from2x = twin != nullptr;
  cached.width = width;
  cached.height = height;
  cached.premultiplied = std::move(bitmap);

  CachedPicture& stored = pictures_[key];
  stored = std::move(cached);
  return &stored;
}

HBITMAP FormRenderer::Keyed(CachedPicture& cached, const Picture& source) {
  if (cached.keyed) return cached.keyed.get();
  // The same picture with the bottom-left pixel's colour see-through, made
  // the first time a transparent control draws it: most opaque pictures
  // are never drawn transparent, and each copy is as large as the picture.
  // The colour is keyed before any resizing, where it is still exact.
  std::uint8_t* keyedBits = nullptr;
  win32::GdiObject<HBITMAP> keyed = NewBitmap(cached.width, cached.height, keyedBits);
  if (!keyed) return nullptr;
  const std::size_t pixels = static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
  const std::uint8_t* key = &source.rgba[4 * (pixels - static_cast<std::size_t>(source.width))];
  std::vector<std::uint8_t> rgba(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = &source.rgba[4 * i];
    const bool see = in[0] == key[0] && in[1] == key[1] && in[2] == key[2];
    for (int c = 0; c < 3; ++c) rgba[4 * i + c] = see ? 0 : in[c];
    rgba[4 * i + 3] = see ? 0 : 255;
  }
  ToBitmapPixels(rgba.data(), source.width, source.height, cached.width, cached.height, keyedBits);
  cached.keyed = std::move(keyed);
  return cached.keyed.get();
}

void FormRenderer::DrawPicture(const Control& control, HDC dc, HDC source, win32::DeviceScale scale) {
  if (!control.picture) return;
  CachedPicture* cached = Prepare(control, scale);
  if (cached == nullptr) return;
  HBITMAP bitmap = cached->premultiplied.get();
  const Picture& made = cached->from2x ? *control.picture2x : *control.picture;
  const bool keyed = control.Transparent && cached->opaque && Keyed(*cached, made) != nullptr;
  if (keyed) bitmap = cached->keyed.get();

  const Picture& picture = *control.picture;
  const int left = scale.ToDevice(control.Left);
  const int top = scale.ToDevice(control.Top);
  int sourceWidth = cached->width;
  int sourceHeight = cached->height;
  int width = scale.ToDevice(control.Left + control.Width) - left;
  int height = scale.ToDevice(control.Top + control.Height) - top;
  if (!control.Stretch) {
    // Natural size from the top-left corner, cut at the control's edges.
    const int modelWidth = std::min(picture.width, control.Width);
    const int modelHeight = std::min(picture.height, control.Height);
    width = scale.ToDevice(control.Left + modelWidth) - left;
    height = scale.ToDevice(control.Top + modelHeight) - top;
    sourceWidth = std::min(cached->width, scale.ToDevice(modelWidth));
    sourceHeight = std::min(cached->height, scale.ToDevice(modelHeight));
  }
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  Selection selected(source, bitmap);
  if (cached->opaque && !keyed && width == sourceWidth && height == sourceHeight) {
    // Every pixel covers what lies below: a plain copy draws the same.
    BitBlt(dc, left, top, width, height, source, 0, 0, SRCCOPY);
    return;
  }
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiAlphaBlend(dc, left, top, width, height, source, 0, 0, sourceWidth, sourceHeight, blend);
}

void FormRenderer::UseFont(HDC dc, HFONT font) {
  // Only a different font is selected: under Wine's X11 driver every font
  // selection looks up the X resource database.
  if (font == selectedFont_) return;
  SelectObject(dc, font);
  selectedFont_ = font;
}

void FormRenderer::DrawLabel(const Control& control, HDC dc, win32::DeviceScale scale) {
  const RECT rect = scale.ToDevice(ControlRect(control));
  // No label fills its rectangle, opaque or not: the skin's pictures are
  // the window's surface, and the form's plain colour, which no skin
  // shows, would cut a pale box out of them.
  SetBkMode(dc, TRANSPARENT);
  UseFont(dc, fonts_.Get(ScaledFont(control.Font, scale)));
  // DrawText clips to the rectangle it is given.
  const UINT flags = DT_EXPANDTABS | (control.WordWrap ? DT_WORDBREAK : 0u) | AlignmentFlag(control.Alignment);
  if (control.Enabled) {
    SetTextColor(dc, ToColorRef(control.Font.color));
    DrawTextIn(dc, control.Caption, rect, flags);
    return;
  }
  // Disabled text, embossed; the shifted copy is cut at the label's box.
  SavedDc saved(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  RECT shifted = rect;
  const int shift = std::max(1, scale.ToDevice(1));
  OffsetRect(&shifted, shift, shift);
  SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawTextIn(dc, control.Caption, shifted, flags);
  SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  DrawTextIn(dc, control.Caption, rect, flags);
}

void FormRenderer::DrawCheckBox(const Form& form, const Control& control, HDC dc, win32::DeviceScale scale) {
  const RECT rect = scale.ToDevice(ControlRect(control));
  const int boxSize = scale.ToDevice(kCheckBoxSize);
  SavedDc saved(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  FillSolid(dc, rect, ToColorRef(form.BackgroundColor));
  RECT box{rect.left, rect.top + (rect.bottom - rect.top - boxSize) / 2, 0, 0};
  box.right = box.left + boxSize;
  box.bottom = box.top + boxSize;
  DrawFrameControl(dc, &box, DFC_BUTTON,
                   DFCS_BUTTONCHECK | (control.Checked ? DFCS_CHECKED : 0u) | (control.Enabled ? 0u : DFCS_INACTIVE));
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, fonts_.Get(ScaledFont(control.Font, scale)));
  SetTextColor(dc, control.Enabled ? ToColorRef(control.Font.color) : GetSysColor(COLOR_GRAYTEXT));
  RECT text = rect;
  text.left += scale.ToDevice(kCheckBoxTextOffset);
  DrawTextIn(dc, control.Caption, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void FormRenderer::DrawList(const Control& control, HDC dc, win32::DeviceScale scale) {
  RECT rect = scale.ToDevice(ControlRect(control));
  SavedDc saved(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  FillSolid(dc, rect, GetSysColor(COLOR_WINDOW));
  DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, fonts_.Get(ScaledFont(control.Font, scale)));
  SetTextColor(dc, ToColorRef(control.Font.color));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int lineHeight = std::max<int>(1, metrics.tmHeight);
  RECT line{rect.left + scale.ToDevice(2), rect.top, rect.right, rect.top + lineHeight};
  for (const std::u16string& item : control.Items) {
    if (line.top >= rect.bottom) break;
    DrawTextIn(dc, item, line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    OffsetRect(&line, 0, lineHeight);
  }
}

void FormRenderer::Render(const Form& form, HDC dc, win32::DeviceScale scale) {
  Render(form, dc, scale.ToDevice(RECT{0, 0, form.ClientWidth, form.ClientHeight}), scale);
}

void FormRenderer::Render(const Form& form, HDC dc, const RECT& area, win32::DeviceScale scale) {
  SavedDc saved(dc);
  selectedFont_ = nullptr;
  RECT fill{};
  const RECT client = scale.ToDevice(RECT{0, 0, form.ClientWidth, form.ClientHeight});
  if (IntersectRect(&fill, &client, &area)) FillSolid(dc, fill, ToColorRef(form.BackgroundColor));
  // One memory DC for the pictures, kept between calls: making a DC costs
  // the X11 driver a resource lookup every time.
  if (!source_) source_.reset(CreateCompatibleDC(nullptr));
  const win32::MemoryDc& source = source_;
  for (const Control& control : form.controls) {
    if (!control.Visible) continue;
    const RECT box = scale.ToDevice(ControlRect(control));
    RECT reach{};
    if (!IntersectRect(&reach, &box, &area)) continue;
    switch (control.kind) {
      case ControlKind::kImage:
        if (source) DrawPicture(control, dc, source.get(), scale);
        break;
      case ControlKind::kLabel: DrawLabel(control, dc, scale); break;
      case ControlKind::kBevel:
        if (control.Width > 0 && control.Height > 0) {
          const int x = control.Left + control.Width - 1;
          FillSolid(dc, scale.ToDevice(RECT{x, control.Top, x + 1, control.Top + control.Height}),
                    GetSysColor(COLOR_BTNSHADOW));
        }
        break;
      case ControlKind::kCheckBox: DrawCheckBox(form, control, dc, scale); break;
      case ControlKind::kDirectoryList:
      case ControlKind::kListBox: DrawList(control, dc, scale); break;
    }
  }
  // Pictures no control holds any more, and copies made for another
  // density (the window moved to another screen).
  std::erase_if(pictures_,
                [&](const auto& entry) { return entry.second.source.expired() || entry.first.second != scale.dpi(); });
}

void RenderForm(const Form& form, HDC dc, win32::DeviceScale scale) {
  FormRenderer renderer;
  renderer.Render(form, dc, scale);
}

}  // namespace aurivo
