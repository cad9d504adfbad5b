// The floor the Linux program (apps/aurivo-linux) is measured against:
// the least a Qt 6 Widgets program does to put one 800 x 500 picture in a
// frameless window and then wait, on the same Qt and X server. It is
// driven by bench/linux_hold.py exactly as the program is, and answers it
// with what Qt and the window manager give every window, and nothing more:
//   - command line "--simulate --wire-log FILE", as the program is
//     started; one line goes to FILE just before the event loop (the
//     driver's sign that the loop runs, as the program's wire log is);
//   - its picture is the shipped default skin's background,
//     Skins/Graphite/back.png in the program's own folder (the folder of
//     /proc/self/exe, where the Linux program finds its skins), decoded
//     and laid on black (the picture's transparent corners) before the
//     window shows; on a scaled screen (Qt's device pixel ratio above 1)
//     the one made for twice the density, back@2x.png, as the program
//     draws it there;
//   - a frameless top-level window, client 800 x 500, centred, starting
//     minimised, as the program starts where no tray host runs; the
//     window manager's activation (_NET_ACTIVE_WINDOW, as a window list
//     restores a window) shows it;
//   - a left click (released, as on a button) minimises it again, as the
//     program's close button does without a tray host;
//   - the window manager's close (_NET_CLOSE_WINDOW, then
//     WM_DELETE_WINDOW) ends it: Qt quits when its last window closes.
//     The program ends the ordinary way on the same close.
// No timer, no tray icon, no session bus, no other work.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr char kPicture[] = "Skins/Graphite/back.png";
constexpr char kPicture2x[] = "Skins/Graphite/back@2x.png";

class PictureWindow final : public QWidget {
 public:
  explicit PictureWindow(QPixmap picture)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), picture_(std::move(picture)) {
    setWindowTitle(QStringLiteral("AurivoApp"));
    setFixedSize(kWidth, kHeight);
    // The picture covers the whole window: nothing is cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) showMinimized();
  }

 private:
  QPixmap picture_;
};

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path.parent_path();
}

// The file after --wire-log, or "".
std::string WireLogPath(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--wire-log") return argv[i + 1];
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool scaled = application.devicePixelRatio() > 1.0;
  QImage decoded(QString::fromStdString((ProgramFolder() / (scaled ? kPicture2x : kPicture)).string()));
  if (decoded.isNull()) return 1;
  // Pixel for pixel: both images at the picture's density.
  const int density = scaled ? 2 : 1;
  decoded.setDevicePixelRatio(density);
  QImage opaque(kWidth * density, kHeight * density, QImage::Format_RGB32);
  opaque.setDevicePixelRatio(density);
  opaque.fill(Qt::black);
  QPainter(&opaque).drawImage(0, 0, decoded);

  PictureWindow window(QPixmap::fromImage(opaque));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window.move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
  }
  window.showMinimized();

  if (const std::string log = WireLogPath(argc, argv); !log.empty()) {
    std::ofstream(log, std::ios::binary | std::ios::app) << "ready\n";
  }
  return QApplication::exec();
}
