// Drawing the form model with QPainter, control by control in component
// order, as the Windows renderer draws it: the same pictures at the same
// pixels, labels in their font, colour, alignment and wrapping with "&"
// hot keys, bevel lines, and plain boxes for the check box and the lists.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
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

  CachedPicture* Prepare(const std::shared_ptr<const Picture>& picture);
  const QImage& Keyed(CachedPicture& cached, const Picture& source);
  void DrawPicture(const Control& control, QPainter& painter);
  void DrawLabel(const Control& control, QPainter& painter);
  void DrawCheckBox(const Form& form, const Control& control, QPainter& painter);
  void DrawList(const Control& control, QPainter& painter);

  std::unordered_map<const Picture*, CachedPicture> pictures_;
  QtFontCache fonts_;
};

}  // namespace aurivo
