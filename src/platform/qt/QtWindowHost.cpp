#include "platform/qt/QtWindowHost.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QRegion>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/FilePath.h"
#include "platform/qt/QtKeyboard.h"
#include "ui/FocusModel.h"

namespace aurivo {

namespace {

constexpr char kMainCaption[] = "AurivoApp";
// How long a window manager is given to take a minimised window off the
// screen before the window is hidden instead.
constexpr int kMinimiseCheckMs = 1000;

bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The offscreen platform has no screen and no user: a modal window would
// wait for ever, so boxes go to standard error and dialogs are cancelled.
bool Unattended() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

QRegion ToQRegion(const std::vector<RegionRect>& rects) {
  QRegion region;
  for (const RegionRect& rect : rects) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) continue;
    region += QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
  return region;
}

std::optional<MouseButton> ToMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MouseButton::kLeft;
    case Qt::RightButton: return MouseButton::kRight;
    case Qt::MiddleButton: return MouseButton::kMiddle;
    default: return std::nullopt;
  }
}

// A pointer position, in Qt's logical pixels (the model's 96-DPI pixels),
// as the model pixel under the device pixel the pointer is on. Qt gives a
// device pixel as its top-left corner over the scale, so at 200 % device
// pixel 1491 is 745.5: the right half of model pixel 745, which rounding
// would make 746. The device pixel's centre decides.
QPoint ModelPoint(QPointF position, qreal scale) {
  const qreal half = scale > 0 ? 0.5 / scale : 0.5;
  return QPoint(qFloor(position.x() + half), qFloor(position.y() + half));
}

// The control a press at (x, y) reaches: a visible control with a window
// of its own lies above the drawn ones; otherwise the class library's
// search among the drawn controls.
Control* HitTest(Form& form, int x, int y) {
  for (auto it = form.controls.rbegin(); it != form.controls.rend(); ++it) {
    if (!IsWindowed(it->kind) || !it->Visible) continue;
    if (x >= it->Left && x < it->Left + it->Width && y >= it->Top && y < it->Top + it->Height) return &*it;
  }
  return ControlAtPos(form, x, y);
}

}  // namespace

// ---- Free helpers ----

QString QtFileDialogFilter(std::u16string_view filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList pairs;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    pairs << (description.contains(QLatin1Char('(')) ? description : description + " (" + patterns + ")");
  }
  return pairs.join(QStringLiteral(";;"));
}

QString ToNativePath(const std::u16string& path) { return QString::fromStdString(ToFsPath(path).string()); }

std::u16string FromNativePath(const QString& path) { return FromQString(path); }

// ---- The windows ----

// The main window: frameless, drawn by the host, its input reported to it.
class QtMainWidget final : public QWidget, public QtAccessibleSource {
 public:
  explicit QtMainWidget(QtWindowHost& host) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), host_(host) {
    setWindowTitle(QString::fromLatin1(kMainCaption));
    setFixedSize(QtWindowHost::kInitialClientWidth, QtWindowHost::kInitialClientHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    host_.Paint(*this, host_.events_ != nullptr ? &host_.events_->form() : nullptr, event->region());
  }
  void mousePressEvent(QMouseEvent* event) override { Mouse(event, true); }
  // A second press in quick succession is a press like any other.
  void mouseDoubleClickEvent(QMouseEvent* event) override { Mouse(event, true); }
  void mouseReleaseEvent(QMouseEvent* event) override { Mouse(event, false); }
  void keyPressEvent(QKeyEvent* event) override {
    if (!host_.OnKey(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
  }
  void wheelEvent(QWheelEvent* event) override {
    const QPoint at = ModelPoint(event->position(), devicePixelRatio());
    host_.OnWheel(event->angleDelta().y(), at.x(), at.y());
  }
  // Screen readers: the drawn controls, read from the form.
  const Form* AccessibleForm() const override { return host_.events_ != nullptr ? &host_.events_->form() : nullptr; }
  QRect ScreenRect(const Control& control) const override {
    return {mapToGlobal(QPoint(control.Left, control.Top)), QSize(control.Width, control.Height)};
  }
  void AccessibleAction(std::size_t index) override { host_.OnAccessibleAction(index); }
  // Tab and Shift+Tab walk the program's own focus, not Qt's.
  bool focusNextPrevChild(bool) override { return false; }
  void closeEvent(QCloseEvent* event) override {
    // Closed from outside (the desktop's window list): the program ends
    // the ordinary way, after its destroy event.
    event->ignore();
    host_.CloseWindow();
  }

 private:
  void Mouse(QMouseEvent* event, bool press) {
    const std::optional<MouseButton> button = ToMouseButton(event->button());
    if (!button) return;
    const QPoint at = ModelPoint(event->position(), devicePixelRatio());
    host_.OnMouse(press, *button, at.x(), at.y());
  }

  QtWindowHost& host_;
};

// The About window: its form drawn by the host, closed by its frame's
// close button.
class QtAboutDialog final : public QDialog {
 public:
  QtAboutDialog(QtWindowHost& host, const Form& form, QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), host_(host), form_(form) {
    setWindowTitle(ToQString(form.Caption));
    setFixedSize(std::max(form.ClientWidth, 1), std::max(form.ClientHeight, 1));
    setModal(true);
  }

 protected:
  void paintEvent(QPaintEvent* event) override { host_.Paint(*this, &form_, event->region()); }

 private:
  QtWindowHost& host_;
  const Form& form_;
};

// The application-wide pointer hook: every left press, pointer move and
// left release on any of the program's windows, before it is delivered.
class QtPointerHook final : public QObject {
 public:
  explicit QtPointerHook(QtWindowHost& host) : host_(host) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A mouse event reaches the window first, then its widget: the
    // window's copy is the one the hook sees.
    if (!watched->isWindowType()) return false;
    const QEvent::Type type = event->type();
    // The main window going off the screen (a window manager minimising
    // it) is seen here too: a minimise that happened is never undone.
    if (type == QEvent::Expose && watched == host_.main_->windowHandle() &&
        !static_cast<QWindow*>(watched)->isExposed()) {
      host_.offScreenSinceMinimise_ = true;
      return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove) {
      return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = ModelPoint(mouse->globalPosition(), static_cast<QWindow*>(watched)->devicePixelRatio());
    const ScreenPoint point{global.x(), global.y()};
    if (type == QEvent::MouseMove) {
      host_.FollowPointer(point, (mouse->buttons() & Qt::LeftButton) != 0);
      host_.OnPointer(PointerMessage::kMove, point);
    } else if (mouse->button() == Qt::LeftButton) {
      host_.OnPointer(type == QEvent::MouseButtonRelease ? PointerMessage::kLeftRelease : PointerMessage::kLeftPress,
                      point);
    } else {
      host_.pointer_ = point;
      host_.havePointer_ = true;
    }
    return false;
  }

 private:
  QtWindowHost& host_;
};

// ---- The host ----

namespace {

// Qt keeps the first accessible interface it makes for a widget: the
// window's own is made possible before the window is.
std::unique_ptr<QtMainWidget> MakeMainWidget(QtWindowHost& host) {
  InstallAccessibilityFactory();
  return std::make_unique<QtMainWidget>(host);
}

}  // namespace

QtWindowHost::QtWindowHost()
    : main_(MakeMainWidget(*this)),
      hook_(std::make_unique<QtPointerHook>(*this)),
      timer_(std::make_unique<QTimer>()),
      trayMenu_(std::make_unique<QMenu>()) {
  // A tray program: hiding the window must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallFontSubstitutes();
  translucent_ = IsWayland();
  if (translucent_) main_->setAttribute(Qt::WA_TranslucentBackground);
  main_->setAttribute(Qt::WA_OpaquePaintEvent, !translucent_);
  qApp->installEventFilter(hook_.get());
  timer_->setInterval(kTimerIntervalMs);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, main_.get(), [this] { OnTimer(); });
  minimiseCheck_ = std::make_unique<QTimer>();
  minimiseCheck_->setSingleShot(true);
  minimiseCheck_->setInterval(kMinimiseCheckMs);
  QObject::connect(minimiseCheck_.get(), &QTimer::timeout, main_.get(), [this] { CheckMinimised(); });
  RebuildTrayMenu();
}

QtWindowHost::~QtWindowHost() {
  events_ = nullptr;
  qApp->removeEventFilter(hook_.get());
  timer_->stop();
  if (tray_) tray_->hide();
  tray_.reset();
  if (busNameOwned_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(kInstanceBusName));
    bus.unregisterObject(QString::fromLatin1(kInstanceObjectPath));
  }
}

void QtWindowHost::Attach(WindowEvents* events) {
  events_ = events;
  // A new form is drawn whatever its count says, all of it.
  paintedCount_.reset();
  repaints_ = RepaintTracker{};
  if (events_ != nullptr) RefreshIfChanged();
}

QWidget* QtWindowHost::mainWidget() const { return main_.get(); }

bool QtWindowHost::windowVisible() const { return main_->isVisible() && !main_->isMinimized(); }

bool QtWindowHost::trayAvailable() const { return tray_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable(); }

void QtWindowHost::Paint(QWidget& widget, const Form* form, const QRegion& area) {
  QPainter painter(&widget);
  const bool outlined = translucent_ && &widget == main_.get() && !region_.empty();
  const QRegion outline = outlined ? ToQRegion(region_) : QRegion();
  const QColor background = ToQColor(form != nullptr ? form->BackgroundColor : kColorButtonFace);
  // Rectangle by rectangle of what needs painting: a rotation step repaints
  // a few small boxes, and Qt blends a short rectangle on this thread, where
  // the tall box around them all would wake its worker threads at every
  // draw of every step.
  for (const QRect& piece : area) {
    painter.setClipRect(piece);
    if (translucent_) {
      // Outside the outline the window is clear.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(piece, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      if (outlined) painter.setClipRegion(outline.intersected(piece));
    } else {
      painter.fillRect(piece, background);
    }
    if (form != nullptr) painter_.Paint(*form, painter, piece);
  }
  if (const Control* focused = form != nullptr ? FocusRingControl(*form) : nullptr) {
    // The ring takes its colours from the form as drawn under it.
    const ClientBox ring = FocusRingBox(*focused);
    const QRect box(ring.left, ring.top, ring.right - ring.left, ring.bottom - ring.top);
    QImage under(box.size(), QImage::Format_RGB32);
    under.fill(background);
    {
      QPainter below(&under);
      below.translate(-box.topLeft());
      painter_.Paint(*form, below, box);
    }
    painter.setClipRegion(area);
    painter.drawImage(box.topLeft(), FocusRingImage(*focused, under));
  }
}

void QtWindowHost::RefreshIfChanged() {
  if (events_ == nullptr) return;
  // The form counts its changes: an unchanged count needs no paint, and
  // nothing is hashed or compared while the program is idle.
  const std::uint64_t count = events_->form().changeCount;
  if (paintedCount_ == count) return;
  paintedCount_ = count;
  if (QAccessible::isActive()) {
    announcer_.Announce(*main_, events_->form());
  } else {
    announcer_.Forget();
  }
  // Only where a control changed its look: a rotation step moves a few
  // speakers, not the whole window.
  const RepaintArea area = repaints_.Changes(events_->form());
  if (area.whole) {
    main_->update();
    return;
  }
  QRegion region;
  for (const ClientBox& box : area.boxes)
    region += QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  if (!region.isEmpty()) main_->update(region);
}

bool QtWindowHost::OnKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (events_ == nullptr) return false;
  const std::optional<KeyPress> press = ToKeyPress(qtKey, modifiers);
  if (!press) return false;
  events_->KeyPressed(press->key, press->modifiers);
  RefreshIfChanged();
  return true;
}

void QtWindowHost::OnAccessibleAction(std::size_t index) {
  if (events_ == nullptr || index >= events_->form().controls.size()) return;
  events_->AccessibleAction(&events_->form().controls[index]);
  RefreshIfChanged();
}

void QtWindowHost::OnWheel(int units, int x, int y) {
  if (events_ == nullptr) return;
  const int notches = wheel_.Add(units);
  if (notches == 0) return;
  events_->WheelTurned(HitTest(events_->form(), x, y), notches);
  RefreshIfChanged();
}

void QtWindowHost::OnMouse(bool press, MouseButton button, int x, int y) {
  if (events_ == nullptr) return;
  Control* control = HitTest(events_->form(), x, y);
  press ? events_->MouseDown(control, button) : events_->MouseUp(control, button);
  RefreshIfChanged();
}

void QtWindowHost::OnPointer(PointerMessage message, ScreenPoint global) {
  pointer_ = global;
  havePointer_ = true;
  if (message == PointerMessage::kLeftPress) leftHeld_ = true;
  if (message == PointerMessage::kLeftRelease) {
    leftHeld_ = false;
    moveGrip_.reset();
  }
  if (events_ == nullptr) return;
  events_->HandleAppMessage(message);
  RefreshIfChanged();
}

void QtWindowHost::OnTimer() {
  if (events_ != nullptr) events_->TimerTimer();
  RefreshIfChanged();
}

void QtWindowHost::SetTimerRunning(bool running) {
  if (running && !timer_->isActive()) timer_->start();
  if (!running) timer_->stop();
}

void QtWindowHost::SetTimerArmed(bool armed) {
  timerArmed_ = armed;
  // Outside the event loop the timer waits for Run.
  if (loop_ != nullptr) SetTimerRunning(armed);
}

bool QtWindowHost::timerRunning() const { return timer_->isActive(); }

void QtWindowHost::PostWaveData(std::uintptr_t token) {
  QMetaObject::invokeMethod(
      main_.get(),
      [this, token] {
        if (events_ != nullptr) events_->OnWaveData(token);
        RefreshIfChanged();
      },
      Qt::QueuedConnection);
}

void QtWindowHost::DeliverDeviceChange(DeviceChange change, const DeviceNotice& notice) {
  if (events_ != nullptr) {
    if (change == DeviceChange::kArrived) {
      events_->OnDeviceArrived(notice);
    } else {
      events_->OnDeviceRemoved(notice);
    }
  }
  RefreshIfChanged();
}

void QtWindowHost::RequestExit() {
  if (exitListened_ && events_ != nullptr) events_->ExitRequested();
}

bool QtWindowHost::ShowMainWindow() {
  if (suppressed_ || quit_) return false;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    main_->move(area.x() + (area.width() - main_->width()) / 2, area.y() + (area.height() - main_->height()) / 2);
  }
  EnsureTrayIcon();
  RefreshIfChanged();
  // The event loop puts the window on the screen: at start-up the
  // activation sends it to the tray before the loop runs, and a window
  // mapped only to be taken away again costs round trips with the window
  // manager and flashes.
  if (!showPending_) {
    showPending_ = true;
    QTimer::singleShot(0, main_.get(), [this] { ShowPendingWindow(); });
  }
  // The system's window exists from now on, unmapped until shown, as a
  // Windows window exists from its creation.
  main_->winId();
  return true;
}

void QtWindowHost::ShowPendingWindow() {
  if (!showPending_) return;
  showPending_ = false;
  main_->show();
  main_->raise();
  main_->activateWindow();
  RefreshIfChanged();
}

void QtWindowHost::RestoreWindow() {
  if (suppressed_ || quit_) return;
  showPending_ = false;
  minimised_ = false;
  main_->showNormal();
  main_->raise();
  main_->activateWindow();
  RefreshIfChanged();
}

int QtWindowHost::Run() {
  if (quit_) return 0;
  QEventLoop loop;
  loop_ = &loop;
  SetTimerRunning(timerArmed_);
  if (raisePending_) {
    raisePending_ = false;
    QTimer::singleShot(0, main_.get(), [this] { RestoreWindow(); });
  }
  loop.exec();
  loop_ = nullptr;
  SetTimerRunning(false);
  return 0;
}

// ---- Tray ----

void QtWindowHost::EnsureTrayIcon() {
  if (tray_) return;
  tray_ = std::make_unique<QSystemTrayIcon>();
  QIcon icon = QApplication::windowIcon();
  tray_->setIcon(icon);
  tray_->setToolTip(ToQString(trayHint_));
  tray_->setContextMenu(trayMenu_.get());
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, main_.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) RestoreWindow();
                   });
  tray_->show();
}

void QtWindowHost::RebuildTrayMenu() {
  trayMenu_->clear();
  const auto addSubmenu = [this](const QString& caption, const std::vector<MenuItem>& items, bool skins) {
    if (items.empty()) {
      trayMenu_->addAction(caption);
      return;
    }
    QMenu* submenu = trayMenu_->addMenu(caption);
    for (std::size_t i = 0; i < items.size(); ++i) {
      QAction* action = submenu->addAction(ToQString(items[i].caption));
      action->setCheckable(true);
      action->setChecked(items[i].checked);
      const int index = static_cast<int>(i);
      // Queued: a pick rebuilds this very menu.
      QObject::connect(
          action, &QAction::triggered, main_.get(),
          [this, index, skins] {
            if (events_ == nullptr) return;
            skins ? events_->SkinMenuClick(index) : events_->LanguageMenuClick(index);
            RefreshIfChanged();
          },
          Qt::QueuedConnection);
    }
  };
  addSubmenu(ToQString(trayMenuCaptions_.language), languageMenu_, false);
  addSubmenu(ToQString(trayMenuCaptions_.skin), skinMenu_, true);
  QAction* close = trayMenu_->addAction(ToQString(trayMenuCaptions_.close));
  QObject::connect(
      close, &QAction::triggered, main_.get(),
      [this] {
        if (events_ == nullptr) return;
        events_->CloseMenuClick();
        RefreshIfChanged();
      },
      Qt::QueuedConnection);
}

void QtWindowHost::SetTrayMenu(TraySubmenu submenu, const std::vector<MenuItem>& items) {
  (submenu == TraySubmenu::kSkin ? skinMenu_ : languageMenu_) = items;
  RebuildTrayMenu();
}

void QtWindowHost::SetTrayMenuCaptions(const TrayMenuCaptions& captions) {
  trayMenuCaptions_ = captions;
  RebuildTrayMenu();
}

void QtWindowHost::SetTrayHint(const std::u16string& hint) {
  trayHint_ = hint;
  if (tray_) tray_->setToolTip(ToQString(hint));
}

std::uint32_t QtWindowHost::SetApplicationIcon(const std::u16string& path) {
  // An icon file, as Windows loads it: ".ico" content, whatever its name.
  const QString file = ToNativePath(path);
  QImageReader reader(file, "ico");
  if (!reader.canRead()) return 1;
  const QIcon icon(file);
  if (icon.availableSizes().isEmpty()) return 1;
  QApplication::setWindowIcon(icon);
  main_->setWindowIcon(icon);
  return 0;
}

std::uint32_t QtWindowHost::SetTrayIcon(const std::u16string& path) {
  const QString file = ToNativePath(path);
  QImageReader reader(file, "ico");
  if (!reader.canRead()) return 1;
  const QIcon icon(file);
  if (icon.availableSizes().isEmpty()) return 1;
  EnsureTrayIcon();
  tray_->setIcon(icon);
  return 0;
}

void QtWindowHost::SetApplicationTitle(const std::u16string& title) {
  // What the desktop's window list shows; the main window's own caption
  // gives way to it, as only the application window shows on Windows.
  title_ = title;
  QGuiApplication::setApplicationDisplayName(ToQString(title));
  if (!title.empty()) main_->setWindowTitle(ToQString(title));
}

// ---- Text, size and outline ----

TextExtent QtWindowHost::MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) {
  const QFontMetrics metrics(painter_.fonts().Get(font));
  const QString qtext = ToQString(text);
  if (wrapWidth > 0) {
    const QRect rect =
        metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), LabelTextFlags(TextAlignment::kLeft, true), qtext);
    return TextExtent{rect.width(), rect.height()};
  }
  const QSize size = metrics.size(Qt::TextShowMnemonic | Qt::TextExpandTabs, qtext);
  return TextExtent{size.width(), size.height()};
}

int QtWindowHost::ScreenPixelsPerInch() {
  // The window is scaled as a whole, text with it (Qt's device pixel
  // ratio, fractional ones too): the form, its boxes and its fonts stay in
  // 96-DPI pixels at every density, so the captions keep their size
  // relative to their boxes.
  return 96;
}

bool QtWindowHost::UsesDoubleDensityPictures() {
  // Any screen above 100 % at start: the window may be shown there.
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(),
                     [](const QScreen* screen) { return screen->devicePixelRatio() > 1.0; });
}

TextExtent QtWindowHost::MeasureTextAt(const FontSpec& font, std::u16string_view text, int wrapWidth, qreal scale) {
  // Laid out in 96-DPI pixels as the window lays it out, and drawn scaled
  // with the window: the extent in device pixels, rounded up.
  const QFontMetricsF metrics(painter_.fonts().Get(font));
  const QString qtext = ToQString(text);
  const QSizeF size =
      wrapWidth > 0
          ? metrics.boundingRect(QRectF(0, 0, wrapWidth, 1 << 20), LabelTextFlags(TextAlignment::kLeft, true), qtext)
                .size()
          : metrics.size(Qt::TextShowMnemonic | Qt::TextExpandTabs, qtext);
  return TextExtent{static_cast<int>(std::ceil(size.width() * scale - 1e-6)),
                    static_cast<int>(std::ceil(size.height() * scale - 1e-6))};
}

void QtWindowHost::SetWindowRegion(const std::vector<RegionRect>& rects) {
  region_ = rects;
  ApplyShape();
}

void QtWindowHost::ApplyShape() {
  if (translucent_) {
    main_->update();
    return;
  }
  const QRegion region = ToQRegion(region_);
  if (region.isEmpty()) {
    main_->clearMask();
  } else {
    main_->setMask(region);
  }
}

void QtWindowHost::SetClientSize(int width, int height) {
  main_->setFixedSize(std::max(width, 1), std::max(height, 1));
  main_->update();
}

// ---- Dialogs and message boxes ----

bool QtWindowHost::ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter,
                                  const std::u16string& fileName, std::u16string& path) {
  if (Unattended()) return false;
  QString start = ToNativePath(initialFolder);
  if (!fileName.empty()) start = start.isEmpty() ? ToQString(fileName) : start + "/" + ToQString(fileName);
  const QString chosen = QFileDialog::getSaveFileName(main_->isVisible() ? main_.get() : nullptr, QString(), start,
                                                      QtFileDialogFilter(filter));
  RefreshIfChanged();
  if (chosen.isEmpty()) return false;
  path = FromNativePath(chosen);
  return true;
}

bool QtWindowHost::ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter,
                                  std::u16string& path) {
  if (Unattended()) return false;
  const QString chosen = QFileDialog::getOpenFileName(main_->isVisible() ? main_.get() : nullptr, QString(),
                                                      ToNativePath(initialFolder), QtFileDialogFilter(filter));
  RefreshIfChanged();
  if (chosen.isEmpty()) return false;
  path = FromNativePath(chosen);
  return true;
}

void QtWindowHost::ShowMessage(const std::u16string& text, const std::u16string& caption, MessageIcon icon) {
  if (Unattended()) {
    std::fprintf(stderr, "%s: %s\n", ToQString(caption).toLocal8Bit().constData(),
                 ToQString(text).toLocal8Bit().constData());
    return;
  }
  QMessageBox box(icon == MessageIcon::kError ? QMessageBox::Critical : QMessageBox::Warning, ToQString(caption),
                  ToQString(text), QMessageBox::Ok, main_->isVisible() ? main_.get() : nullptr);
  box.exec();
  RefreshIfChanged();
}

void QtWindowHost::ShowAboutWindow(const Form& about) {
  if (aboutOpen_ || quit_ || Unattended()) return;
  QtAboutDialog dialog(*this, about, main_.get());
  const QRect owner = main_->geometry();
  dialog.move(owner.x() + (owner.width() - dialog.width()) / 2, owner.y() + (owner.height() - dialog.height()) / 2);
  aboutOpen_ = true;
  // Closing the program while the About window is open closes it too
  // (CloseWindow rejects it).
  aboutDialog_ = &dialog;
  dialog.exec();
  aboutDialog_ = nullptr;
  aboutOpen_ = false;
  RefreshIfChanged();
}

// ---- Window states ----

void QtWindowHost::HideToTray() {
  // A window the loop has not shown yet goes straight to the tray, or,
  // without one, is mapped minimised.
  showPending_ = false;
  moveGrip_.reset();
  if (trayAvailable()) {
    main_->hide();
  } else {
    Minimize();
  }
}

void QtWindowHost::Minimize() {
  moveGrip_.reset();
  showPending_ = false;
  // A Wayland compositor need not minimise, and never says whether it
  // did: the window goes away for sure.
  if (IsWayland()) {
    HideAway();
    return;
  }
  minimised_ = true;
  offScreenSinceMinimise_ = false;
  main_->showMinimized();
  minimiseCheck_->start();
}

void QtWindowHost::CheckMinimised() {
  // Restored, hidden or closed meanwhile: nothing to check.
  if (!minimised_ || quit_ || !main_->isVisible()) return;
  // Off the screen at some moment since: minimised (perhaps restored by
  // the user since, from the desktop's task bar).
  if (offScreenSinceMinimise_) return;
  // Restored meanwhile by the window manager (from its task bar, or a
  // window minimised before it was first mapped and restored soon after):
  // only a window manager takes the minimised state away again; without
  // one, or with one that does not minimise, the window keeps it.
  if (!main_->isMinimized()) return;
  const QWindow* window = main_->windowHandle();
  if (window == nullptr || !window->isExposed()) return;
  HideAway();
}

void QtWindowHost::HideAway() {
  minimised_ = false;
  main_->hide();
  if (!trayAvailable()) NotifyHidden();
}

void QtWindowHost::NotifyHidden() {
  if (hiddenNoticeGiven_ || hiddenNoticePending_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  const QString name = title_.empty() ? QStringLiteral("Aurivo") : ToQString(title_);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("io.aurivo.Aurivo"));
  call << name << 0u << QStringLiteral("io.aurivo.Aurivo") << (name + QStringLiteral(" is still running"))
       << (QStringLiteral("Its window is hidden: start ") + name + QStringLiteral(" again to show it."))
       << QStringList() << hints << -1;
  // Said once per run: a call that fails (no notification server) lets the
  // next hiding try again.
  hiddenNoticePending_ = true;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), main_.get());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, main_.get(), [this](QDBusPendingCallWatcher* done) {
    hiddenNoticePending_ = false;
    hiddenNoticeGiven_ = !done->isError();
    done->deleteLater();
  });
}

void QtWindowHost::StartWindowMove() {
  if (IsWayland()) {
    if (QWindow* window = main_->windowHandle()) window->startSystemMove();
    return;
  }
  // Only for the press that is still held.
  if (!leftHeld_ || !havePointer_) return;
  moveGrip_ = QPoint(pointer_.x, pointer_.y) - main_->pos();
}

void QtWindowHost::FollowPointer(ScreenPoint global, bool leftDown) {
  if (!moveGrip_) return;
  // A move without the button (its release went elsewhere) ends the move.
  if (!leftDown) {
    moveGrip_.reset();
    return;
  }
  main_->move(QPoint(global.x, global.y) - *moveGrip_);
}

void QtWindowHost::CloseWindow() {
  quit_ = true;
  if (aboutDialog_ != nullptr) aboutDialog_->reject();
  if (loop_ != nullptr) loop_->quit();
}

void QtWindowHost::ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtWindowHost::Wait(unsigned ms) { QThread::msleep(ms); }

ScreenPoint QtWindowHost::CursorPos() {
  // The place of the pointer message being handled, as the hook saw it,
  // so a press is read where it happened, not where the pointer went on.
  if (havePointer_) return pointer_;
  const QPoint global = QCursor::pos();
  return ScreenPoint{global.x(), global.y()};
}

ScreenPoint QtWindowHost::ScreenToClient(ScreenPoint point) {
  const QPoint local = main_->mapFromGlobal(QPoint(point.x, point.y));
  return ScreenPoint{local.x(), local.y()};
}

// ---- System services ----

void QtWindowHost::ListenForExitRequest(const std::u16string&) { exitListened_ = true; }

bool QtWindowHost::InstanceMarkExists(const std::u16string& name) {
  return InstanceNameOwned() || InstanceLock::HeldElsewhere(InstanceLockPath(name));
}

bool QtWindowHost::CreateInstanceMark(const std::u16string& name) {
  const bool locked = instanceLock_.Take(InstanceLockPath(name));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && !busNameOwned_) {
    // A Raise that comes before the event loop runs (the window not yet
    // shown and sent to the tray) waits for it.
    instanceService_ = std::make_unique<InstanceService>(
        [this] {
          if (loop_ == nullptr) {
            raisePending_ = true;
          } else {
            RestoreWindow();
          }
        },
        [this] { RequestExit(); });
    if (bus.registerVirtualObject(QString::fromLatin1(kInstanceObjectPath), instanceService_.get())) {
      busNameOwned_ = bus.registerService(QString::fromLatin1(kInstanceBusName));
      if (!busNameOwned_) bus.unregisterObject(QString::fromLatin1(kInstanceObjectPath));
    }
  }
  return locked || busNameOwned_;
}

bool QtWindowHost::ServeOnInstanceObject(QDBusVirtualObject* extension) {
  if (!busNameOwned_ || !instanceService_) return false;
  instanceService_->SetExtension(extension);
  return true;
}

bool QtWindowHost::RaiseFirstCopy(const std::u16string&) { return CallRunningCopy("Raise") == RemoteCall::kAnswered; }

std::uint8_t QtWindowHost::SystemVersionClass() {
  // A current system: per-endpoint audio control, unscaled fonts at 96
  // pixels per inch.
  return kSystemVersionCurrent;
}

}  // namespace aurivo
