// The rotation floor under Qt 6 Widgets: the least a window does to move
// eight 40 x 40 pictures with per-pixel alpha around a circle every 20 ms
// over an 800 x 500 background, repainting only where the pictures were
// and are, rectangle by rectangle. bench/measure-rotation-floor.sh
// measures its CPU and wake-ups beside Aurivo's rotation figures. It runs
// until its window is closed or the process is ended.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr int kSprite = 40;
constexpr int kSprites = 8;
constexpr int kStepMs = 20;

class FloorWindow final : public QWidget {
 public:
  FloorWindow()
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
        background_(kWidth, kHeight, QImage::Format_RGB32),
        sprite_(kSprite, kSprite, QImage::Format_ARGB32_Premultiplied) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    background_.fill(QColor(0x50, 0x46, 0x3C));
    sprite_.fill(QColor(0xB0, 0x58, 0x30, 180));
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start(kStepMs);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    for (const QRect& piece : event->region()) {
      painter.setClipRect(piece);
      painter.drawImage(piece.topLeft(), background_, piece);
      for (int i = 0; i < kSprites; ++i) {
        if (SpriteBox(i).intersects(piece)) painter.drawImage(SpriteBox(i).topLeft(), sprite_);
      }
    }
  }

 private:
  QRect SpriteBox(int index) const {
    const double angle = angle_ + index * std::numbers::pi / 4;
    return QRect(kWidth / 2 + static_cast<int>(150 * std::cos(angle)) - kSprite / 2,
                 kHeight / 2 + static_cast<int>(150 * std::sin(angle)) - kSprite / 2, kSprite, kSprite);
  }
  void Step() {
    QRegion changed;
    for (int i = 0; i < kSprites; ++i) changed += SpriteBox(i);
    angle_ += 0.02;
    for (int i = 0; i < kSprites; ++i) changed += SpriteBox(i);
    update(changed);
  }

  QImage background_;
  QImage sprite_;
  QTimer timer_;
  double angle_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  FloorWindow window;
  window.show();
  return QApplication::exec();
}
