// Drawing the form model with QPainter, control by control in component
// order, as the Windows renderer draws it: the same pictures at the same
// pixels, labels in their font, colour, alignment and wrapping with "&"
// hot keys, bevel lines, and plain boxes for the check box and the lists.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/Form.h"

class QPainter;
class QRect;

namespace aurivo {

// A colour of the form model: plain colours (0x00BBGGRR) as they are,
// system colours (0xFF0000nn) as Windows shows them by default, so the
// window looks the same on every desktop theme.
QColor ToQColor(Color color);

// Text of the model as Qt text, and back.
QString ToQString(std::u16string_view text);
std::u16string FromQString(const QString& text);

// Maps the Windows faces that language files name to faces Linux desktops
// install, for the whole application: "Microsoft YaHei" (Chinese) to Noto
// Sans CJK, Source Han Sans, WenQuanYi Micro Hei or Droid Sans Fallback,
// whichever is there. Without it fontconfig answers with a Latin face and
// the captions' measures come from it.
void InstallFontSubstitutes();

// The Qt fonts of the model's fonts, made once each and kept; drawing and
// measuring take their fonts from the same cache. A negative height is the
// characters' height without internal leading, as Windows takes it (Qt's
// pixel size); a positive one the whole cell.
class QtFontCache {
 public:
  QFont Get(const FontSpec& wanted);

 private:
  struct Entry {
    FontSpec key;  // its colour plays no part
    QFont font;
  };
  std::vector<Entry> entries_;
};

// The text flags a label is drawn and measured with.
int LabelTextFlags(TextAlignment alignment, bool wordWrap);

class QtFormPainter {
 public:
  // Draws form in client coordinates: the form's background colour over
  // its client area, then every visible control in component order.
  // Converted pictures are kept between calls.
  //
  // On a device of more than one pixel per client pixel (Qt's device pixel
  // ratio s: a scaled screen, or an image made for one) every picture is
  // drawn from the picture made for s: at 2 the control's picture2x as it
  // is; between 1 and 2 (and above 2) picture2x scaled to s; without a
  // picture2x the picture itself smoothly enlarged, never by repeating
  // pixels. Each picture is scaled once per scale. Text, lines and boxes
  // are drawn at the device's resolution by Qt itself.
  void Paint(const Form& form, QPainter& painter);
  // The same, limited to the controls that reach into area (the caller
  // clips to it).
  void Paint(const Form& form, QPainter& painter, const QRect& area);
  QtFontCache& fonts() { return fonts_; }

 private:
  struct CachedPicture {
    std::weak_ptr<const Picture> source;
    bool opaque = true;  // no pixel with alpha below 255
    QImage image;        // premultiplied; an opaque one shares the picture's pixels
    QImage keyed;        // opaque pictures: the bottom-left colour see-through, once drawn so
  };

  // A picture scaled for a device scale: which picture it was made from
  // (the control's picture or picture2x), kept while that picture lives.
  struct ScaledPicture {
    std::weak_ptr<const Picture> source;
    QImage image;  // premultiplied, round(width x s) x round(height x s) of the 1x picture
  };
  struct ScaledKey {
    const Picture* source;
    int scaleThousandths;
    bool keyed;
    auto operator<=>(const ScaledKey&) const = default;
  };

  CachedPicture* Prepare(const std::shared_ptr<const Picture>& picture);
  const QImage& Keyed(CachedPicture& cached, const Picture& source);
  // The control's picture as drawn at scale s (> 0, not 1), or nullptr.
  const QImage* ForScale(const Control& control, qreal scale);
  void DrawPicture(const Control& control, QPainter& painter, qreal scale);
  // At one device pixel per client pixel: the picture's own pixels.
  void DrawPictureAsItIs(const Control& control, QPainter& painter);
  void DrawLabel(const Control& control, QPainter& painter);
  void DrawCheckBox(const Form& form, const Control& control, QPainter& painter);
  void DrawList(const Control& control, QPainter& painter);

  std::unordered_map<const Picture*, CachedPicture> pictures_;
  std::map<ScaledKey, ScaledPicture> scaled_;
  QtFontCache fonts_;
};

}  // namespace aurivo
