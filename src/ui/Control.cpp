/*
 * Keeps a control's size in step with its content. SetPicture and SetImageAutoSize size pictures,
 * falling back to the built-in size while none is loaded; SetLabelCaption and SetLabelFont store
 * their value, then AdjustLabelBounds measures the text through the host. None of them calls
 * MarkChanged, so that is left to the caller.
 */
#include "ui/Control.h"

#include <cstdint>

#include "ui/ValueRanges.h"

namespace aurivo {

std::u16string_view ClassName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kImage: return u"TImage";
    case ControlKind::kLabel: return u"TLabel";
    case ControlKind::kBevel: return u"TBevel";
    case ControlKind::kDirectoryList: return u"TDirectoryListBox";
    case ControlKind::kListBox: return u"TListBox";
    case ControlKind::kCheckBox: return u"TCheckBox";
  }
  return u"";
}

bool IsWindowed(ControlKind kind) {
  return kind == ControlKind::kDirectoryList || kind == ControlKind::kListBox || kind == ControlKind::kCheckBox;
}

int PictureWidth(const Control& image) { return image.picture ? image.picture->width : image.builtInWidth; }
int PictureHeight(const Control& image) { return image.picture ? image.picture->height : image.builtInHeight; }

void SetPicture(Control& image, std::shared_ptr<const Picture> picture, std::shared_ptr<const Picture> picture2x) {
  image.picture = std::move(picture);
  image.picture2x = std::move(picture2x);
  // Both sizes must be above zero, so a picture without a size leaves the control's old box in
  // place.
  if (image.AutoSize && PictureWidth(image) > 0 && PictureHeight(image) > 0) {
    image.Width = PictureWidth(image);
    image.Height = PictureHeight(image);
  }
}

void SetImageAutoSize(Control& image, bool autoSize) {
  if (image.AutoSize == autoSize) return;
  image.AutoSize = autoSize;
  if (autoSize) {
    image.Width = PictureWidth(image);
    image.Height = PictureHeight(image);
  }
}

void AdjustLabelBounds(Control& label, WindowHost& host) {
  if (!label.AutoSize) return;
  const std::u16string_view text = label.Caption.empty() ? std::u16string_view(u" ") : label.Caption;
  const TextExtent extent = host.MeasureText(label.Font, text, label.WordWrap ? label.Width : 0);
  // Runs before Width is overwritten, because the right edge is Left + Width: Left 100, Width 50
  // and text 30 wide give Left 120, and the edge stays at 150.
  if (label.Alignment == TextAlignment::kRight) {
    label.Left = SaturateToInt(std::int64_t{label.Left} + label.Width - extent.width);
  }
  label.Width = extent.width;
  label.Height = extent.height;
}

void SetLabelCaption(Control& label, std::u16string caption, WindowHost& host) {
  if (label.Caption == caption) return;
  label.Caption = std::move(caption);
  AdjustLabelBounds(label, host);
}

void SetLabelFont(Control& label, const FontSpec& font, WindowHost& host) {
  if (label.Font == font) return;
  label.Font = font;
  AdjustLabelBounds(label, host);
}

int FontHeightForSize(int points, int pixelsPerInch) {
  // Rounded to the nearest pixel, halves away from zero.
  const std::int64_t product = std::int64_t{points} * pixelsPerInch;
  // Integer division truncates towards zero, so the half (36 of 72) takes the product's sign: 8
  // points at 96 pixels per inch is 768, then 804 / 72 = 11, returned as -11.
  const std::int64_t rounded = product >= 0 ? (product + 36) / 72 : (product - 36) / 72;
  return SaturateToInt(-rounded);
}

}  // namespace aurivo
