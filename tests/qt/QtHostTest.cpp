// The Qt window host's drawing, text and window services, the session
// lock, and the autostart entry, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QMenu>
#include <QImage>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Autostart.h"
#include "CommandLine.h"
#include "data/CaptionFit.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/qt/QtFormPainter.h"
#include "platform/qt/QtInstance.h"
#include "platform/qt/QtWindowHost.h"
#include "ui/MainFormLayout.h"

namespace aurivo {
namespace {

// The colour is written 0xRRGGBBAA and its bytes are stored from the highest down, so 0x0000FF80
// becomes 0, 0, 255, 128 for each pixel: blue at about half opacity. The vector ends with width *
// height * 4 bytes, the tightly packed RGBA rows that ToQImage relies on.
std::shared_ptr<const Picture> SolidPicture(int width, int height, std::uint32_t rgba) {
  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height;
  for (int i = 0; i < width * height; ++i) {
    for (int shift : {24, 16, 8, 0}) picture->rgba.push_back(static_cast<std::uint8_t>(rgba >> shift));
  }
  return picture;
}

// Left, Top, Width and Height are client pixels, and everything not set here keeps Control's
// defaults. Flags such as Stretch or Transparent are set afterwards through controls.back(). The
// pointer tests pass a null picture, since they need just the box.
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

// One device pixel per client pixel, so a control's coordinates are also the coordinates to read
// with pixel(). The image starts black, not in the form's colour, so a test that finds
// BackgroundColor proves that Paint filled it.
QImage Render(const Form& form) {
  QImage image(form.ClientWidth, form.ClientHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  QtFormPainter().Paint(form, painter);
  return image;
}

TEST(QtFormPainter, DrawsControlsInOrderAtTheirPixels) {
  Form form;
  form.ClientWidth = 40;
  form.ClientHeight = 30;
  // Read as blue 0x33, green 0x22, red 0x11, this is the qRgb(0x11, 0x22, 0x33) expected below
  // wherever no control has drawn.
  form.BackgroundColor = 0x00332211;  // 0x00BBGGRR
  // Natural size, cut at the control's edge; a half-transparent one over
  // it; a stretched one; a hidden one; a bevel line.
  form.controls.push_back(Image(2, 2, 4, 10, SolidPicture(6, 3, 0xFF0000FF)));
  form.controls.push_back(Image(4, 2, 2, 2, SolidPicture(2, 2, 0x0000FF80)));
  form.controls.push_back(Image(20, 5, 10, 8, SolidPicture(1, 1, 0x00FF00FF)));
  form.controls.back().Stretch = true;
  form.controls.push_back(Image(0, 20, 40, 10, SolidPicture(1, 1, 0xFFFFFFFF)));
  form.controls.back().Visible = false;
  Control bevel;
  bevel.kind = ControlKind::kBevel;
  bevel.Left = 10;
  bevel.Top = 15;
  bevel.Width = 8;
  bevel.Height = 3;
  form.controls.push_back(bevel);

  const QImage image = Render(form);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0x11, 0x22, 0x33));
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(5, 4), qRgb(255, 0, 0));
  // The control covers x 2 to 5 while its picture is 6 wide and would reach x 7, so x 6 must still
  // show the background. Downwards it is the picture that ends first: its 3 rows fill y 2 to 4,
  // and y 5 is background although the control goes on to y 11.
  EXPECT_EQ(image.pixel(6, 2), qRgb(0x11, 0x22, 0x33)) << "cut at the control's width";
  EXPECT_EQ(image.pixel(2, 5), qRgb(0x11, 0x22, 0x33)) << "the picture's own height";
  // The upper picture is blue with alpha 0x80, or 128 of 255. Over pure red that leaves 255 * 127
  // / 255 = 127 of red and adds 128 of blue. The result also depends on the list order: drawn the
  // other way round, the opaque red would hide the blue.
  EXPECT_EQ(image.pixel(4, 2), qRgb(127, 0, 128)) << "alpha blended over the red one";
  EXPECT_EQ(image.pixel(20, 5), qRgb(0, 255, 0));
  // Stretching spreads the single green pixel over the whole 10 by 8 box from (20, 5), so (29, 12)
  // is its last pixel and (30, 12) the first one outside.
  EXPECT_EQ(image.pixel(29, 12), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(30, 12), qRgb(0x11, 0x22, 0x33));
  EXPECT_EQ(image.pixel(5, 25), qRgb(0x11, 0x22, 0x33)) << "hidden controls are not drawn";
  // The bevel has Left 10 and Width 8, which makes x 17 its last column. Column 16, inside the
  // box, stays background, so the bevel neither fills its area nor draws a thicker line there.
  EXPECT_EQ(image.pixel(17, 16), qRgb(0xA0, 0xA0, 0xA0)) << "bevel: the shadow line on its right edge";
  EXPECT_EQ(image.pixel(16, 16), qRgb(0x11, 0x22, 0x33));
}

TEST(QtFormPainter, TransparentControlKeysAnOpaquePictureByItsBottomLeftPixel) {
  auto picture = std::make_shared<Picture>();
  picture->width = 2;
  picture->height = 2;
  // Top row blue and red, bottom row white (the key) and green.
  picture->rgba = {0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 0, 255, 0, 255};
  Form form;
  form.ClientWidth = 4;
  form.ClientHeight = 4;
  form.BackgroundColor = 0;
  form.controls.push_back(Image(0, 0, 2, 2, picture));
  form.controls.back().Transparent = true;
  // The same picture again, this time without Transparent. Its bottom-left pixel, the white one,
  // lands at (2, 3) and has to stay white there, while the keyed copy lets the black form show at
  // (0, 1).
  form.controls.push_back(Image(2, 2, 2, 2, picture));
  const QImage image = Render(form);
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 0)) << "the key colour is see-through";
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(2, 3), qRgb(255, 255, 255)) << "not keyed when the control is not transparent";
}

// A shipped picture of the Graphite skin, as the skin loads it.
std::shared_ptr<const Picture> ShippedPicture(const std::string& file) {
  auto picture = std::make_shared<Picture>();
  const std::filesystem::path path = std::filesystem::path(AURIVO_DATA_DIR) / "Skins" / "Graphite" / file;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
  // used in a function that returns one. When a file does not load, the test is marked failed with
  // the file's name and carries on with whatever the picture then holds.
  EXPECT_EQ(MakePictures()->Load(path.u16string(), *picture), kPictureOk) << file;
  return picture;
}

QImage ToQImage(const Picture& picture) {
  // This QImage constructor only refers to the bytes it is given. The copy() makes an image with
  // pixels of its own, which stays valid after the Picture is gone.
  return QImage(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888).copy();
}

// Draws form onto an image of scale device pixels per client pixel, as a
// scaled screen's window is drawn.
QImage RenderAt(const Form& form, qreal scale) {
  // The size is in device pixels: a form of 8 by 4 at scale 1.5 gives an image of 12 by 6.
  QImage image(qRound(form.ClientWidth * scale), qRound(form.ClientHeight * scale), QImage::Format_RGB32);
  // Has to be set before the painter starts. With the ratio in place the painter takes client
  // coordinates and scales them itself, so the same Paint call serves every scale.
  image.setDevicePixelRatio(scale);
  image.fill(Qt::black);
  {
    // The inner block ends the painter before the image's ratio is changed again below.
    QPainter painter(&image);
    QtFormPainter().Paint(form, painter);
  }
  // Back to 1, so that callers get an image whose coordinates are plain device pixels if they draw
  // or compare it further.
  image.setDevicePixelRatio(1);
  return image;
}

// At 200 % the background and a button are the pixels of their "@2x"
// files, one for one: exactly the files drawn unscaled at twice the
// coordinates over the form's colour.
TEST(QtFormPainter, AtTwiceTheDensityPicturesAreTheirDoubleDensityFiles) {
  Form form;
  form.ClientWidth = 800;
  form.ClientHeight = 500;
  form.BackgroundColor = 0x00332211;
  form.controls.push_back(Image(0, 0, 800, 500, ShippedPicture("back.png")));
  form.controls.back().picture2x = ShippedPicture("back@2x.png");
  form.controls.push_back(Image(400, 112, 70, 26, ShippedPicture("button_70x26_up.png")));
  form.controls.back().picture2x = ShippedPicture("button_70x26_up@2x.png");
  // Both expected images come straight from the double-density files through ToQImage, without
  // passing through the form painter. The comparison below therefore checks the painter against an
  // independent drawing.
  const QImage back2x = ToQImage(*form.controls[0].picture2x);
  const QImage button2x = ToQImage(*form.controls[1].picture2x);

  const QImage drawn = RenderAt(form, 2);
  QImage expected(1600, 1000, QImage::Format_RGB32);
  expected.fill(QColor(0x11, 0x22, 0x33));
  {
    QPainter painter(&expected);
    painter.drawImage(QPoint(0, 0), back2x);
    // The button's client position (400, 112) doubled. Both images are RGB32 over the same colour,
    // so any transparent parts of the files blend alike and the pixels can be compared as whole
    // values.
    painter.drawImage(QPoint(800, 224), button2x);
  }
  ASSERT_EQ(drawn.size(), QSize(1600, 1000));
  // The differing pixels are counted and the first place kept, which gives one message instead of
  // up to 1.6 million. The size check above must stop the test on a mismatch, or the loops would
  // read outside the image.
  int differing = 0;
  QPoint first;
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 1600; ++x) {
      if (drawn.pixel(x, y) == expected.pixel(x, y)) continue;
      if (differing++ == 0) first = QPoint(x, y);
    }
  }
  EXPECT_EQ(differing, 0) << "first at " << first.x() << ", " << first.y();
  // Opaque pixels are the files' own.
  EXPECT_EQ(drawn.pixel(700, 600), back2x.pixel(700, 600));
  // The button's box is 140 by 52 device pixels here, so (70, 26) within it is its centre. The
  // check after it makes sure that this pixel is not just the form's background colour, in which
  // case a missing button could go unnoticed.
  EXPECT_EQ(drawn.pixel(800 + 70, 224 + 26), button2x.pixel(70, 26));
  EXPECT_NE(drawn.pixel(800 + 70, 224 + 26), QColor(0x11, 0x22, 0x33).rgb());
}

// Between 100 and 200 % the double-density picture is reduced; without
// one the picture is enlarged smoothly, never by repeating its pixels.
TEST(QtFormPainter, OtherScalesDrawThePictureMadeForThemSmoothly) {
  Form form;
  form.ClientWidth = 8;
  form.ClientHeight = 4;
  form.BackgroundColor = 0;
  auto edge = std::make_shared<Picture>();
  edge->width = 2;
  edge->height = 1;
  edge->rgba = {0, 0, 0, 255, 255, 255, 255, 255};  // black, white
  form.controls.push_back(Image(0, 0, 2, 1, edge));
  // The two pictures of this control differ in colour, red for the plain one and blue for the
  // double-density one, so the colour on the image tells which of them was drawn.
  form.controls.push_back(Image(4, 0, 4, 4, SolidPicture(4, 4, 0xFF0000FF)));
  form.controls.back().picture2x = SolidPicture(8, 8, 0x0000FFFF);

  // Without a double-density picture the black and white pair is spread over device pixels 0 to 3
  // of the first row. Repeating pixels would give 0, 0, 255, 255. Smooth enlarging leaves the two
  // ends pure and puts rising greys at 1 and 2.
  const QImage twice = RenderAt(form, 2);
  const int left = qRed(twice.pixel(1, 0));
  const int right = qRed(twice.pixel(2, 0));
  EXPECT_GT(left, 0) << "not a copy of the black pixel";
  EXPECT_LT(right, 255) << "not a copy of the white pixel";
  EXPECT_LT(left, right);
  EXPECT_EQ(twice.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(twice.pixel(3, 0), qRgb(255, 255, 255));

  // At 1.5 the second control, client x 4 to 7, covers device x 6 to 11 and all 6 rows. Its 8 by 8
  // blue picture is reduced to 6 by 6, and each pixel must be pure blue: an edge mixed with the
  // black background would fail here.
  const QImage half = RenderAt(form, 1.5);
  ASSERT_EQ(half.size(), QSize(12, 6));
  for (int y = 0; y < 6; ++y) {
    for (int x = 6; x < 12; ++x) EXPECT_EQ(half.pixel(x, y), qRgb(0, 0, 255)) << x << ", " << y;
  }
  EXPECT_EQ(RenderAt(form, 1).pixel(5, 2), qRgb(255, 0, 0)) << "the 1x picture at 100 %";
}

TEST(QtFormPainter, Colours) {
  // A plain colour has its low byte as red: 0x00336699 gives red 0x99, green 0x66, blue 0x33. The
  // system colours go through the same function but are looked up by index, and an index it does
  // not know comes out black instead of failing.
  EXPECT_EQ(ToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(ToQColor(kColorButtonFace), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(ToQColor(kColorWindow), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(ToQColor(SystemColor(200)), QColor(0, 0, 0)) << "an unknown system colour";
}

// The Chinese language file names the Windows face "Microsoft YaHei";
// with a Chinese face installed its captions are drawn with that face,
// which has their characters, not with a Latin one and fallbacks.
TEST(QtFontCache, TheChineseFaceMapsToAnInstalledChineseFace) {
  QtWindowHost host;  // installs the substitutes
  const QStringList chinese = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                               QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")};
  const QStringList families = QFontDatabase::families();
  // An ASSERT, since the checks below mean nothing on a machine that has none of these faces. The
  // message then names the cause instead of leaving a puzzling wrong family.
  ASSERT_TRUE(std::any_of(chinese.begin(), chinese.end(), [&](const QString& f) { return families.contains(f); }))
      << "no Chinese face installed (scripts/ensure-packages installs fonts-wqy-microhei)";
  QtFontCache fonts;
  const QFont font = fonts.Get({u"Microsoft YaHei", -12, false, kDefaultCharset, 0});
  // QFontInfo gives the family Qt really resolved the request to. Asking the QFont itself would
  // return the name that was requested and would not show whether the substitution worked.
  const QString face = QFontInfo(font).family();
  EXPECT_TRUE(chinese.contains(face)) << face.toStdString();
  // A QRawFont stands for one physical font and does no fallback, so supportsCharacter answers for
  // the mapped face itself. Text drawn through QFont could borrow missing characters from other
  // fonts and hide a wrong mapping.
  const QRawFont raw = QRawFont::fromFont(font);
  for (const char32_t c : std::u32string_view(U"均衡器音效麦克风虚拟设备已连接未保存载入关于")) {
    EXPECT_TRUE(raw.supportsCharacter(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

TEST(QtFileDialogFilter, PairsBecomeQtFilters) {
  // The input alternates description and patterns, separated by bars. Semicolons between patterns
  // become spaces and pairs are joined with ";;". A description that already shows its pattern, as
  // "INI (*.ini)", is kept as it is, while "Profiles" gets " (*.ini *.cfg)" added. Empty input and
  // a description without patterns both give an empty filter.
  const struct {
    std::u16string_view windows;
    const char* qt;
  } cases[] = {
      {u"INI (*.ini)|*.ini", "INI (*.ini)"},
      {u"Profiles|*.ini;*.cfg|All (*.*)|*.*", "Profiles (*.ini *.cfg);;All (*.*)"},
      {u"", ""},
      {u"Lonely description", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QtFileDialogFilter(c.windows), QString::fromLatin1(c.qt));
}

TEST(InstanceLock, OneHolderAtATime) {
  // The process id in the name keeps test runs that happen at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("aurivo-lock-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  // Asked for after XDG_RUNTIME_DIR has been set, because the path lies in that folder. The space
  // and the slash of the name both turn into underscores, so a name cannot lead into another
  // folder: "Aurivo Panel/2" ends as "Aurivo_Panel_2".
  const std::string path = InstanceLockPath(u"Aurivo Panel/2");
  EXPECT_EQ(path, (folder / "io.aurivo.Aurivo-Aurivo_Panel_2.lock").string());
  EXPECT_FALSE(InstanceLock::HeldElsewhere(path));
  {
    // Both locks live in this one process and still exclude each other, and HeldElsewhere reports
    // a lock that this same process holds. The rule is one InstanceLock object per path, not one
    // process. The block's end releases the lock by destroying its holder.
    InstanceLock first;
    ASSERT_TRUE(first.Take(path));
    EXPECT_TRUE(InstanceLock::HeldElsewhere(path));
    InstanceLock second;
    EXPECT_FALSE(second.Take(path));
  }
  EXPECT_FALSE(InstanceLock::HeldElsewhere(path)) << "released with its holder";
  EXPECT_FALSE(std::filesystem::exists(path)) << "the lock file is removed with its holder";
  {
    InstanceLock again;
    EXPECT_TRUE(again.Take(path)) << "a later copy takes a new lock file";
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove_all(folder);
}

// Reads the bytes unchanged, so line ends are compared exactly. A file that cannot be opened gives
// an empty string, which then fails the comparison with the expected entry.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Autostart, WritesAndRemovesTheEntry) {
  // Neither this folder nor its parent is created by the test, so the first SetAutostart call has
  // to make both. The cleanup at the end removes the parent, which holds the process id in its
  // name.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("aurivo-autostart-" + std::to_string(::getpid())) / "autostart";
  const std::filesystem::path entry = folder / "io.aurivo.Aurivo.desktop";
  std::string error;
  ASSERT_TRUE(SetAutostart(folder, true, "aurivo", error)) << error;
  EXPECT_EQ(FileText(entry),
            "[Desktop Entry]\nType=Application\nName=Aurivo\nComment=Starts the Aurivo audio panel in the tray\n"
            "Exec=aurivo\nTryExec=aurivo\nIcon=io.aurivo.Aurivo\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  // A second call replaces the entry, since the whole file is compared and holds one Exec line.
  // This path contains a space, so Exec, which is split into arguments, has it in double quotes;
  // TryExec holds a single path and has no quotes.
  ASSERT_TRUE(SetAutostart(folder, true, "/opt/my apps\\x/aurivo", error)) << error;
  EXPECT_EQ(FileText(entry),
            "[Desktop Entry]\nType=Application\nName=Aurivo\nComment=Starts the Aurivo audio panel in the tray\n"
            "Exec=\"/opt/my apps\\\\x/aurivo\"\nTryExec=/opt/my apps\\\\x/aurivo\nIcon=io.aurivo.Aurivo\n"
            "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
  EXPECT_TRUE(SetAutostart(folder, false, "aurivo", error));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(SetAutostart(folder, false, "aurivo", error)) << "removing no entry succeeds";
  // With an empty folder there is no place to write the entry, and the call reports failure.
  // Removing an entry that is already gone, just above, counts as success, so switching off twice
  // is harmless.
  EXPECT_FALSE(SetAutostart({}, true, "aurivo", error));
  std::filesystem::remove_all(folder.parent_path());
}

// The entry names the program by "aurivo" only when that name on PATH is
// the program itself (the package's /usr/bin/aurivo links to it).
TEST(Autostart, CommandIsTheNameOnThePathOnlyForThisProgram) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("aurivo-command-" + std::to_string(::getpid()));
  fs::create_directories(root / "lib");
  fs::create_directories(root / "bin");
  fs::create_directories(root / "other");
  const fs::path program = root / "lib" / "aurivo";
  std::ofstream(program) << "#!/bin/sh\n";
  std::ofstream(root / "other" / "aurivo") << "#!/bin/sh\n";
  // The two files must be executable to count as programs that a PATH search can find. Each was
  // written by a temporary stream that closed at the end of its statement, so they are complete
  // here.
  for (const fs::path& file : {program, root / "other" / "aurivo"}) {
    fs::permissions(file, fs::perms::owner_all);
  }
  // A relative link target is resolved from the folder that holds the link: from bin,
  // "../lib/aurivo" is root/lib/aurivo, the program itself.
  fs::create_symlink("../lib/aurivo", root / "bin" / "aurivo");
  const std::string bin = (root / "bin").string();
  const std::string other = (root / "other").string();
  const struct {
    std::string searchPath;
    std::string command;
  } cases[] = {
      {"/nonexistent:" + bin, "aurivo"},     {bin + ":" + other, "aurivo"},
      {other + ":" + bin, program.string()}, {"", program.string()},
      {"/nonexistent", program.string()},
  };
  // The first "aurivo" found on the path decides. For bin then other, that is the link to the
  // program, so the short name will do. For other then bin, a different file comes first and the
  // full path is needed, although the link is further on. With an empty path, or no match, it is
  // the full path too.
  for (const auto& c : cases) EXPECT_EQ(AutostartCommand(program, c.searchPath), c.command) << c.searchPath;
  fs::remove_all(root);
}

// Every line is judged before anything runs: a bad one names what is
// wrong (the program then ends with status 2).
TEST(CommandLine, CommandsOptionsAndBadUsage) {
  // The run options read simulate, unplugged and wire-log file, in that order. The environment's
  // flag counts like --simulate: it makes a lone --wire-log valid and sets the first option. A
  // request for help wins even over an unknown option, as in "--bogus --help", whereas --version
  // and --quit accept no company.
  const struct {
    std::vector<std::string> arguments;
    bool simulateByEnvironment;
    Command command;
    RunOptions run;
    const char* error;
  } cases[] = {
      {{}, false, Command::kRun, {}, ""},
      {{"--simulate", "--unplugged", "--wire-log", "w.log"}, false, Command::kRun, {true, true, "w.log"}, ""},
      {{"--wire-log", "w.log"}, true, Command::kRun, {true, false, "w.log"}, ""},
      {{"--help"}, false, Command::kHelp, {}, ""},
      {{"--simulate", "-h"}, false, Command::kHelp, {}, ""},
      {{"--bogus", "--help"}, false, Command::kHelp, {}, ""},
      {{"--version"}, false, Command::kVersion, {}, ""},
      {{"--quit"}, false, Command::kQuit, {}, ""},
      {{"--autostart", "on"}, false, Command::kAutostartOn, {}, ""},
      {{"--autostart", "off"}, false, Command::kAutostartOff, {}, ""},
      {{"--bogus"}, false, Command::kRun, {}, "unknown option '--bogus'"},
      {{"--simulate", "-x"}, false, Command::kRun, {}, "unknown option '-x'"},
      {{"stray"}, false, Command::kRun, {}, "unexpected argument 'stray'"},
      {{"--simulate", "--wire-log"}, false, Command::kRun, {}, "--wire-log needs a file name"},
      {{"--simulate", "--wire-log", ""}, false, Command::kRun, {}, "--wire-log needs a file name"},
      {{"--wire-log", "w.log"}, false, Command::kRun, {}, "--unplugged and --wire-log work only with --simulate"},
      {{"--unplugged"}, false, Command::kRun, {}, "--unplugged and --wire-log work only with --simulate"},
      {{"--version", "--simulate"}, false, Command::kRun, {}, "--version takes no other argument"},
      {{"--simulate", "--quit"}, false, Command::kRun, {}, "--quit takes no other argument"},
      {{"--autostart"}, false, Command::kRun, {}, "--autostart takes one argument, on or off"},
      {{"--autostart", "yes"}, false, Command::kRun, {}, "--autostart takes one argument, on or off"},
      {{"--autostart", "on", "off"}, false, Command::kRun, {}, "--autostart takes one argument, on or off"},
  };
  for (const auto& c : cases) {
    // The parser expects the program's name first, as in argv, so it is put before the case's own
    // arguments.
    std::vector<std::string> arguments{"aurivo"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = ParseCommandLine(arguments, c.simulateByEnvironment);
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    EXPECT_EQ(line.error, c.error) << shown;
    // Command and options are compared just for accepted lines. The kRun and the empty options in
    // the rows with an error are placeholders and state nothing about what the parser returns
    // then.
    if (line.error.empty()) {
      EXPECT_EQ(line.command, c.command) << shown;
      EXPECT_EQ(line.run, c.run) << shown;
    }
  }
}

// Records the events a host reports, one line each.
class RecordingEvents final : public WindowEvents {
 public:
  // Tests fill in and change the form through this reference, and the host reaches the same object
  // through the interface, so a change such as moving the focus needs no further call to hand it
  // over.
  Form& form() override { return form_; }
  void MouseDown(Control* control, MouseButton) override {
    log.push_back("down");
    // The index is the distance from the start of the controls vector. This holds only for
    // pointers into form_.controls itself; a pointer to a copy of a control would give a
    // meaningless number. Null, a press on no control, becomes -1.
    downAt.push_back(control == nullptr ? -1 : static_cast<long>(control - form_.controls.data()));
    // Runs while the host is still delivering the press, so that a test can call back into the
    // host at the moment the real main window would.
    if (onMouseDown) onMouseDown();
  }
  void MouseUp(Control*, MouseButton) override { log.push_back("up"); }
  void HandleAppMessage(PointerMessage) override { log.push_back("hook"); }
  void LanguageMenuClick(int index) override { log.push_back("language " + std::to_string(index)); }
  void SkinMenuClick(int index) override { log.push_back("skin " + std::to_string(index)); }
  void CloseMenuClick() override { log.push_back("close menu"); }
  void TimerTimer() override { log.push_back("tick"); }
  void ExitRequested() override { log.push_back("exit"); }
  void OnDeviceArrived(const DeviceNotice& notice) override { Add("arrived", notice); }
  void OnDeviceRemoved(const DeviceNotice& notice) override { Add("removed", notice); }
  void OnWaveData(std::uintptr_t token) override { log.push_back("wave " + std::to_string(token)); }
  // The text is the key's number, then " ctrl", then " shift", each when held. The order is fixed,
  // so a case with both modifiers has to expect "ctrl shift".
  void KeyPressed(Key key, KeyModifiers modifiers) override {
    log.push_back("key " + std::to_string(static_cast<int>(key)) + (modifiers.control ? " ctrl" : "") +
                  (modifiers.shift ? " shift" : ""));
  }
  // Logs the control's index before the notches: "wheel 0 -2" is two notches the negative way over
  // the first control, and an index of -1 means no control.
  void WheelTurned(Control* control, int notches) override {
    const long index = control == nullptr ? -1 : static_cast<long>(control - form_.controls.data());
    log.push_back("wheel " + std::to_string(index) + " " + std::to_string(notches));
  }
  void AccessibleAction(Control* control) override {
    const long index = control == nullptr ? -1 : static_cast<long>(control - form_.controls.data());
    log.push_back("action " + std::to_string(index));
  }

  std::vector<std::string> log;
  std::vector<long> downAt;  // the index of each press's control, -1 for none
  std::function<void()> onMouseDown;

 private:
  // Shared by arrivals and removals. The path is turned from UTF-16 into UTF-8 so that the log can
  // be compared with plain string literals.
  void Add(const char* what, const DeviceNotice& notice) {
    log.push_back(std::string(what) + (notice.kind == DeviceKind::kHidInterface ? " hid " : " audio ") +
                  QString::fromStdU16String(notice.path).toStdString());
  }
  Form form_;
};

// The exit request (the session bus's Quit, the termination signals)
// reaches the main window only once it listens for one.
TEST(QtWindowHost, TheExitRequestReachesTheWindowOnceItListens) {
  QtWindowHost host;
  RecordingEvents events;
  host.Attach(&events);
  host.RequestExit();
  EXPECT_TRUE(events.log.empty()) << "nobody listens yet";
  // The request made before this call is dropped, not kept for later: after two more requests the
  // log holds exactly two "exit" lines, not three.
  host.ListenForExitRequest(u"WM_KestraAPP_EXIT");
  host.RequestExit();
  host.RequestExit();
  EXPECT_EQ(events.log, (std::vector<std::string>{"exit", "exit"}));
  // Besides being tested here, detaching matters at the end of the tests: events is declared after
  // host and so destroyed before it, and without this the host would be left with a pointer to a
  // dead object.
  host.Attach(nullptr);
  host.RequestExit();
  EXPECT_EQ(events.log.size(), 2u) << "a detached window hears nothing";
}

TEST(QtWindowHost, DeviceNoticesReachTheirHandlers) {
  QtWindowHost host;
  RecordingEvents events;
  host.Attach(&events);
  // The change selects the arrived or the removed handler, while the kind travels inside the
  // notice. The three deliveries show that the order is kept and the path arrives unaltered.
  host.DeliverDeviceChange(DeviceChange::kArrived, {DeviceKind::kAudioDevice, u"USB#VID_0A1B&PID_00C2&MI_00#a"});
  host.DeliverDeviceChange(DeviceChange::kArrived, {DeviceKind::kHidInterface, u"HID#VID_0A1B&PID_00C2#b"});
  host.DeliverDeviceChange(DeviceChange::kRemoved, {DeviceKind::kHidInterface, u"HID#VID_0A1B&PID_00C2#b"});
  EXPECT_EQ(events.log,
            (std::vector<std::string>{"arrived audio USB#VID_0A1B&PID_00C2&MI_00#a",
                                      "arrived hid HID#VID_0A1B&PID_00C2#b", "removed hid HID#VID_0A1B&PID_00C2#b"}));
  host.Attach(nullptr);
}

TEST(QtWindowHost, WindowServices) {
  QtWindowHost host;
  const FontSpec font{u"DejaVu Sans", -12, false, kDefaultCharset, 0};
  // A wrap width of 0 means no wrapping, so this is the extent of a single line. Half its width is
  // then used as the limit, which forces at least two lines, and the result must respect that
  // limit.
  const TextExtent line = host.MeasureText(font, u"one two three four", 0);
  const TextExtent wrapped = host.MeasureText(font, u"one two three four", line.width / 2);
  EXPECT_GT(line.width, 0);
  EXPECT_LE(wrapped.width, line.width / 2);
  EXPECT_GE(wrapped.height, 2 * line.height);
  EXPECT_EQ(host.MeasureText(font, u"&Save", 0).width, host.MeasureText(font, u"Save", 0).width)
      << "a hot-key mark takes no room";

  host.SetClientSize(760, 480);
  EXPECT_EQ(host.mainWidget()->size(), QSize(760, 480));
  // These rectangles are left, top, right, bottom, whereas QRegion takes x, y, width, height: {20,
  // 0, 30, 5} is a region 10 wide and 5 high at x 20. The last one has equal left and right edges
  // and so adds nothing.
  host.SetWindowRegion({{0, 0, 10, 10}, {20, 0, 30, 5}, {5, 5, 5, 9}});
  EXPECT_EQ(host.mainWidget()->mask(), QRegion(0, 0, 10, 10) + QRegion(20, 0, 10, 5)) << "empty rects are skipped";
  // No rectangles at all removes the mask, which gives the window its full rectangular shape back,
  // and does not make it vanish.
  host.SetWindowRegion({});
  EXPECT_TRUE(host.mainWidget()->mask().isEmpty());

  const std::filesystem::path icon = std::filesystem::path(AURIVO_DATA_DIR) / "Aurivo.ico";
  // The result is 0 for success and 1 for failure, the reverse of a truth value. The tray icon
  // call below follows the same convention.
  EXPECT_EQ(host.SetApplicationIcon(icon.u16string()), 0u);
  EXPECT_EQ(host.SetApplicationIcon(u"/nonexistent/Aurivo.ico"), 1u);
  const std::filesystem::path png = std::filesystem::path(AURIVO_DATA_DIR) / "Skins" / "Graphite" / "back.png";
  EXPECT_EQ(host.SetTrayIcon(png.u16string()), 1u) << "a PNG is not an icon file";
}

// Sends the main window a mouse event at a screen point, as the system
// delivers it.
void SendMouse(QtWindowHost& host, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The window handle exists once the native window has been created, so the widget must be shown
  // before this is used. Sending to the window and not to the widget takes the event through Qt's
  // own dispatch to widgets.
  QWindow* window = host.mainWidget()->windowHandle();
  QMouseEvent event(type, QPointF(global - host.mainWidget()->pos()), QPointF(global), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &event);
}

// A press on the background moves the window (the main window asks for
// the move in its press handler); the move follows the pointer only while
// the left button stays down: after the release, after a click with no
// time between press and release, and after a move that comes without the
// button, the window stays where it is.
TEST(QtWindowHost, TheWindowMovesOnlyWhileTheButtonIsDown) {
  QtWindowHost host;
  RecordingEvents events;
  // The move starts from inside the press handler. Without this hook the presses below would be
  // logged but the window would stay put.
  events.onMouseDown = [&] { host.StartWindowMove(); };
  host.Attach(&events);
  QWidget& widget = *host.mainWidget();
  widget.move(100, 100);
  widget.show();
  // The position is read back after showing, and the points below are relative to it, so the test
  // does not depend on the window landing at exactly (100, 100).
  const QPoint start = widget.pos();

  // The pointer goes from (50, 20) to (70, 50) relative to the start, and the window must shift by
  // the difference, (20, 30). The grabbed point thus stays under the pointer.
  SendMouse(host, QEvent::MouseButtonPress, start + QPoint(50, 20), Qt::LeftButton, Qt::LeftButton);
  SendMouse(host, QEvent::MouseMove, start + QPoint(70, 50), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(widget.pos(), start + QPoint(20, 30)) << "follows the pointer while the button is down";
  SendMouse(host, QEvent::MouseButtonRelease, start + QPoint(70, 50), Qt::LeftButton, Qt::NoButton);
  SendMouse(host, QEvent::MouseMove, start + QPoint(200, 200), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(widget.pos(), start + QPoint(20, 30)) << "stays after the release";

  const QPoint moved = widget.pos();
  SendMouse(host, QEvent::MouseButtonPress, moved + QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouse(host, QEvent::MouseButtonRelease, moved + QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
  SendMouse(host, QEvent::MouseMove, moved + QPoint(300, 5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(widget.pos(), moved) << "a click with no time between press and release moves nothing";

  // The press starts a move whose release is never delivered. The first motion without a button
  // ends it and must not shift the window itself; the next one reports the button as down again,
  // yet must not revive the move, as that would take a new press.
  SendMouse(host, QEvent::MouseButtonPress, moved + QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouse(host, QEvent::MouseMove, moved + QPoint(40, 10), Qt::NoButton, Qt::NoButton);
  SendMouse(host, QEvent::MouseMove, moved + QPoint(80, 10), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(widget.pos(), moved) << "a move without the button ends the move (its release went elsewhere)";
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "down"), 3);
  host.Attach(nullptr);
}

// The tray menu's own captions are the window language's, English until
// told; the submenus keep their items under new captions.
TEST(QtWindowHost, TrayMenuCaptionsFollowTheLanguage) {
  QtWindowHost host;
  // Reads the captions from the menu's actions anew at each call, so the checks see the menu as it
  // is after the latest change.
  const auto titles = [&host] {
    std::vector<std::string> texts;
    for (const QAction* action : host.trayMenu()->actions()) texts.push_back(action->text().toStdString());
    return texts;
  };
  host.SetTrayMenu(TraySubmenu::kLanguage, {{u"English", true}, {u"Deutsch", false}});
  host.SetTrayMenu(TraySubmenu::kSkin, {{u"Graphite", true}});
  EXPECT_EQ(titles(), (std::vector<std::string>{"Language", "Skin", "Close"}));
  host.SetTrayMenuCaptions({u"语言", u"皮肤", u"关闭"});
  EXPECT_EQ(titles(), (std::vector<std::string>{"语言", "皮肤", "关闭"}));
  // Fetched after the captions were changed. It must be a submenu still, with both languages in
  // their order, which shows that renaming did not rebuild it empty.
  const QMenu* languages = host.trayMenu()->actions().at(0)->menu();
  ASSERT_NE(languages, nullptr);
  ASSERT_EQ(languages->actions().size(), 2);
  EXPECT_EQ(languages->actions().at(1)->text().toStdString(), "Deutsch");
  // Captions given as an empty brace bring the English ones back, instead of leaving blank entries
  // or the last language.
  host.SetTrayMenuCaptions({});
  EXPECT_EQ(titles(), (std::vector<std::string>{"Language", "Skin", "Close"}));
}

// Every shipped caption fits its box with a margin in the fonts this host
// draws with (fontconfig's choice for each face), at each scale of the
// table.
class QtCaptionFit : public ::testing::TestWithParam<double> {};

// Text as the Qt host draws it at a scale: the measure asks for the font
// and the wrap width scaled; the host lays the text out with the 96-DPI
// font (round(height / scale): exact, the scale being at least 1) and
// draws it scaled with the window.
struct ScaledQtTextDesktop {
  NullSystem desktop;
};

// The order of the bases matters. NullWindowHost's constructor is handed desktop, and bases are
// constructed in the order listed, before members. Holding the NullSystem in a first base makes it
// exist by then; as an ordinary member it would be constructed too late.
class ScaledQtText final : private ScaledQtTextDesktop, public NullWindowHost {
 public:
  ScaledQtText(QtWindowHost& host, double scale) : NullWindowHost(desktop), host_(host), scale_(scale) {}
  TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) override {
    FontSpec font96 = font;
    // Undoes the scaling the measure applied: at 1.5 a height of -18 becomes -12. lround rounds to
    // the nearest whole number for either sign, where a plain cast would cut towards zero and
    // could lose a pixel to rounding errors.
    font96.height = static_cast<int>(std::lround(font.height / scale_));
    // Rounded down so that the wrap width does not exceed the box: 101 at scale 1.5 gives 67, not
    // 68. Zero is passed on as zero and keeps its meaning of no wrapping.
    const int wrap96 = wrapWidth > 0 ? static_cast<int>(std::floor(wrapWidth / scale_)) : 0;
    return host_.MeasureTextAt(font96, text, wrap96, scale_);
  }

 private:
  QtWindowHost& host_;
  double scale_;
};

TEST_P(QtCaptionFit, EveryShippedCaptionFitsItsBoxWithAMargin) {
  QtWindowHost host;
  ScaledQtText measurer(host, GetParam());
  const test::CaptionFitReport report =
      test::MeasureShippedCaptions(measurer, QString(AURIVO_DATA_DIR "/").toStdU16String(), GetParam());
  // Guards against a run that passes because it found nothing to measure, for example with a wrong
  // data folder: no captions would also mean no misfits. At least 120 measurements are required.
  EXPECT_GE(report.measured, 3u * 40u) << "three languages, each caption with a box";
  EXPECT_TRUE(report.misfits.empty()) << report.misfits.size() << " caption(s) do not fit at scale " << GetParam()
                                      << test::Describe(report.misfits);
}

// Each value becomes a test of its own. The scale is handed to the measurement directly, so all
// three run whatever the scale of the screen.
INSTANTIATE_TEST_SUITE_P(Scales, QtCaptionFit, ::testing::Values(1.0, 1.5, 2.0));

// The window on a scaled screen (these tests run at every scale; ctest runs
// them again at QT_SCALE_FACTOR 1.5 and 2): its client area is the form's
// scaled, and a press lands on the model pixel under the device pixel
// pressed, as at 100 %.
TEST(QtWindowHostScaled, TheWindowIsTheClientAreaScaled) {
  QtWindowHost host;
  host.SetClientSize(800, 500);
  QWidget& widget = *host.mainWidget();
  widget.show();
  const qreal scale = widget.devicePixelRatio();
  // Without the variable any ratio is accepted and the checks below are relative to it. With it,
  // the ratio has to match, or a run meant for 1.5 could quietly test 100 % again.
  if (const char* factor = std::getenv("QT_SCALE_FACTOR")) {
    EXPECT_DOUBLE_EQ(scale, std::atof(factor)) << "the screen is scaled as asked";
  }
  EXPECT_EQ(widget.size(), QSize(800, 500)) << "in 96-DPI pixels";
  // The widget's size stays in 96-DPI pixels at any scale, while the grabbed image is in device
  // pixels: 800 by 500 at 1.5 has to give 1200 by 750.
  const QImage shown = widget.grab().toImage();
  EXPECT_EQ(shown.size(), QSize(qRound(800 * scale), qRound(500 * scale))) << "scale " << scale;
}

// The keyboard's focus ring is two 96-DPI pixels wide at every scale.
TEST(QtWindowHostScaled, TheFocusRingScalesWithTheWindow) {
  QtWindowHost host;
  RecordingEvents events;
  Form& form = events.form();
  form.ClientWidth = 40;
  form.ClientHeight = 20;
  form.BackgroundColor = 0x00800000;  // navy
  Control button = Image(4, 4, 10, 8, SolidPicture(1, 1, 0xFFFF00FF));
  button.Stretch = true;
  button.Tag = kEqEnableTag;
  button.OnMouseDown = Handler::kOnImageMouseDown;
  form.controls = {button};
  form.focus.index = 0;
  form.focus.ringShown = true;
  host.Attach(&events);
  host.SetClientSize(40, 20);
  const qreal scale = host.mainWidget()->devicePixelRatio();
  const QImage image = host.mainWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Maps a client coordinate to its device pixel, rounding halves up. At 1.5, edges 2, 4, 14 and
  // 16 become 3, 6, 21 and 24, so the ring takes columns 3 to 5 on the left and 21 to 23 on the
  // right, three device pixels each.
  const auto edge = [scale](int model) { return static_cast<int>(std::floor(model * scale + 0.5)); };
  const int row = edge(8);
  // The last column before the ring must be background and the first one after it the button's
  // yellow. Together with the loop this pins down both edges of the ring, so one that is a pixel
  // too wide or shifted fails.
  EXPECT_EQ(image.pixel(edge(2) - 1, row), qRgb(0, 0, 128)) << "scale " << scale;
  for (int x = edge(2); x < edge(4); ++x) EXPECT_EQ(image.pixel(x, row), qRgb(255, 255, 255)) << x;
  EXPECT_EQ(image.pixel(edge(4), row), qRgb(255, 255, 0));
  for (int x = edge(14); x < edge(16); ++x) EXPECT_EQ(image.pixel(x, row), qRgb(255, 255, 255)) << x;
  EXPECT_EQ(image.pixel(edge(16), row), qRgb(0, 0, 128));
  host.Attach(nullptr);
}

TEST(QtWindowHostScaled, PressesLandOnTheModelPixelUnderThePointer) {
  QtWindowHost host;
  RecordingEvents events;
  Form& form = events.form();
  form.ClientWidth = 40;
  form.ClientHeight = 40;
  // Two controls meeting at x = 10, and one below from y = 10.
  form.controls = {Image(0, 0, 10, 10, nullptr), Image(10, 0, 10, 10, nullptr), Image(0, 10, 20, 10, nullptr)};
  host.Attach(&events);
  QWidget& widget = *host.mainWidget();
  widget.show();
  const qreal scale = widget.devicePixelRatio();
  // Every device pixel across both edges, at its position as Qt reports it
  // (its top-left corner in 96-DPI pixels).
  const int first = static_cast<int>(std::floor(8 * scale));
  const int last = static_cast<int>(std::ceil(12 * scale));
  for (int device = first; device <= last; ++device) {
    const qreal at = device / scale;
    // The expected model pixel is the one under the device pixel's centre, although the event
    // carries its top-left corner. At 1.5, device pixel 13 is reported at 8.67, but its centre is
    // at 13.5 / 1.5 = 9, so it belongs to model pixel 9.
    const int model = static_cast<int>(std::floor((device + 0.5) / scale));
    for (const bool across : {true, false}) {
      // The same distance is tried along x at y 5, crossing from control 0 to 1, and along y at x
      // 5, crossing from control 0 to 2.
      const QPointF local = across ? QPointF(at, 5) : QPointF(5, at);
      events.downAt.clear();
      QMouseEvent press(QEvent::MouseButtonPress, local, widget.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(&widget, &press);
      // Each press gets its release, so that the next one starts with no button held.
      QMouseEvent release(QEvent::MouseButtonRelease, local, widget.mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(&widget, &release);
      const long expected = model < 10 ? 0 : across ? 1 : 2;
      EXPECT_EQ(events.downAt, std::vector<long>{expected})
          << "device pixel " << device << (across ? " across" : " down") << " at scale " << scale;
    }
  }
  host.Attach(nullptr);
}

// The keys the program acts on reach it in its own words, with the
// modifiers held; Shift+Tab is Tab with Shift. Others go on to Qt.
TEST(QtWindowHost, KeysReachTheProgramInItsOwnWords) {
  QtWindowHost host;
  RecordingEvents events;
  host.Attach(&events);
  // Builds the same text as RecordingEvents::KeyPressed writes; the two have to be changed
  // together.
  auto name = [](Key key) { return "key " + std::to_string(static_cast<int>(key)); };
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> expected;
  };
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, which must come out as Tab. The keypad
  // modifier leaves no trace, so the keypad's Enter and 4 count as the main ones. An empty list
  // means that nothing may be reported, as for Ctrl+5, which lies beyond the digits the program
  // uses.
  const Case cases[] = {
      {Qt::Key_Tab, Qt::NoModifier, {name(Key::kTab)}},
      {Qt::Key_Backtab, Qt::ShiftModifier, {name(Key::kTab) + " shift"}},
      {Qt::Key_Tab, Qt::ControlModifier, {name(Key::kTab) + " ctrl"}},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, {name(Key::kTab) + " ctrl shift"}},
      {Qt::Key_Space, Qt::NoModifier, {name(Key::kSpace)}},
      {Qt::Key_Return, Qt::NoModifier, {name(Key::kEnter)}},
      {Qt::Key_Enter, Qt::KeypadModifier, {name(Key::kEnter)}},
      {Qt::Key_Escape, Qt::NoModifier, {name(Key::kEscape)}},
      {Qt::Key_PageUp, Qt::NoModifier, {name(Key::kPageUp)}},
      {Qt::Key_PageDown, Qt::NoModifier, {name(Key::kPageDown)}},
      {Qt::Key_Home, Qt::NoModifier, {name(Key::kHome)}},
      {Qt::Key_End, Qt::NoModifier, {name(Key::kEnd)}},
      {Qt::Key_Right, Qt::ShiftModifier, {name(Key::kRight) + " shift"}},
      {Qt::Key_Up, Qt::NoModifier, {name(Key::kUp)}},
      {Qt::Key_2, Qt::ControlModifier, {name(Key::kDigit2) + " ctrl"}},
      {Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier, {name(Key::kDigit4) + " ctrl"}},
      {Qt::Key_5, Qt::ControlModifier, {}},
      {Qt::Key_A, Qt::NoModifier, {}},
      {Qt::Key_F1, Qt::NoModifier, {}},
  };
  for (const Case& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.qtKey, c.modifiers);
    QApplication::sendEvent(host.mainWidget(), &press);
    EXPECT_EQ(events.log, c.expected) << "key " << c.qtKey;
    events.log.clear();
  }
  host.Attach(nullptr);
}

// The wheel reports whole notches over the control under the pointer;
// parts of a notch add up.
TEST(QtWindowHost, TheWheelReportsWholeNotchesOverTheControlUnderIt) {
  QtWindowHost host;
  RecordingEvents events;
  events.form().ClientWidth = 40;
  events.form().ClientHeight = 40;
  events.form().controls = {Image(0, 0, 40, 40, nullptr), Image(10, 10, 10, 10, nullptr)};
  host.Attach(&events);
  // Qt counts the wheel's angle in units of 120 per notch. Swapping the log out empties it, so
  // each result holds just what this one turn caused.
  auto turn = [&](int units, int x, int y) {
    QWheelEvent wheel(QPointF(x, y), QPointF(x, y), QPoint(), QPoint(0, units), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(host.mainWidget(), &wheel);
    std::vector<std::string> taken;
    taken.swap(events.log);
    return taken;
  };
  // Both controls contain (12, 12), and the later one in the list, drawn on top, gets the turn. At
  // (30, 30) there is only the large one below.
  EXPECT_EQ(turn(120, 12, 12), std::vector<std::string>{"wheel 1 1"});
  EXPECT_EQ(turn(-240, 30, 30), std::vector<std::string>{"wheel 0 -2"});
  EXPECT_TRUE(turn(60, 12, 12).empty());
  EXPECT_EQ(turn(60, 12, 12), std::vector<std::string>{"wheel 1 1"});
  // Leaves half a notch up pending. The turn back then drops it and starts counting at -60, so one
  // more -60 completes a notch down. Were the parts simply summed, 60 - 60 - 60 would be -60 and
  // the last turn would report nothing.
  EXPECT_TRUE(turn(60, 12, 12).empty());
  EXPECT_TRUE(turn(-60, 12, 12).empty()) << "the half notch up is dropped";
  EXPECT_EQ(turn(-60, 12, 12), std::vector<std::string>{"wheel 1 -1"});
  host.Attach(nullptr);
}

// The focus ring: nothing before the first key, then two pixels around
// the focused control, each black or white against what it covers.
TEST(QtWindowHost, TheFocusRingIsDrawnOnlyOnceAKeyWasPressed) {
  QtWindowHost host;
  RecordingEvents events;
  Form& form = events.form();
  form.ClientWidth = 40;
  form.ClientHeight = 20;
  form.BackgroundColor = 0x00800000;  // navy, 0x00BBGGRR
  // A yellow button on the navy background, and a navy one on a yellow
  // panel.
  Control panel = Image(16, 0, 18, 16, SolidPicture(1, 1, 0xFFFF00FF));
  panel.Stretch = true;
  Control light = Image(4, 4, 10, 8, SolidPicture(1, 1, 0xFFFF00FF));
  Control dark = Image(20, 4, 10, 8, SolidPicture(1, 1, 0x000080FF));
  for (Control* button : {&light, &dark}) {
    button->Stretch = true;
    button->Tag = kEqEnableTag;
    button->OnMouseDown = Handler::kOnImageMouseDown;
  }
  // The panel comes first so that the dark button is drawn over it. This makes the light button
  // index 1 and the dark one index 2, the values given to focus.index below.
  form.controls = {panel, light, dark};
  host.Attach(&events);
  host.SetClientSize(40, 20);
  // Grabbing renders the widget afresh, so a changed form shows without asking for a repaint. The
  // conversion to RGB32 makes the pixels comparable with qRgb values.
  auto paint = [&] { return host.mainWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const QRgb yellow = qRgb(255, 255, 0);
  const QRgb navy = qRgb(0, 0, 128);
  // The focus is already on the light button here, but ringShown is still false: having the focus
  // alone draws nothing.
  form.focus.index = 1;
  QImage image = paint();
  EXPECT_EQ(image.pixel(2, 2), navy) << "no key yet";
  EXPECT_EQ(image.pixel(15, 13), navy);

  form.focus.ringShown = true;
  image = paint();
  // The button covers x 4 to 13 and y 4 to 11, so its ring spans x 2 to 15 and y 2 to 13. The
  // points are outer and inner corners plus the middle of two sides. Over navy the ring has to be
  // white.
  for (QPoint p : {QPoint(2, 2), QPoint(3, 3), QPoint(15, 13), QPoint(14, 12), QPoint(8, 2), QPoint(2, 8)}) {
    EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << p.x() << ", " << p.y();
  }
  EXPECT_EQ(image.pixel(4, 4), yellow) << "the control itself is not covered";
  EXPECT_EQ(image.pixel(13, 11), yellow);
  EXPECT_EQ(image.pixel(1, 1), navy);
  EXPECT_EQ(image.pixel(18, 2), yellow);

  // The ring now runs over the yellow panel, x 18 to 31, and has to be black there. The old place
  // must be plain navy again, since the ring belongs to one control at a time.
  form.focus.index = 2;
  image = paint();
  EXPECT_EQ(image.pixel(2, 2), navy);
  for (QPoint p : {QPoint(18, 2), QPoint(19, 3), QPoint(31, 13), QPoint(30, 12), QPoint(25, 2), QPoint(18, 9)}) {
    EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << ", " << p.y();
  }
  EXPECT_EQ(image.pixel(20, 4), navy);
  EXPECT_EQ(image.pixel(17, 1), yellow);
  host.Attach(nullptr);
}

// The 20 ms timer runs only while the main window has armed it and the
// event loop runs: an idle program has no timer at all.
TEST(QtWindowHost, TheTimerRunsOnlyWhileArmed) {
  QtWindowHost host;
  EXPECT_FALSE(host.timerRunning());
  // Both flags start with the opposite of what is expected at the end, so the test fails if the
  // callback never runs.
  bool armedInLoop = false;
  bool disarmedInLoop = true;
  // The callback is queued here but runs inside host.Run(), which is where the timer can run at
  // all.
  QTimer::singleShot(0, [&] {
    EXPECT_FALSE(host.timerRunning()) << "not armed: no timer in the loop either";
    host.SetTimerArmed(true);
    armedInLoop = host.timerRunning();
    // Armed a second time on purpose: the single disarm that follows must still stop the timer, so
    // arming is a state and not a count.
    host.SetTimerArmed(true);
    host.SetTimerArmed(false);
    disarmedInLoop = host.timerRunning();
    // Left armed while the window closes, which ends Run(). The last check can then show that
    // leaving the loop stops the timer without a disarm.
    host.SetTimerArmed(true);
    host.CloseWindow();
  });
  host.Run();
  EXPECT_TRUE(armedInLoop);
  EXPECT_FALSE(disarmedInLoop);
  EXPECT_FALSE(host.timerRunning()) << "the loop has ended";
}

}  // namespace
}  // namespace aurivo

int main(int argc, char** argv) {
  // Widgets and fonts need a living QApplication, so it is created before any test runs and
  // outlives them all. It also takes Qt's own options out of the arguments before gtest reads
  // them.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
