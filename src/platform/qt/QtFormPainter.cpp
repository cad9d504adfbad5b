// Drawing the form model with QPainter.
#include "platform/qt/QtFormPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cstddef>

namespace aurivo {

namespace {

// The class library's check box: a 13-pixel box, its caption 4 pixels on.
constexpr int kCheckBoxSize = 13;
constexpr int kCheckBoxTextOffset = 17;

// Windows' default system colours, by index, as 0xRRGGBB.
constexpr std::array<std::uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
// Places in kSystemColors: 16, for example, is 0xA0A0A0 and 20 is 0xFFFFFF.
constexpr int kButtonShadow = 16;
constexpr int kGrayText = 17;
constexpr int kButtonHighlight = 20;
constexpr int kDarkShadow = 21;
constexpr int kLight = 22;

QColor SystemQColor(int index) { return ToQColor(SystemColor(index)); }

QRect ControlRect(const Control& control) { return QRect(control.Left, control.Top, control.Width, control.Height); }

}  // namespace

QColor ToQColor(Color color) {
  // A negative value names a system colour by its low byte: 0x80000010, negative as a signed
  // number, gives index 16 and so 0xA0A0A0. An index past the table, such as 255, gives black.
  if (color < 0) {
    const std::size_t index = static_cast<std::uint32_t>(color) & 0xFFu;
    const std::uint32_t rgb = index < kSystemColors.size() ? kSystemColors[index] : 0;
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
  }
  // Here red is the low byte and blue the third, the reverse of the table's order: 0x0000FF is
  // pure red.
  const auto value = static_cast<std::uint32_t>(color);
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

QString ToQString(std::u16string_view text) {
  // The length is passed along, so the view needs no terminating zero.
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// ---- Fonts ----

void InstallFontSubstitutes() {
  // Simplified Chinese faces first: the Chinese language file is written
  // in simplified characters.
  QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"),
                             {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                              QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")});
}

QFont QtFontCache::Get(const FontSpec& wanted) {
  // The colour is not compared, since a QFont carries none and the drawing code sets it on the
  // pen. Labels that differ only in colour share one font.
  for (const Entry& entry : entries_) {
    if (entry.key.name == wanted.name && entry.key.height == wanted.height && entry.key.bold == wanted.bold &&
        entry.key.charset == wanted.charset) {
      return entry.font;
    }
  }
  QFont font;
  // An empty name, or the literal text "(null)", leaves the application's default family in place.
  if (!wanted.name.empty() && wanted.name != u"(null)") font.setFamily(ToQString(wanted.name));
  font.setBold(wanted.bold);
  font.setStyleStrategy(QFont::PreferDefault);
  if (wanted.height < 0) {
    // A negative height is the pixel size itself: -12 gives 12 pixels.
    font.setPixelSize(-wanted.height);
  } else {
    // The whole cell, ascent and descent: the pixel size whose metrics
    // come closest to it (Windows' default when no height is given).
    const int cell = wanted.height > 0 ? wanted.height : 13;
    font.setPixelSize(cell);
    const int measured = std::max(1, QFontMetrics(font).height());
    // Scales the size by wanted over measured height, rounded to nearest. For a cell of 16 whose
    // font measures 19 at 16 pixels, (256 + 9) / 19 gives 13. The lower bounds of 1 prevent a
    // division by zero and a zero pixel size.
    font.setPixelSize(std::max(1, (cell * cell + measured / 2) / measured));
  }
  entries_.push_back(Entry{wanted, font});
  return entries_.back().font;
}

int LabelTextFlags(TextAlignment alignment, bool wordWrap) {
  // Without Qt::TextSingleLine, line breaks in a caption still start new lines even when word wrap
  // is off.
  int flags = Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;
  switch (alignment) {
    case TextAlignment::kLeft: flags |= Qt::AlignLeft; break;
    case TextAlignment::kRight: flags |= Qt::AlignRight; break;
    case TextAlignment::kCenter: flags |= Qt::AlignHCenter; break;
  }
  if (wordWrap) flags |= Qt::TextWordWrap;
  return flags;
}

// ---- Drawing ----

QtFormPainter::CachedPicture* QtFormPainter::Prepare(const std::shared_ptr<const Picture>& picture) {
  auto found = pictures_.find(picture.get());
  // The cache is keyed by address, and a new picture can get the address of a freed one. Comparing
  // the locked weak pointer tells them apart, so a stale entry is not used.
  if (found != pictures_.end() && found->second.source.lock() == picture) return &found->second;

  // The picture must not be null; DrawPicture returns early when a control has none.
  const Picture& source = *picture;
  const std::size_t pixels = static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
  // Four bytes per pixel must be there, or the QImage would read past the buffer. On nullptr
  // callers draw nothing, and as nothing is stored the picture is checked again at the next paint.
  if (source.width <= 0 || source.height <= 0 || source.rgba.size() < pixels * 4) return nullptr;

  CachedPicture cached;
  for (std::size_t i = 0; i < pixels && cached.opaque; ++i) {
    if (source.rgba[4 * i + 3] != 255) cached.opaque = false;
  }
  const auto rowBytes = static_cast<qsizetype>(source.width) * 4;
  if (cached.opaque) {
    // Drawn straight from the decoded pixels, whose alpha bytes RGBX reads
    // as padding: no second copy of the largest pictures (a skin's
    // background). The image is only drawn while the picture lives (the
    // entry is found only then).
    cached.image = QImage(source.rgba.data(), source.width, source.height, rowBytes, QImage::Format_RGBX8888);
  } else {
    const QImage straight(source.rgba.data(), source.width, source.height, rowBytes, QImage::Format_RGBA8888);
    // The first image only borrows the picture's bytes; the conversion makes a copy of its own, in
    // a format QPainter blends quickly.
    cached.image = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  if (cached.image.isNull()) return nullptr;

  cached.source = picture;
  CachedPicture& stored = pictures_[picture.get()];
  // Writing over the whole entry also drops a keyed image left by an earlier picture at the same
  // address.
  stored = std::move(cached);
  return &stored;
}

// Callers ask for this only when the picture is opaque; one with its own alpha is drawn with that
// instead. The source must be the picture the entry was made from.
const QImage& QtFormPainter::Keyed(CachedPicture& cached, const Picture& source) {
  if (!cached.keyed.isNull()) return cached.keyed;
  // The same picture with the bottom-left pixel's colour see-through, as
  // the class library keys bitmaps; made the first time a transparent
  // control draws it: most opaque pictures are never drawn transparent.
  QImage keyed(source.width, source.height, QImage::Format_RGBA8888);
  // If the image cannot be allocated, the picture is drawn without its see-through colour.
  if (keyed.isNull()) return cached.image;
  const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 4;
  // The last row's first pixel: in a picture 4 wide and 3 high it starts at byte 2 * 16 = 32. The
  // pointer leads into the source, not the copy, so clearing that pixel in the copy does not
  // change the key.
  const std::uint8_t* key = &source.rgba[static_cast<std::size_t>(source.height - 1) * rowBytes];
  for (int y = 0; y < source.height; ++y) {
    std::uint8_t* row = keyed.scanLine(y);
    std::copy_n(&source.rgba[static_cast<std::size_t>(y) * rowBytes], rowBytes, row);
    for (int x = 0; x < source.width; ++x) {
      std::uint8_t* pixel = row + 4 * x;
      // Matches exactly and anywhere in the picture, so enclosed areas of the key colour become
      // see-through too.
      if (pixel[0] == key[0] && pixel[1] == key[1] && pixel[2] == key[2]) {
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
      }
    }
  }
  cached.keyed = keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return cached.keyed;
}

const QImage* QtFormPainter::ForScale(const Control& control, qreal scale) {
  // Above 1x the picture made for twice the density is the better source,
  // reduced or enlarged; below, the 1x picture reduced.
  const std::shared_ptr<const Picture>& source = scale > 1 && control.picture2x ? control.picture2x : control.picture;
  CachedPicture* cached = Prepare(source);
  if (cached == nullptr) return nullptr;
  // Keying comes before scaling: smoothing blends neighbouring colours, and the exact match would
  // then miss the edges.
  const bool keyed = control.Transparent && cached->opaque;
  const QImage& image = keyed ? Keyed(*cached, *source) : cached->image;
  const Picture& picture = *control.picture;
  // The size comes from the 1x picture even when the 2x one is the source. A 30 by 20 picture at
  // scale 1.25 becomes 38 by 25 device pixels, 37.5 being rounded up.
  const QSize size(std::max(1, qRound(picture.width * scale)), std::max(1, qRound(picture.height * scale)));
  // The double-density picture at 200 %: drawn as it is.
  if (image.size() == size) return &image;

  // The scale is kept in thousandths, so 1.25 is 1250 and tiny floating-point differences do not
  // make new entries. The keyed and plain forms of one picture are separate entries.
  const ScaledKey key{source.get(), qRound(scale * 1000), keyed};
  auto found = scaled_.find(key);
  if (found != scaled_.end() && found->second.source.lock() == source) return &found->second.image;
  // Area-averaged when reduced, bilinear when enlarged.
  QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return nullptr;
  ScaledPicture& stored = scaled_[key];
  stored.source = source;
  stored.image = std::move(scaled);
  return &stored.image;
}

void QtFormPainter::DrawPicture(const Control& control, QPainter& painter, qreal scale) {
  if (!control.picture) return;
  const Picture& picture = *control.picture;
  // A scale of zero or less is handled as 1x, so the code below can count on a positive one.
  if (qFuzzyCompare(scale, 1.0) || scale <= 0) {
    DrawPictureAsItIs(control, painter);
    return;
  }
  if (control.Stretch) {
    // Stretched anyway: drawn from the better picture, smoothly.
    if (control.Width <= 0 || control.Height <= 0) return;
    const std::shared_ptr<const Picture>& source = scale > 1 && control.picture2x ? control.picture2x : control.picture;
    CachedPicture* cached = Prepare(source);
    if (cached == nullptr) return;
    const QImage& image = control.Transparent && cached->opaque ? Keyed(*cached, *source) : cached->image;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is the image's own, since the 2x picture is larger than the 1x one.
    painter.drawImage(ControlRect(control), image, image.rect());
    painter.restore();
    return;
  }
  const QImage* image = ForScale(control, scale);
  if (image == nullptr) return;
  // Natural size from the top-left corner, cut at the control's edges; the
  // picture's pixels land on the device's pixels one for one.
  const int width = std::min(picture.width, control.Width);
  const int height = std::min(picture.height, control.Height);
  if (width <= 0 || height <= 0) return;
  // Taken from the real image size, because rounding makes it differ from the scale. A picture 30
  // wide at 1.25 is 38 pixels, so a control 15 wide takes exactly 19 of them; the plain scale
  // would give 18.75 and blur the result.
  const qreal across = static_cast<qreal>(image->width()) / picture.width;
  const qreal down = static_cast<qreal>(image->height()) / picture.height;
  painter.drawImage(QRectF(control.Left, control.Top, width, height), *image,
                    QRectF(0, 0, width * across, height * down));
}

void QtFormPainter::DrawPictureAsItIs(const Control& control, QPainter& painter) {
  // At 1x only the 1x picture is used, even when the control has a 2x one.
  CachedPicture* cached = Prepare(control.picture);
  if (cached == nullptr) return;
  const QImage& image = control.Transparent && cached->opaque ? Keyed(*cached, *control.picture) : cached->image;

  const Picture& picture = *control.picture;
  if (control.Stretch) {
    if (control.Width <= 0 || control.Height <= 0) return;
    painter.drawImage(ControlRect(control), image, QRect(0, 0, picture.width, picture.height));
    return;
  }
  // Natural size from the top-left corner, cut at the control's edges.
  const int width = std::min(picture.width, control.Width);
  const int height = std::min(picture.height, control.Height);
  if (width <= 0 || height <= 0) return;
  painter.drawImage(QPoint(control.Left, control.Top), image, QRect(0, 0, width, height));
}

void QtFormPainter::DrawLabel(const Control& control, QPainter& painter) {
  const QRect rect = ControlRect(control);
  painter.save();
  // Narrows the painter's existing clip instead of replacing it, and restore() brings the old one
  // back.
  painter.setClipRect(rect, Qt::IntersectClip);
  // No label fills its rectangle: the skin's pictures are the window's
  // surface.
  painter.setFont(fonts_.Get(control.Font));
  const int flags = LabelTextFlags(control.Alignment, control.WordWrap);
  const QString text = ToQString(control.Caption);
  if (control.Enabled) {
    painter.setPen(ToQColor(control.Font.color));
    painter.drawText(rect, flags, text);
  } else {
    // Disabled text, embossed.
    painter.setPen(SystemQColor(kButtonHighlight));
    // The light copy, one pixel down and right, goes first; drawn second it would cover the dark
    // text.
    painter.drawText(rect.translated(1, 1), flags, text);
    painter.setPen(SystemQColor(kButtonShadow));
    painter.drawText(rect, flags, text);
  }
  painter.restore();
}

void QtFormPainter::DrawCheckBox(const Form& form, const Control& control, QPainter& painter) {
  const QRect rect = ControlRect(control);
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.fillRect(rect, ToQColor(form.BackgroundColor));
  // Centred vertically: in a control 17 high the box starts 2 pixels down. In one lower than 13
  // the offset is zero or negative and the clip cuts the box.
  const QRect box(rect.left(), rect.top() + (control.Height - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
  painter.fillRect(box, control.Enabled ? SystemQColor(kButtonHighlight) : ToQColor(form.BackgroundColor));
  painter.setPen(SystemQColor(kButtonShadow));
  // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height, so
  // it is shrunk to keep the outline inside the box.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  if (control.Checked) {
    QPainterPath tick;
    tick.moveTo(box.left() + 3, box.top() + 6);
    tick.lineTo(box.left() + 5, box.top() + 9);
    tick.lineTo(box.left() + 10, box.top() + 3);
    painter.setPen(QPen(control.Enabled ? QColor(Qt::black) : SystemQColor(kGrayText), 2));
    painter.drawPath(tick);
  }
  painter.setFont(fonts_.Get(control.Font));
  painter.setPen(control.Enabled ? ToQColor(control.Font.color) : SystemQColor(kGrayText));
  painter.drawText(rect.adjusted(kCheckBoxTextOffset, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                   ToQString(control.Caption));
  painter.restore();
}

void QtFormPainter::DrawList(const Control& control, QPainter& painter) {
  const QRect rect = ControlRect(control);
  if (rect.isEmpty()) return;
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.fillRect(rect, ToQColor(kColorWindow));
  // A sunken edge two pixels wide.
  const auto edge = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // The order settles the corners: the bottom and right strips come last, so the top-right and
    // bottom-left pixels take their colour.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
  };
  edge(rect, SystemQColor(kButtonShadow), SystemQColor(kButtonHighlight));
  edge(rect.adjusted(1, 1, -1, -1), SystemQColor(kDarkShadow), SystemQColor(kLight));
  const QFont font = fonts_.Get(control.Font);
  painter.setFont(font);
  painter.setPen(ToQColor(control.Font.color));
  // At least 1, so each row moves down and the loop reaches the bottom.
  const int lineHeight = std::max(1, QFontMetrics(font).height());
  // Starts below the two-pixel edge. In a list 100 wide the text covers columns 4 to 97, leaving
  // the edge's two columns on the right.
  QRect line(rect.left() + 4, rect.top() + 2, rect.width() - 6, lineHeight);
  for (const std::u16string& item : control.Items) {
    // Rows starting at or below the last pixel row are skipped; one that starts above it is drawn
    // and cut by the clip.
    if (line.top() >= rect.bottom()) break;
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(item));
    line.translate(0, lineHeight);
  }
  painter.restore();
}

void QtFormPainter::Paint(const Form& form, QPainter& painter) {
  Paint(form, painter, QRect(0, 0, form.ClientWidth, form.ClientHeight));
}

void QtFormPainter::Paint(const Form& form, QPainter& painter, const QRect& area) {
  const QPaintDevice* device = painter.device();
  // Device pixels per form unit. Controls keep their form coordinates; the scale only serves to
  // choose and size pictures.
  const qreal scale = device != nullptr ? device->devicePixelRatio() : 1.0;
  painter.fillRect(QRect(0, 0, form.ClientWidth, form.ClientHeight).intersected(area), ToQColor(form.BackgroundColor));
  // Form order is drawing order, later controls on top. A control that touches the area is drawn
  // whole, as no clip to the area is set here.
  for (const Control& control : form.controls) {
    if (!control.Visible) continue;
    // A control draws nothing outside its box.
    if (!ControlRect(control).intersects(area)) continue;
    switch (control.kind) {
      case ControlKind::kImage: DrawPicture(control, painter, scale); break;
      case ControlKind::kLabel: DrawLabel(control, painter); break;
      case ControlKind::kBevel:
        if (control.Width > 0 && control.Height > 0) {
          // A bevel is drawn as a single one-pixel line down its right edge.
          painter.fillRect(QRect(control.Left + control.Width - 1, control.Top, 1, control.Height),
                           SystemQColor(kButtonShadow));
        }
        break;
      case ControlKind::kCheckBox: DrawCheckBox(form, control, painter); break;
      case ControlKind::kDirectoryList:
      case ControlKind::kListBox: DrawList(control, painter); break;
    }
  }
  // Pictures no control holds any more.
  std::erase_if(pictures_, [](const auto& entry) { return entry.second.source.expired(); });
  // Done after the loop, since Prepare and ForScale hand out pointers into these caches while
  // drawing. A scaled copy is tied to the picture it was made from, 1x or 2x, and goes when that
  // one does.
  std::erase_if(scaled_, [](const auto& entry) { return entry.second.source.expired(); });
}

}  // namespace aurivo
